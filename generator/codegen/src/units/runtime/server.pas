{ Servers }

type
  { One request while it is served. What is missing or malformed raises EServiceError with status 400. }
  TServerCall = class
  private
    FPathValues: array of string;
    FQuery: string;
    FOwned: array of TDto;
  public
    { Both are freed with the call. }
    Body: TJsonNode;
    Reply: TJsonNode;
    destructor Destroy; override;
    function PathText(aIndex: integer): string;
    function QueryText(const aName: string): string;
    function RequiredQueryText(const aName: string): string;
    function BodyAs(aClass: TDtoClass): TDto;
    { Has the object freed with the call, and returns it. }
    function Own(aValue: TDto): TDto;
  end;

  TRouteHandler = procedure(aCall: TServerCall) of object;

  TRoute = record
    Verb: string;
    Pattern: string;
    Handler: TRouteHandler;
  end;

  TRouter = class
  private
    FRoutes: array of TRoute;
    function FindRoute(const aVerb, aPath: string; aCall: TServerCall): integer;
  public
    { In a pattern, a number between braces takes one segment, or with a plus sign before it several. }
    procedure AddRoute(const aVerb, aPattern: string; aHandler: TRouteHandler);
    { Serves a request whose Url is the path below the API's base, with its query. Of the routes that fit, the one with
      the most fixed text wins. An exception other than EServiceError passes on. }
    function Route(const aRequest: TWebRequest): TWebResponse;
  end;

  TServiceHandler = class
  public
    procedure RegisterRoutes(aRouter: TRouter); virtual; abstract;
  end;

{ Empty text gives the default. }
function StringOfText(const aText: string; const aDefault: string = ''): string;
function BooleanOfText(const aText: string; aDefault: boolean = False): boolean;
function IntegerOfText(const aText: string; aDefault: integer = 0): integer;
function DoubleOfText(const aText: string; aDefault: double = 0): double;

implementation

{ Servers }

procedure RefuseCall(const aReason: string);
begin
  raise EServiceError.CreateWithStatus(400, aReason);
end;

function StringOfText(const aText: string; const aDefault: string): string;
begin
  Result := aText;
  if aText = '' then
    Result := aDefault;
end;

function BooleanOfText(const aText: string; aDefault: boolean): boolean;
begin
  if (aText <> '') and (aText <> 'true') and (aText <> 'false') then
    RefuseCall('"' + aText + '" is not a Boolean');
  Result := (aText = 'true') or (aDefault and (aText = ''));
end;

function IntegerOfText(const aText: string; aDefault: integer): integer;
begin
  Result := aDefault;
  if (aText <> '') and not TryStrToInt(aText, Result) then
    RefuseCall('"' + aText + '" is not an integer');
end;

function DoubleOfText(const aText: string; aDefault: double): double;
var
  LError: integer;
begin
  Result := aDefault;
  if aText = '' then
    Exit;
  Val(aText, Result, LError);
  if LError <> 0 then
    RefuseCall('"' + aText + '" is not a number');
end;

function UnescapeUrl(const aText: string): string;
var
  LBytes: RawByteString;
  I, LCount, LByte: integer;
begin
  SetLength(LBytes, Length(aText));
  LCount := 0;
  I := 1;
  while I <= Length(aText) do
  begin
    LByte := Ord(aText[I]) and $FF;
    if (aText[I] = '%') and (DigitsAt(aText, I + 1, 2, 16) >= 0) then
    begin
      LByte := DigitsAt(aText, I + 1, 2, 16);
      Inc(I, 2);
    end;
    Inc(I);
    Inc(LCount);
    LBytes[LCount] := AnsiChar(LByte);
  end;
  SetLength(LBytes, LCount);
  Result := TextOfUtf8(LBytes);
end;

{ Removes what stands before the first separator, with the separator, and returns it. }
function TakeUpTo(var aText: string; aSeparator: char): string;
var
  LEnd: integer;
begin
  LEnd := Pos(aSeparator, aText);
  if LEnd = 0 then
    LEnd := Length(aText) + 1;
  Result := Copy(aText, 1, LEnd - 1);
  Delete(aText, 1, LEnd);
end;

destructor TServerCall.Destroy;
var
  I: integer;
begin
  for I := 0 to High(FOwned) do
    FOwned[I].Free;
  Body.Free;
  Reply.Free;
  inherited Destroy;
end;

function TServerCall.PathText(aIndex: integer): string;
begin
  Result := UnescapeUrl(FPathValues[aIndex]);
end;

function TServerCall.QueryText(const aName: string): string;
var
  LRest, LField: string;
