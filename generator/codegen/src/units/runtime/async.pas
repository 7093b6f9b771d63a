{ Asynchronous calls }

type
  { Hands a response to the callback that waits for it. }
  TDelivery = class
  public
    procedure Deliver(const aResponse: TWebResponse); virtual; abstract;
  end;

  { For a method without a result. }
  TDoneCallback = procedure(aSuccess: boolean; const aErrorText: string) of object;

  TDoneDelivery = class(TDelivery)
  private
    FCallback: TDoneCallback;
  public
    constructor Create(aCallback: TDoneCallback);
    procedure Deliver(const aResponse: TWebResponse); override;
  end;

{ Signs the request, sends it from a thread of its own and delivers the response on the main thread, through
  Synchronize. Takes over aDelivery. The web client must allow that, and live until then. }
procedure StartCall(aClient: TServiceClient; const aRequest: TWebRequest; aDelivery: TDelivery);

implementation

{ Asynchronous calls }

constructor TDoneDelivery.Create(aCallback: TDoneCallback);
begin
  inherited Create;
  FCallback := aCallback;
end;

procedure TDoneDelivery.Deliver(const aResponse: TWebResponse);
begin
  FCallback(FailureOf(aResponse) = '', FailureOf(aResponse));
end;

type
  TCallThread = class(TThread)
  private
    FClient: TWebClient;
    FRequest: TWebRequest;
    FResponse: TWebResponse;
    FDelivery: TDelivery;
    procedure DeliverResponse;
  protected
    procedure Execute; override;
  end;

procedure TCallThread.DeliverResponse;
begin
  FDelivery.Deliver(FResponse);
end;

procedure TCallThread.Execute;
begin
  try
    FResponse := SendQuietly(FClient, FRequest);
    Synchronize(%AddressOf%DeliverResponse);
  finally
    FDelivery.Free;
  end;
end;

procedure StartCall(aClient: TServiceClient; const aRequest: TWebRequest; aDelivery: TDelivery);
var
  LRequest: TWebRequest;
  LThread: TCallThread;
begin
  try
    LRequest := aClient.Signed(aRequest);
    LThread := TCallThread.Create(True);
  except
    aDelivery.Free;
    raise;
  end;
  LThread.FClient := aClient.WebClient;
  LThread.FRequest := LRequest;
  LThread.FDelivery := aDelivery;
  LThread.FreeOnTerminate := True;
  LThread.Start;
end;
