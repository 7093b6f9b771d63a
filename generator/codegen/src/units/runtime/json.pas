{ JSON }

type
  EJsonError = class(Exception);

  TJsonKind = (jkNull, jkBoolean, jkNumber, jkString, jkArray, jkObject);

  { A JSON value, which owns its elements or members. }
  TJsonNode = class
  private
    FNames: array of string;
    FItems: array of TJsonNode;
    FCount: integer;
    procedure AppendJson(var aText: string; var aLength: integer);
  public
    Kind: TJsonKind;
    { The text of a string, a number or a Boolean. }
    Text: string;
    { Whether it was made from the value that a new field has. }
    IsDefault: boolean;
    constructor Create(aKind: TJsonKind; const aText: string = ''; aIsDefault: boolean = False);
    destructor Destroy; override;
    { Takes over aItem. An element of an array needs no name. }
    procedure Add(const aName: string; aItem: TJsonNode);
    function Item(aIndex: integer): TJsonNode;
    { Nil if there is no such member. }
    function Member(const aName: string): TJsonNode;
    function AsJson: string;
    property Count: integer read FCount;
  end;

{ The caller owns the result. Raises EJsonError. }
function ParseJson(const aText: string): TJsonNode;

implementation

{ Text }

function TextOfUtf16(const aUnits: UnicodeString): string;
begin
  Result := %TextOfUtf16%;
end;

function TextOfUtf8(const aBytes: RawByteString): string;
begin
  Result := %TextOfUtf8%;
end;

function Utf8OfText(const aText: string): RawByteString;
begin
  Result := %Utf8OfText%;
end;

function IsOneOf(aChar: char; const aChars: string): boolean;
begin
  Result := Pos(aChar, aChars) > 0;
end;

{ The number that aCount digits of base 10 or 16 make, or -1 if they are not there. }
function DigitsAt(const aText: string; aStart, aCount, aBase: integer): integer;
var
  I, LDigit: integer;
begin
  Result := 0;
  for I := aStart to aStart + aCount - 1 do
  begin
    LDigit := -1;
    if I <= Length(aText) then
      LDigit := Pos(UpCase(aText[I]), '0123456789ABCDEF') - 1;
    if (LDigit < 0) or (LDigit >= aBase) then
    begin
      Result := -1;
      Exit;
    end;
    Result := Result * aBase + LDigit;
  end;
end;

{ TJsonNode }

{ Puts aPiece after the first aLength characters of aText, whose length grows by doubling, so that text
  built piece by piece takes linear time. }
procedure AppendText(var aText: string; var aLength: integer; const aPiece: string);
var
  I: integer;
begin
  if aLength + Length(aPiece) > Length(aText) then
    SetLength(aText, 2 * (aLength + Length(aPiece)));
  for I := 1 to Length(aPiece) do
    aText[aLength + I] := aPiece[I];
  Inc(aLength, Length(aPiece));
end;

procedure AppendQuoted(var aText: string; var aLength: integer; const aValue: string);
var
  I, LStart: integer;
