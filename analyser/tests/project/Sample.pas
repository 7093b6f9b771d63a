unit Sample;

{ Each rule has one hit, marked with "!" and its id, and one near miss. }

interface

uses
  Classes, Forms;

type
  TNode = class
    procedure Visit;
  end;
  TBox<T: TNode> = class //! GenericConstraintUnused
    FItem: T;
    procedure Put(Item: T);
  end;
  TWalker<T: TNode> = class
    procedure Walk(Item: T);
  end;
  TAny<T> = class end;
  TNumbers = TAny<Integer>; //! SpecializationOfUnconstrainedGeneric
  TAnyOfAny = TAny<TAny<TAny<Integer>>>; //! SpecializationOfUnconstrainedGeneric
  TNodes = TBox<TNode>;
  TDeep = TList<TList<TList<TList<Integer>>>>; //! NestedGenericSpecializationDepth
  TShallow = TList<TList<TList<Integer>>>;

  TWorker = class(TThread)
  private
    [Stored] FCount: Integer; //! AttributeOnNonRttiMember
  protected
    procedure Execute; override;
  published
    [Stored] procedure Plan;
  end;

implementation

var
  Total: Integer;
  Guard: TRTLCriticalSection;

threadvar
  Depth: Integer; //! ThreadvarInitialization
  Level: Integer;

procedure TNode.Visit; begin Level := Level + Depth end;
procedure TBox<T>.Put(Item: T); begin FItem := Item end;
procedure TWalker<T>.Walk(Item: T); begin Item.Visit end;

procedure TWorker.Execute;
begin
  Total := 1; //! GlobalWrittenFromThreadRoutine
  EnterCriticalSection(Guard);
  try
    Inc(Total);
    Synchronize(Plan); //! SynchronizeWithLockHeld
  finally
    LeaveCriticalSection(Guard);
  end;
  Form.Font.Color := 1; //! VclAccessOffMainThread
  Synchronize(procedure begin Form.Caption := '' end);
end;

procedure TWorker.Plan;
var
  I: Integer;
  Cold, Warm: TRTLCriticalSection;
begin
  for I := 1 to 3 do Later(procedure begin Show(I) end); //! AnonymousMethodCapturesLoopVariable
  for var J := 1 to 3 do Later(procedure begin Show(J) end);
  Later(procedure begin Show(FCount) end); //! AnonymousMethodCapturesSelf
  EnterCriticalSection(Cold); //! CriticalSectionNotInitialized
  LeaveCriticalSection(Cold);
  InitCriticalSection(Warm);
  EnterCriticalSection(Warm);
end;

function Flow(Flag: Boolean): Integer;
var
  A, B, C, D, E: Integer;
begin
  WriteLn(A); //! UninitializedVariable
  Fetch(B);
  WriteLn(B);
  if Flag then C := 1;
  WriteLn(C); //! UninitializedVariableStrict
  if Flag then D := 1 else D := 2;
  E := (D); //! RemoveRedundantParentheses
  D := (E + 1) * 2; //! DeadStore
  D := 3;
  Inc(D);
  E := E + D; //! SelfAssignedNeverUsed
  Result := 0; //! ResultOverwrittenBeforeExit
  Result := 1;
  if not Flag and Ready then Exit; //! ParenthesizeAmbiguousNot
  if not (Flag and Ready) then Result := 2;
end;

end.
