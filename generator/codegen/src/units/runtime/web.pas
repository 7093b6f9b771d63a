{ Requests and responses }

type
  { A call that failed, or that a server refuses. StatusCode is that of HTTP, or 0 if no response came. }
  EServiceError = class(Exception)
  public
    StatusCode: integer;
    constructor CreateWithStatus(aStatusCode: integer; const aText: string);
  end;

  TWebRequest = record
    Verb: string;
    Url: string;
    { Lines of the form "Name: value". }
    Headers: array of string;
    Body: string;
  end;

  TWebResponse = record
    StatusCode: integer;
    Body: string;
  end;

procedure AddRequestHeader(var aRequest: TWebRequest; const aLine: string);

implementation

{ Requests and responses }

constructor EServiceError.CreateWithStatus(aStatusCode: integer; const aText: string);
begin
  inherited Create(aText);
  StatusCode := aStatusCode;
end;

procedure AddRequestHeader(var aRequest: TWebRequest; const aLine: string);
begin
  SetLength(aRequest.Headers, Length(aRequest.Headers) + 1);
  aRequest.Headers[High(aRequest.Headers)] := aLine;
end;