begin
  AppendText(aText, aLength, '"');
  LStart := 1;
  for I := 1 to Length(aValue) do
    if (aValue[I] < ' ') or IsOneOf(aValue[I], '"\') then
    begin
      AppendText(aText, aLength, Copy(aValue, LStart, I - LStart));
      AppendText(aText, aLength, '\u' + IntToHex(Ord(aValue[I]), 4));
      LStart := I + 1;
    end;
  AppendText(aText, aLength, Copy(aValue, LStart, Length(aValue) - LStart + 1));
  AppendText(aText, aLength, '"');
end;

function QuotedJson(const aText: string): string;
var
  LLength: integer;
begin
  Result := '';
  LLength := 0;
  AppendQuoted(Result, LLength, aText);
  SetLength(Result, LLength);
end;

constructor TJsonNode.Create(aKind: TJsonKind; const aText: string; aIsDefault: boolean);
begin
  inherited Create;
  Kind := aKind;
  Text := aText;
  IsDefault := aIsDefault;
end;

destructor TJsonNode.Destroy;
var
  I: integer;
begin
  for I := 0 to FCount - 1 do
    FItems[I].Free;
  inherited Destroy;
end;

procedure TJsonNode.Add(const aName: string; aItem: TJsonNode);
begin
  if FCount = Length(FItems) then
  begin
    SetLength(FNames, 2 * FCount + 4);
    SetLength(FItems, 2 * FCount + 4);
  end;
  FNames[FCount] := aName;
  FItems[FCount] := aItem;
  Inc(FCount);
end;

function TJsonNode.Item(aIndex: integer): TJsonNode;
begin
  Result := FItems[aIndex];
end;

function TJsonNode.Member(const aName: string): TJsonNode;
var
  I: integer;
begin
  Result := nil;
  if Kind = jkObject then
    for I := 0 to FCount - 1 do
      if FNames[I] = aName then
        Result := FItems[I];
end;

procedure TJsonNode.AppendJson(var aText: string; var aLength: integer);
var
  I: integer;
begin
  case Kind of
    jkNull: AppendText(aText, aLength, 'null');
    jkBoolean, jkNumber: AppendText(aText, aLength, Text);
    jkString: AppendQuoted(aText, aLength, Text);
    jkArray, jkObject:
      begin
        if Kind = jkArray then
          AppendText(aText, aLength, '[')
        else
          AppendText(aText, aLength, '{');
        for I := 0 to FCount - 1 do
        begin
          if I > 0 then
            AppendText(aText, aLength, ',');
          if Kind = jkObject then
          begin
            AppendQuoted(aText, aLength, FNames[I]);
            AppendText(aText, aLength, ':');
          end;
          FItems[I].AppendJson(aText, aLength);
        end;
        if Kind = jkArray then
          AppendText(aText, aLength, ']')
        else
          AppendText(aText, aLength, '}');
      end;
  end;
end;

function TJsonNode.AsJson: string;
var
  LLength: integer;
begin
  Result := '';
  LLength := 0;
  AppendJson(Result, LLength);
  SetLength(Result, LLength);
end;

{ TJsonParser }

const
  MaxJsonDepth = 512;

type
  TJsonParser = class
  private
    FText: string;
    FPosition: integer;
    procedure Refuse;
    function Current: char;
    procedure SkipSpace;
    function Skip(const aWord: string): boolean;
    procedure Expect(const aWord: string);
    function ReadEscapes: string;
    function ReadString: string;
    function SkipDigits: boolean;
    function ReadNumber: string;
    procedure ReadItems(aNode: TJsonNode; const aCloser: string; aDepth: integer);
    procedure ReadValue(aNode: TJsonNode; aDepth: integer);
  end;

procedure TJsonParser.Refuse;
begin
  raise EJsonError.Create('Invalid JSON at character ' + IntToStr(FPosition));
end;

function TJsonParser.Current: char;
begin
  if FPosition <= Length(FText) then
    Result := FText[FPosition]
  else
    Result := #0;
end;

procedure TJsonParser.SkipSpace;
begin
  while IsOneOf(Current, ' '#9#10#13) do
    Inc(FPosition);
end;

function TJsonParser.Skip(const aWord: string): boolean;
begin
  SkipSpace;
  Result := (Current = aWord[1]) and (Copy(FText, FPosition, Length(aWord)) = aWord);
  if Result then
    Inc(FPosition, Length(aWord));
end;

procedure TJsonParser.Expect(const aWord: string);
begin
  if not Skip(aWord) then
    Refuse;
end;

{ A run of escapes is converted at once, since two of them may be the halves of one character. }
function TJsonParser.ReadEscapes: string;
const
  Letters = '"\/bfnrt';
  Meanings: string = '"\/'#8#12#10#13#9;
var
  LUnits: UnicodeString;
  LCode, LCount: integer;
begin
  LUnits := '';
  LCount := 0;
  while Current = '\' do
  begin
    Inc(FPosition);
    LCode := -1;
    if Current = 'u' then
    begin
      LCode := DigitsAt(FText, FPosition + 1, 4, 16);
      Inc(FPosition, 4);
    end
    else if IsOneOf(Current, Letters) then
      LCode := Ord(Meanings[Pos(Current, Letters)]);
    if LCode < 0 then
      Refuse;
    if LCount = Length(LUnits) then
      SetLength(LUnits, 2 * LCount + 16);
    Inc(LCount);
    LUnits[LCount] := WideChar(LCode);
    Inc(FPosition);
  end;
  SetLength(LUnits, LCount);
  Result := TextOfUtf16(LUnits);
end;

function TJsonParser.ReadString: string;
var
  LStart, LLength: integer;
begin
  Expect('"');
  Result := '';
  LLength := 0;
  while Current <> '"' do
    if Current < ' ' then
      Refuse
    else if Current = '\' then
      AppendText(Result, LLength, ReadEscapes)
    else
    begin
      LStart := FPosition;
      while (Current >= ' ') and (Current <> '"') and (Current <> '\') do
        Inc(FPosition);
      AppendText(Result, LLength, Copy(FText, LStart, FPosition - LStart));
    end;
  Inc(FPosition);
  SetLength(Result, LLength);
end;

function TJsonParser.SkipDigits: boolean;
var
  LStart: integer;
begin
  LStart := FPosition;
  while IsOneOf(Current, '0123456789') do
    Inc(FPosition);
  Result := FPosition > LStart;
end;

{ As RFC 8259 writes numbers: no leading zeros, and digits on both sides of the point. }
function TJsonParser.ReadNumber: string;
var
  LStart: integer;
begin
  LStart := FPosition;
  if Current = '-' then
    Inc(FPosition);
  if Current = '0' then
    Inc(FPosition)
  else if not SkipDigits then
    Refuse;
  if Current = '.' then
  begin
    Inc(FPosition);
    if not SkipDigits then
      Refuse;
  end;
  if IsOneOf(Current, 'Ee') then
  begin
    Inc(FPosition);
    if IsOneOf(Current, '+-') then
      Inc(FPosition);
    if not SkipDigits then
      Refuse;
  end;
  Result := Copy(FText, LStart, FPosition - LStart);
end;

procedure TJsonParser.ReadItems(aNode: TJsonNode; const aCloser: string; aDepth: integer);
var
  LName: string;
begin
  if aDepth >= MaxJsonDepth then
    Refuse;
  if Skip(aCloser) then
    Exit;
  LName := '';
  repeat
    if aNode.Kind = jkObject then
    begin
      LName := ReadString;
      Expect(':');
    end;
    aNode.Add(LName, TJsonNode.Create(jkNull));
    ReadValue(aNode.Item(aNode.Count - 1), aDepth + 1);
  until not Skip(',');
  Expect(aCloser);
end;

{ Fills a node that already has an owner, so that an error leaks nothing. }
procedure TJsonParser.ReadValue(aNode: TJsonNode; aDepth: integer);
begin
  if Skip('{') then
  begin
    aNode.Kind := jkObject;
    ReadItems(aNode, '}', aDepth);
  end
  else if Skip('[') then
  begin
    aNode.Kind := jkArray;
    ReadItems(aNode, ']', aDepth);
  end
  else if Current = '"' then
  begin
    aNode.Kind := jkString;
    aNode.Text := ReadString;
  end
  else if IsOneOf(Current, 'tf') then
  begin
    aNode.Kind := jkBoolean;
    if Current = 't' then
      aNode.Text := 'true'
    else
      aNode.Text := 'false';
    Expect(aNode.Text);
  end
  else if not Skip('null') then
  begin
    aNode.Kind := jkNumber;
    aNode.Text := ReadNumber;
  end;
end;

function ParseJson(const aText: string): TJsonNode;
var
  LParser: TJsonParser;
begin
  LParser := TJsonParser.Create;
  try
    LParser.FText := aText;
    LParser.FPosition := 1;
    Result := TJsonNode.Create(jkNull);
    try
      LParser.ReadValue(Result, 0);
      LParser.SkipSpace;
      if LParser.FPosition <= Length(aText) then
        LParser.Refuse;
    except
      Result.Free;
      raise;
    end;
  finally
    LParser.Free;
  end;
end;
