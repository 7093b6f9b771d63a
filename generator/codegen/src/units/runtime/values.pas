{ Values to and from JSON }

type
  { The JSON text of a value whose shape the API does not describe. Empty for none. }
  TRawJson = string;

  { The base of the API's objects. A field that is empty, zero or False is not sent, so that an update leaves alone
    what was not set; AlwaysSend overrides that. }
  TDto = class
  private
    FAlwaysSent: array of string;
  protected
    procedure PutMember(aNode: TJsonNode; const aName: string; aValue: TJsonNode);
    procedure ReadMembers(aNode: TJsonNode); virtual; abstract;
    procedure WriteMembers(aNode: TJsonNode); virtual; abstract;
  public
    { Virtual, so that DtoFromJson makes each object with the constructor of its own class. }
    constructor Create; virtual;
    { Raises EJsonError. }
    constructor CreateFromJson(const aText: string);
    function AsJson: string;
    { Takes the member's name in JSON. }
    procedure AlwaysSend(const aName: string);
  end;

  TDtoClass = class of TDto;

function TextOfBoolean(aValue: boolean): string;
function TextOfInteger(aValue: integer): string;
function TextOfDouble(aValue: double): string;

{ A node that is nil or of another kind gives an empty value. }
function BooleanFromJson(aNode: TJsonNode): boolean;
function IntegerFromJson(aNode: TJsonNode): integer;
function WideIntegerFromJson(aNode: TJsonNode): Int64;
function Int64FromJson(aNode: TJsonNode): Int64;
function UInt64FromJson(aNode: TJsonNode): UInt64;
function SingleFromJson(aNode: TJsonNode): single;
function DoubleFromJson(aNode: TJsonNode): double;
function StringFromJson(aNode: TJsonNode): string;
function DateOnlyFromJson(aNode: TJsonNode): TDateTime;
function DateTimeFromJson(aNode: TJsonNode): TDateTime;
function RawJsonFromJson(aNode: TJsonNode): TRawJson;
function EnumFromJson(aNode: TJsonNode; const aTexts: array of string): integer;
function DtoFromJson(aClass: TDtoClass; aNode: TJsonNode): TDto;
function ElementCount(aNode: TJsonNode): integer;

{ The caller owns the node. }
function BooleanToJson(aValue: boolean): TJsonNode;
function IntegerToJson(aValue: integer): TJsonNode;
function WideIntegerToJson(aValue: Int64): TJsonNode;
function Int64ToJson(aValue: Int64): TJsonNode;
function UInt64ToJson(aValue: UInt64): TJsonNode;
function SingleToJson(aValue: single): TJsonNode;
function DoubleToJson(aValue: double): TJsonNode;
function StringToJson(const aValue: string): TJsonNode;
function DateOnlyToJson(aValue: TDateTime): TJsonNode;
function DateTimeToJson(aValue: TDateTime): TJsonNode;
function RawJsonToJson(const aValue: TRawJson): TJsonNode;
function EnumToJson(aOrdinal: integer; const aTexts: array of string): TJsonNode;
function DtoToJson(aValue: TDto): TJsonNode;
function NewJsonArray(aCount: integer): TJsonNode;

implementation

{ Values }

{ Str and Val, unlike the routines of SysUtils, do not depend on the locale. }
function TextOfDouble(aValue: double): string;
var
  LText: ShortString;
begin
  Str(aValue, LText);
  Result := Trim(string(LText));
end;

function TextOfInteger(aValue: integer): string;
begin
  Result := IntToStr(aValue);
end;

function TextOfBoolean(aValue: boolean): string;
begin
  if aValue then
    Result := 'true'
  else
    Result := 'false';
end;

function StringFromJson(aNode: TJsonNode): string;
begin
  if aNode = nil then
    Result := ''
  else
    Result := aNode.Text;
end;

function BooleanFromJson(aNode: TJsonNode): boolean;
begin
  Result := StringFromJson(aNode) = 'true';
end;

function IntegerFromJson(aNode: TJsonNode): integer;
begin
  Result := StrToIntDef(StringFromJson(aNode), 0);
end;

function WideIntegerFromJson(aNode: TJsonNode): Int64;
begin
  Result := Int64FromJson(aNode);
end;

function Int64FromJson(aNode: TJsonNode): Int64;
begin
  Result := StrToInt64Def(StringFromJson(aNode), 0);
end;

function UInt64FromJson(aNode: TJsonNode): UInt64;
var
  LError: integer;
begin
  Val(StringFromJson(aNode), Result, LError);
  if LError <> 0 then
    Result := 0;
end;

function SingleFromJson(aNode: TJsonNode): single;
begin
  Result := DoubleFromJson(aNode);
end;

function DoubleFromJson(aNode: TJsonNode): double;
var
  LError: integer;
begin
  Val(StringFromJson(aNode), Result, LError);
  if LError <> 0 then
    Result := 0;
end;

function DateOnlyFromJson(aNode: TJsonNode): TDateTime;
begin
  Result := DateOfText(StringFromJson(aNode));
end;

function DateTimeFromJson(aNode: TJsonNode): TDateTime;
begin
  Result := DateTimeOfText(StringFromJson(aNode));
end;

function RawJsonFromJson(aNode: TJsonNode): TRawJson;
begin
  if aNode = nil then
    Result := ''
  else
    Result := aNode.AsJson;
end;

function EnumFromJson(aNode: TJsonNode; const aTexts: array of string): integer;
begin
  Result := High(aTexts);
  while (Result > 0) and ((aNode = nil) or (aTexts[Result] <> aNode.Text)) do
    Dec(Result);
end;

function DtoFromJson(aClass: TDtoClass; aNode: TJsonNode): TDto;
begin
  Result := nil;
  if (aNode <> nil) and (aNode.Kind = jkObject) then
  begin
    Result := aClass.Create;
    Result.ReadMembers(aNode);
  end;
end;

function ElementCount(aNode: TJsonNode): integer;
begin
  if (aNode <> nil) and (aNode.Kind = jkArray) then
    Result := aNode.Count
  else
    Result := 0;
end;

function BooleanToJson(aValue: boolean): TJsonNode;
begin
  Result := TJsonNode.Create(jkBoolean, TextOfBoolean(aValue), not aValue);
end;

function IntegerToJson(aValue: integer): TJsonNode;
begin
  Result := WideIntegerToJson(aValue);
end;

function WideIntegerToJson(aValue: Int64): TJsonNode;
begin
  Result := TJsonNode.Create(jkNumber, IntToStr(aValue), aValue = 0);
end;

function Int64ToJson(aValue: Int64): TJsonNode;
begin
  Result := TJsonNode.Create(jkString, IntToStr(aValue), aValue = 0);
end;

function UInt64ToJson(aValue: UInt64): TJsonNode;
var
  LText: ShortString;
begin
  Str(aValue, LText);
  Result := TJsonNode.Create(jkString, string(LText), aValue = 0);
end;

function SingleToJson(aValue: single): TJsonNode;
begin
  Result := DoubleToJson(aValue);
end;

function DoubleToJson(aValue: double): TJsonNode;
var
  LText: string;
begin
  LText := TextOfDouble(aValue);
  { JSON has no number for an infinity or NaN, whose texts hold an N. }
  if Pos('N', UpperCase(LText)) > 0 then
    Result := TJsonNode.Create(jkString, LText)
  else
    Result := TJsonNode.Create(jkNumber, LText, aValue = 0);
end;

function StringToJson(const aValue: string): TJsonNode;
begin
  Result := TJsonNode.Create(jkString, aValue, aValue = '');
end;

function DateOnlyToJson(aValue: TDateTime): TJsonNode;
begin
  if aValue = 0 then
    Result := TJsonNode.Create(jkNull, '', True)
  else
    Result := StringToJson(TextOfDate(aValue));
end;

function DateTimeToJson(aValue: TDateTime): TJsonNode;
begin
  if aValue = 0 then
    Result := TJsonNode.Create(jkNull, '', True)
  else
    Result := StringToJson(TextOfDateTime(aValue));
end;

function RawJsonToJson(const aValue: TRawJson): TJsonNode;
begin
  if aValue = '' then
    Result := TJsonNode.Create(jkNull, '', True)
  else
    Result := ParseJson(aValue);
end;

function EnumToJson(aOrdinal: integer; const aTexts: array of string): TJsonNode;
begin
  if aOrdinal = 0 then
    Result := TJsonNode.Create(jkNull, '', True)
  else
    Result := TJsonNode.Create(jkString, aTexts[aOrdinal]);
end;

function DtoToJson(aValue: TDto): TJsonNode;
begin
  if aValue = nil then
  begin
    Result := TJsonNode.Create(jkNull, '', True);
    Exit;
  end;
  Result := TJsonNode.Create(jkObject);
  try
    aValue.WriteMembers(Result);
  except
    Result.Free;
    raise;
  end;
end;

function NewJsonArray(aCount: integer): TJsonNode;
begin
  Result := TJsonNode.Create(jkArray, '', aCount = 0);
end;

{ The text of a request or reply. Frees the node. }
function BodyText(aNode: TJsonNode): string;
begin
  try
    if aNode.Kind = jkNull then
      Result := '{}'
    else
      Result := aNode.AsJson;
  finally
    aNode.Free;
  end;
end;

{ The reverse, for which an empty body is an empty object. }
function ParseBody(const aText: string): TJsonNode;
begin
  if Trim(aText) = '' then
    Result := TJsonNode.Create(jkObject)
  else
    Result := ParseJson(aText);
end;

{ TDto }

constructor TDto.Create;
begin
  inherited Create;
end;

constructor TDto.CreateFromJson(const aText: string);
var
  LNode: TJsonNode;
begin
  Create;
  LNode := ParseJson(aText);
  try
    ReadMembers(LNode);
  finally
    LNode.Free;
  end;
end;

function TDto.AsJson: string;
begin
  Result := BodyText(DtoToJson(Self));
end;

procedure TDto.AlwaysSend(const aName: string);
begin
  SetLength(FAlwaysSent, Length(FAlwaysSent) + 1);
  FAlwaysSent[High(FAlwaysSent)] := aName;
end;

procedure TDto.PutMember(aNode: TJsonNode; const aName: string; aValue: TJsonNode);
var
  I: integer;
begin
  for I := 0 to High(FAlwaysSent) do
    if FAlwaysSent[I] = aName then
      aValue.IsDefault := False;
  if aValue.IsDefault then
    aValue.Free
  else
    aNode.Add(aName, aValue);
end;
