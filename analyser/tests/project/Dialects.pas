unit Dialects;
{$DEFINE LEVEL := 3}
interface
type
  TColour = (Red, Green = 2);
  PCell = ^TCell;
  TCell = packed record
    Name: string[8];
    case Tag: Byte of 0: (Next: PCell); 1: (Lo, Hi: Low(Byte)..7;)
  end;
  TEvent = procedure(Sender: TObject) of object; cdecl;
  TMaker = reference to function(const A: array of const): Integer;
  IThing = interface ['{00000000-0000-0000-0000-000000000001}'] procedure Act; end;
  generic TPair<K, V> = class(TInterfacedObject, IThing)
  strict private
    type TInner = class procedure Touch; end;
    class var FCount: Integer;
    function GetItem(I: Integer): V; inline;
    procedure IThing.Act = Free;
  public
    property Items[I: Integer]: V read GetItem; default;
  end;
  TTable = specialize TPair<Byte, specialize TPair<Byte, Char>>;
  TColourHelper = record helper for TColour function &End: Boolean; end;
const
  Cells: array[0..1] of TCell = ((Name: 'a'#10^M; Tag: $F), (Name: ''));
{$IF Defined(LEVEL) and (LEVEL > 4)} not Pascal ' {$ELSEIF SizeOf(Pointer) = 4} nor this
{$IFEND}
operator + (A, B: TCell) Sum: TCell;
implementation
var Errno: Integer; cvar; external;
procedure Fast; assembler; asm mov eax, "x"; jmp @end; @end: end;
operator + (A, B: TCell) Sum: TCell; begin Sum := A; Sum.Next^.Tag += B.Tag end;
procedure TPair<K, V>.TInner.Touch; begin Inc(FCount) end;
function TPair.GetItem; begin if I < FCount then Result := Default(V) end;
function TColourHelper.&End: Boolean;
label 1;
begin
  1: case Self of Red: goto 1; otherwise Result := Ord(Self) in [1..2] end;
  try with Cells[0] do WriteLn(Tag:2) except on E: TObject do raise; else end;
end;
initialization
  Dialects.Errno := TPair<Byte, Byte>.Create.RefCount;
end.
