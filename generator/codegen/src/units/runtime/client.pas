{ Clients }

type
  { Override this with the HTTP library of your choice. Send raises if no response comes. Bodies travel as UTF-8. }
  TWebClient = class
  public
    function Send(const aRequest: TWebRequest): TWebResponse; virtual; abstract;
  end;

  { Adds the credentials to a request, usually with AddRequestHeader. }
  TRequestSigner = class
  public
    procedure Sign(var aRequest: TWebRequest); virtual; abstract;
  end;

  { The base of the services' clients. It owns neither its web client nor its signer. }
  TServiceClient = class(TInterfacedObject)
  private
    function Signed(const aRequest: TWebRequest): TWebRequest;
  protected
    function PerformCall(const aRequest: TWebRequest): TWebResponse;
  public
    WebClient: TWebClient;
    RequestSigner: TRequestSigner;
    BaseUrl: string;
    constructor Create; virtual;
  end;

function NewRequest(const aVerb, aPath: string): TWebRequest;
procedure AddQueryValue(var aRequest: TWebRequest; const aName, aValue: string);
{ Frees the node. }
procedure SetRequestBody(var aRequest: TWebRequest; aNode: TJsonNode);

{ A value as one segment of a path, or as several. They raise EServiceError for a segment that would lead to another
  resource: an empty one, "." or "..". }
function EscapeSegment(const aValue: string): string;
function EscapeSegments(const aValue: string): string;

{ Whether the call succeeded. If so the caller owns aNode; otherwise that is nil, and aErrorText says why. }
function ReadReply(const aResponse: TWebResponse; out aNode: TJsonNode; out aErrorText: string): boolean;
{ Raises EServiceError unless the call succeeded. }
procedure CheckReply(const aResponse: TWebResponse);

implementation

{ Clients }

function EscapeUrl(const aText, aKept: string): string;
const
  Unreserved = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~';
var
  LBytes: RawByteString;
  I, LByte: integer;
begin
  Result := '';
  LBytes := Utf8OfText(aText);
  for I := 1 to Length(LBytes) do
  begin
    LByte := Ord(LBytes[I]);
    if (LByte < 128) and IsOneOf(Chr(LByte), Unreserved + aKept) then
      Result := Result + Chr(LByte)
    else
      Result := Result + '%' + IntToHex(LByte, 2);
  end;
end;

function CheckedPath(const aEscaped: string): string;
var
  LFramed: string;
begin
  LFramed := '/' + aEscaped + '/';
  if (aEscaped = '') or (Pos('/./', LFramed) > 0) or (Pos('/../', LFramed) > 0) then
    raise EServiceError.Create('"' + aEscaped + '" cannot be part of a path');
  Result := aEscaped;
end;

function EscapeSegment(const aValue: string): string;
begin
  Result := CheckedPath(EscapeUrl(aValue, ''));
end;

function EscapeSegments(const aValue: string): string;
begin
  Result := CheckedPath(EscapeUrl(aValue, '/'));
end;

function NewRequest(const aVerb, aPath: string): TWebRequest;
begin
  Result.Verb := aVerb;
  Result.Url := aPath;
  Result.Headers := nil;
  Result.Body := '';
  AddRequestHeader(Result, 'Accept: application/json');
end;

procedure AddQueryValue(var aRequest: TWebRequest; const aName, aValue: string);
begin
  if Pos('?', aRequest.Url) = 0 then
    aRequest.Url := aRequest.Url + '?'
  else
    aRequest.Url := aRequest.Url + '&';
  aRequest.Url := aRequest.Url + EscapeUrl(aName, '') + '=' + EscapeUrl(aValue, '');
end;

procedure SetRequestBody(var aRequest: TWebRequest; aNode: TJsonNode);
begin
  aRequest.Body := BodyText(aNode);
  AddRequestHeader(aRequest, 'Content-Type: application/json; charset=utf-8');
end;

{ Why the call failed; empty if it did not. }
function FailureOf(const aResponse: TWebResponse): string;
begin
  if aResponse.StatusCode div 100 = 2 then
    Result := ''
  else if aResponse.StatusCode = 0 then
    Result := 'Request failed: ' + aResponse.Body
  else
    Result := 'HTTP ' + IntToStr(aResponse.StatusCode) + ': ' + aResponse.Body;
end;

function ReadReply(const aResponse: TWebResponse; out aNode: TJsonNode; out aErrorText: string): boolean;
begin
  aNode := nil;
  aErrorText := FailureOf(aResponse);
  if aErrorText = '' then
    try
      aNode := ParseBody(aResponse.Body);
    except
      on E: EJsonError do
        aErrorText := E.Message;
    end;
  Result := aNode <> nil;
end;

procedure CheckReply(const aResponse: TWebResponse);
begin
  if FailureOf(aResponse) <> '' then
    raise EServiceError.CreateWithStatus(aResponse.StatusCode, FailureOf(aResponse));
end;

{ Turns an exception into a response with status 0 and the message for its body. }
function SendQuietly(aClient: TWebClient; const aRequest: TWebRequest): TWebResponse;
begin
  try
    Result := aClient.Send(aRequest);
  except
    on E: Exception do
    begin
      Result.StatusCode := 0;
      Result.Body := E.Message;
    end;
  end;
end;

constructor TServiceClient.Create;
begin
  inherited Create;
end;

function TServiceClient.Signed(const aRequest: TWebRequest): TWebRequest;
begin
  if WebClient = nil then
    raise EServiceError.Create('The service has no WebClient');
  Result := aRequest;
  Result.Url := BaseUrl + aRequest.Url;
  if RequestSigner <> nil then
    RequestSigner.Sign(Result);
end;

function TServiceClient.PerformCall(const aRequest: TWebRequest): TWebResponse;
begin
  Result := SendQuietly(WebClient, Signed(aRequest));
end;