begin
  Result := '';
  LRest := StringReplace(FQuery, '+', ' ', [rfReplaceAll]);
  while (LRest <> '') and (Result = '') do
  begin
    LField := TakeUpTo(LRest, '&');
    if UnescapeUrl(TakeUpTo(LField, '=')) = aName then
      Result := UnescapeUrl(LField);
  end;
end;

function TServerCall.RequiredQueryText(const aName: string): string;
begin
  Result := QueryText(aName);
  if Result = '' then
    RefuseCall('The parameter "' + aName + '" is missing');
end;

function TServerCall.BodyAs(aClass: TDtoClass): TDto;
begin
  Result := Own(DtoFromJson(aClass, Body));
  if Result = nil then
    RefuseCall('The body is not a JSON object');
end;

function TServerCall.Own(aValue: TDto): TDto;
var
  I: integer;
begin
  Result := aValue;
  for I := 0 to High(FOwned) do
    if FOwned[I] = aValue then
      Exit;
  SetLength(FOwned, Length(FOwned) + 1);
  FOwned[High(FOwned)] := aValue;
end;

{ How much fixed text the pattern has if the path fits it, and otherwise -1. Leaves the variables' values in the call. }
function MatchPath(aPattern: string; const aPath: string; aCall: TServerCall): integer;
var
  LFixed, LVariable: string;
  LEnd, LIndex: integer;
begin
  Result := -1;
  LFixed := TakeUpTo(aPattern, '{');
  LVariable := TakeUpTo(aPattern, '}');
  if (LVariable = '') and (aPath = LFixed) then
    Result := Length(LFixed);
  if (LVariable = '') or (Copy(aPath, 1, Length(LFixed)) <> LFixed) then
    Exit;

  LEnd := Length(LFixed);
  while (Result < 0) and (LEnd < Length(aPath)) and ((aPath[LEnd + 1] <> '/') or (LVariable[1] = '+')) do
  begin
    Inc(LEnd);
    Result := MatchPath(aPattern, Copy(aPath, LEnd + 1, Length(aPath)), aCall);
  end;
  if Result < 0 then
    Exit;

  Inc(Result, Length(LFixed));
  LIndex := StrToIntDef(LVariable, 0);
  if LIndex >= Length(aCall.FPathValues) then
    SetLength(aCall.FPathValues, LIndex + 1);
  aCall.FPathValues[LIndex] := Copy(aPath, Length(LFixed) + 1, LEnd - Length(LFixed));
end;

procedure TRouter.AddRoute(const aVerb, aPattern: string; aHandler: TRouteHandler);
begin
  SetLength(FRoutes, Length(FRoutes) + 1);
  FRoutes[High(FRoutes)].Verb := aVerb;
  FRoutes[High(FRoutes)].Pattern := aPattern;
  FRoutes[High(FRoutes)].Handler := aHandler;
end;

function TRouter.FindRoute(const aVerb, aPath: string; aCall: TServerCall): integer;
var
  I, LScore, LBestScore: integer;
begin
  Result := -1;
  LBestScore := -1;
  for I := 0 to High(FRoutes) do
    if FRoutes[I].Verb = aVerb then
    begin
      LScore := MatchPath(FRoutes[I].Pattern, aPath, aCall);
      if LScore > LBestScore then
      begin
        Result := I;
        LBestScore := LScore;
      end;
    end;
  if Result < 0 then
    raise EServiceError.CreateWithStatus(404, 'Not found');
  { Routes that fit less well may have left their values since. }
  MatchPath(FRoutes[Result].Pattern, aPath, aCall);
end;

function ErrorResponse(aStatusCode: integer; const aText: string): TWebResponse;
begin
  if aStatusCode = 0 then
    aStatusCode := 500;
  Result.StatusCode := aStatusCode;
  Result.Body := '{"error":{"code":' + IntToStr(aStatusCode) + ',"message":' + QuotedJson(aText) + '}}';
end;

function TRouter.Route(const aRequest: TWebRequest): TWebResponse;
var
  LCall: TServerCall;
  LIndex: integer;
begin
  LCall := TServerCall.Create;
  try
    try
      LCall.FQuery := aRequest.Url;
      LIndex := FindRoute(aRequest.Verb, TakeUpTo(LCall.FQuery, '?'), LCall);
      LCall.Body := ParseBody(aRequest.Body);
      FRoutes[LIndex].Handler(LCall);
      Result.StatusCode := 200;
      Result.Body := '{}';
      if (LCall.Reply <> nil) and (LCall.Reply.Kind <> jkNull) then
        Result.Body := LCall.Reply.AsJson;
    except
      on E: EServiceError do
        Result := ErrorResponse(E.StatusCode, E.Message);
      on E: EJsonError do
        Result := ErrorResponse(400, E.Message);
    end;
  finally
    LCall.Free;
  end;
end;
