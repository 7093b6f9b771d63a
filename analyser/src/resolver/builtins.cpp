// The built-in names say only what the rules need: which types are simple, and what a routine does to its
// arguments. They are written out as Pascal and parsed, and then given what Pascal cannot say.

#include "resolver/builtins.h"

#include <kiv/core/format.h>
#include <kiv/core/text.h>

namespace kivsonar {
namespace {

// Names are separated by single spaces, because BuiltInText splits on a space and writes one
// declaration for each. Adjacent literals are joined without a gap, so a line that is followed by
// another must end in a space: without it "UInt8" and "UInt16" would become the one name
// "UInt8UInt16". "Integer" is written out as "Integer = 0..0;" and becomes a scalar type in
// Complete.
constexpr std::string_view ScalarTypes =
    "Integer Cardinal ShortInt SmallInt LongInt Int64 Byte Word LongWord DWord QWord Int8 Int16 Int32 UInt8 "
    "UInt16 UInt32 UInt64 NativeInt NativeUInt PtrInt PtrUInt IntPtr UIntPtr SizeInt SizeUInt FixedInt "
    "FixedUInt HResult THandle TThreadID Boolean ByteBool WordBool LongBool QWordBool Char AnsiChar WideChar "
    "UnicodeChar UCS4Char Real Real48 Single Double Extended Comp Currency ValReal TDateTime TDate TTime "
    "Pointer CodePointer";

// Each of these is also declared with a "P" before it, as a pointer.
constexpr std::string_view PointedTo =
    "Integer Cardinal ShortInt SmallInt LongInt Int64 Byte Word LongWord DWord QWord UInt64 NativeInt "
    "NativeUInt PtrInt PtrUInt SizeInt Boolean Char AnsiChar WideChar UnicodeChar Single Double Extended "
    "Currency Pointer PChar PAnsiChar PWideChar String AnsiString ShortString WideString UnicodeString "
    "Variant";

// TScope::Find lets an opaque type match any number of type arguments, which is how
// TArray<Integer> is found although no parameter is declared here. A type name may stand in one
// list only, since TScope::Add refuses a second type of the same name and arity. That includes the
// pointers made from PointedTo: "PInteger" here would clash with the one made from "Integer".
constexpr std::string_view OpaqueTypes =
    "String AnsiString ShortString WideString UnicodeString UTF8String RawByteString UCS4String OpenString "
    "Variant OleVariant Text TextFile TGUID PGUID TMethod TVarRec PVarRec TVarData TVarType TBytes "
    "TBoundArray "
    "TRTLCriticalSection PRTLCriticalSection PRTLEvent TThreadFunc TProcedure TTypeKind TTextLineBreakStyle "
    "TSystemCodePage TMemoryManager THeapStatus TRuntimeError TMonitor IDispatch IInvokable IEnumerator "
    "IEnumerable IComparable TArray TAggregatedObject TContainedObject TextRec FileRec TTextRec TFileRec "
    "IntegerArray PIntegerArray PointerArray PPointerArray PDateTime jmp_buf";

// Constants, variables and routines whose arguments are not followed.
constexpr std::string_view OpaqueNames =
    "MaxInt MaxLongInt MaxSmallInt LineEnding sLineBreak DirectorySeparator DriveSeparator PathSeparator "
    "ExtensionSeparator AllowDirectorySeparators AllFilesMask MaxPathLen Input Output ErrOutput StdErr "
    "StdOut "
    "ExitCode ExitProc ErrorAddr ErrorCode ErrorProc InOutRes FileMode RandSeed IsConsole IsLibrary "
    "IsMultiThread MainThreadID ThreadID HInstance CmdLine ArgC ArgV EnvP DefaultSystemCodePage Null "
    "Unassigned "
    "ReportMemoryLeaksOnShutdown CP_UTF8 CP_UTF16 CP_ACP CP_NONE S_OK S_FALSE E_NOINTERFACE E_NOTIMPL "
    "E_UNEXPECTED fmClosed fmInput fmOutput fmInOut vtInteger vtBoolean vtChar vtExtended vtString vtPointer "
    "vtPChar vtObject vtClass vtWideChar vtPWideChar vtAnsiString vtCurrency vtVariant vtInterface "
    "vtWideString vtInt64 vtQWord vtUnicodeString varEmpty varNull varSmallInt varInteger varSingle "
    "varDouble "
    "varCurrency varDate varOleStr varBoolean varVariant varByte varWord varInt64 varString varUString "
    "varArray "
    "tkUnknown tkInteger tkChar tkEnumeration tkFloat tkSet tkMethod tkString tkLString tkAString tkWString "
    "tkUString tkVariant tkArray tkRecord tkInterface tkClass tkInt64 tkDynArray tkPointer tkBool Assign "
    "AssignFile Reset Rewrite Append Close CloseFile Erase Rename Flush Seek Truncate BlockRead BlockWrite "
    "SetTextBuf SetTextLineEnding GetDir ReadStr WriteStr Initialize Finalize ReallocMem FreeMemAndNil Slice "
    "Pack Unpack SetJmp LongJmp Fail Error BeginThread EndThread ThreadSwitch WaitForThreadTerminate "
    "GetCurrentThreadId GetProcessID GetCPUCount InitCriticalSection DoneCriticalSection "
    "EnterCriticalSection "
    "TryEnterCriticalSection LeaveCriticalSection RTLEventCreate RTLEventDestroy RTLEventSetEvent "
    "RTLEventResetEvent RTLEventWaitFor InterlockedIncrement InterlockedDecrement InterlockedExchange "
    "InterlockedExchangeAdd InterlockedCompareExchange InterlockedIncrement64 InterlockedDecrement64 "
    "InterlockedExchange64 InterlockedExchangeAdd64 InterlockedCompareExchange64 AtomicIncrement "
    "AtomicDecrement AtomicExchange AtomicCmpExchange ReadBarrier WriteBarrier ReadWriteBarrier "
    "MemoryBarrier "
    "GetMemoryManager SetMemoryManager GetHeapStatus ExceptObject ExceptAddr AcquireExceptionObject "
    "ReleaseExceptionObject ReturnAddress Get_Frame Get_Caller_Addr Get_Caller_Frame AddExitProc "
    "UniqueString "
    "SetCodePage StringCodePage StringToWideChar WideCharToString WideCharLenToString UTF8ToUnicode "
    "UnicodeToUTF8 DynArraySetLength VarCast VarClear VarCopy Unaligned Aligned Volatile Prefetch Ofs "
    "Set8087CW Get8087CW SetMXCSR GetMXCSR";

// This text continues the type section that BuiltInText has opened, so it starts without the word
// "type", and it ends inside a const section, where the opaque names are then added. TObject is
// first declared forward so that TClass can refer to it, and TScope::Add later links the forward
// type to the full one. AncestorOf in symbols.cpp looks up TObject and IInterface by name, so both
// must stay declared.
constexpr std::string_view Declarations = R"(
  TObject = class;
  TClass = class of TObject;
  TObject = class
    constructor Create;
    destructor Destroy;
    procedure Free;
    procedure AfterConstruction;
    procedure BeforeDestruction;
    procedure FreeInstance;
    procedure CleanupInstance;
    procedure Dispatch(var Message);
    procedure DispatchStr(var Message);
    procedure DefaultHandler(var Message);
    function ClassType: TClass;
    function Equals(Other: TObject): Boolean;
    function GetHashCode: PtrInt;
    function ToString: String;
    function FieldAddress(Name: String): Pointer;
    function GetInterface(const Id: TGUID; out Found): Boolean;
    function SafeCallException(Raised: TObject; At: Pointer): HResult;
    class function NewInstance: TObject;
    class function InitInstance(Instance: Pointer): TObject;
    class function InstanceSize: Integer;
    class function ClassName: String;
    class function ClassNameIs(Name: String): Boolean;
    class function QualifiedClassName: String;
    class function UnitName: String;
    class function ClassParent: TClass;
    class function ClassInfo: Pointer;
    class function InheritsFrom(Ancestor: TClass): Boolean;
    class function MethodAddress(Name: String): Pointer;
    class function MethodName(Address: Pointer): String;
  end;
  IInterface = interface
    function QueryInterface(const Id: TGUID; out Found): HResult;
    function _AddRef: Integer;
    function _Release: Integer;
  end;
  IUnknown = IInterface;
  TInterfacedObject = class
    FRefCount: Integer;
    property RefCount: Integer;
    function QueryInterface(const Id: TGUID; out Found): HResult;
    function _AddRef: Integer;
    function _Release: Integer;
  end;
  TCustomAttribute = class end;
  TThread = class
    constructor Create(Suspended: Boolean);
    procedure Execute;
    procedure Start;
    procedure Suspend;
    procedure Resume;
    procedure Terminate;
    procedure DoTerminate;
    function WaitFor: Integer;
    procedure Synchronize(Method: TProcedure);
    procedure Queue(Method: TProcedure);
    class procedure Synchronize(Thread: TThread; Method: TProcedure);
    class procedure Queue(Thread: TThread; Method: TProcedure);
    class procedure Sleep(Milliseconds: Cardinal);
    property Terminated: Boolean;
    property Finished: Boolean;
    property Suspended: Boolean;
    property FreeOnTerminate: Boolean;
    property ReturnValue: Integer;
    property Priority: Integer;
    property Handle: THandle;
    property FatalException: TObject;
    property OnTerminate: TProcedure;
  end;
  TCriticalSection = class
    procedure Enter;
    procedure Leave;
    procedure Acquire;
    procedure Release;
    function TryEnter: Boolean;
  end;
const
  False: Boolean = 0;
  True: Boolean = 1;
)";

// Routines that take any number of arguments, of which the last access repeats.
struct TIntrinsics {
  std::vector<TAccess> Arguments;
  // Left empty where there is no result or where its type follows from the arguments, as with
  // Succ, whose result has the type of what it is given.
  std::string_view ResultType;
  // Separated by spaces like the lists above; all of these names get the same parameters and
  // result type.
  std::string_view Names;
};

// Routines are grouped by what they do to their arguments, so a name belongs in the row whose
// accesses fit it. With {acRead, acWrite}, Val(S, V, Code) reads S and writes V, and the repeated
// last access makes it write Code as well. Low and SizeOf have acNone because they look at the
// type of the argument and not at its value; TryStatementAccess then counts such a variable
// neither as read nor as written.
std::vector<TIntrinsics> Intrinsics() {
  return {
      {{acRead},
       "",
       "Break Continue Exit Halt RunError Write WriteLn Assert Dispose FreeMem Randomize ChDir MkDir RmDir "
       "Succ "
       "Pred Copy Concat UpCase LowerCase ParamStr StringOfChar Space HexStr BinStr OctStr StrPas UTF8Encode "
       "UTF8Decode UTF8ToAnsi AnsiToUTF8 UTF8ToString Align Ptr AllocMem GetMemory FreeMemory ReallocMemory"},
      {{acRead},
       "Integer",
       "Abs Sqr Ord Length Pos Round Trunc Random Lo Hi Swap SwapEndian BEtoN LEtoN NtoBE NtoLE RolByte "
       "RolWord "
       "RolDWord RolQWord RorByte RorWord RorDWord RorQWord SarShortInt SarSmallInt SarLongInt SarInt64 "
       "BsfByte "
       "BsfWord BsfDWord BsfQWord BsrByte BsrWord BsrDWord BsrQWord PopCnt ParamCount IOResult FilePos "
       "FileSize "
       "MemSize StrLen CompareByte CompareChar CompareWord CompareDWord IndexByte IndexChar IndexWord "
       "IndexDWord"},
      {{acRead}, "Double", "Sqrt Sin Cos ArcTan Exp Ln Int Frac Pi"},
      {{acRead}, "Boolean", "Assigned Odd Eof Eoln SeekEof SeekEoln"},
      {{acRead}, "Char", "Chr"},
      {{acNone}, "", "Low High Default TypeInfo TypeOf GetTypeKind IsManagedType IsConstValue"},
      {{acNone}, "Integer", "SizeOf BitSizeOf"},
      {{acAddress}, "Pointer", "Addr"},
      {{acUpdate, acRead}, "", "Inc Dec"},
      {{acWrite}, "", "Read ReadLn"},
      {{acRead, acWrite}, "", "Val Str"},
      {{acUnknown, acRead},
       "",
       "New GetMem SetLength SetString Delete Include Exclude FillChar FillByte FillWord FillDWord "
       "FillQWord"},
      {{acRead, acUnknown, acRead}, "", "Move Insert"},
      // Routines of other units of the run-time library that only take values, so that what is passed to
      // them is judged without their sources. Where the sources are read, their own declarations hide these.
      {{acRead},
       "String",
       "IntToStr IntToHex UIntToStr FloatToStr CurrToStr FormatFloat BoolToStr Format FormatDateTime "
       "DateToStr "
       "TimeToStr DateTimeToStr Trim TrimLeft TrimRight UpperCase AnsiUpperCase AnsiLowerCase QuotedStr "
       "AnsiQuotedStr StringReplace ExtractFileName ExtractFilePath ExtractFileDir ExtractFileExt "
       "ChangeFileExt "
       "IncludeTrailingPathDelimiter ExcludeTrailingPathDelimiter"},
      {{acRead}, "Integer", "StrToInt StrToIntDef CompareStr CompareText AnsiCompareStr AnsiCompareText"},
      {{acRead}, "Int64", "StrToInt64 StrToInt64Def"},
      {{acRead},
       "Boolean",
       "SameText SameStr AnsiSameText AnsiSameStr StrToBool FileExists DirectoryExists StartsText EndsText "
       "StartsStr EndsStr ContainsText ContainsStr"},
      {{acRead}, "Double", "StrToFloat StrToFloatDef"},
      {{acRead}, "TDateTime", "StrToDate StrToTime StrToDateTime EncodeDate EncodeTime"},
      {{acRead}, "", "Sleep"},
  };
}

// Until Complete has run, a scalar type is a subrange, an opaque one a file, and an access a default value.
std::string BuiltInText() {
  // The order of the parts below matters: the first three lists need the type section opened here,
  // and the opaque names need the const section in which Declarations ends.
  std::string text = "unit System; interface type\n";
  // Writes the pattern once for each name, with the name in place of every "#". The pattern "P# =
  // ^#;" and the name "Integer" give "PInteger = ^Integer;".
  const auto each = [&](std::string_view names, std::string_view pattern) {
    for (const std::string_view name : kiv::Split(names, ' ')) text += kiv::ReplaceAll(pattern, "#", name);
  };
  each(ScalarTypes, "# = 0..0;");
  // A pointer can itself be pointed to: "Char" gives PChar, and the entry "PChar" gives PPChar =
  // ^PChar. Each target must therefore be declared by one of the lists or by this line.
  each(PointedTo, "P# = ^#;");
  each(OpaqueTypes, "# = file;");
  text += Declarations;
  each(OpaqueNames, "# = nil;");
  for (const auto& [arguments, resultType, names] : Intrinsics()) {
    std::vector<std::string> parameters;
    // The access is written as its number, as the default value of an untyped parameter. The size
    // is taken before the new entry is added, so the parameters are called P0, P1 and so on.
    // Complete reads back one digit only, so the values of TAccess have to stay below 10.
    for (const TAccess access : arguments)
      parameters.push_back(kiv::Format("P%d = %d", parameters.size(), access));
    // The word is "procedure" even where a result type follows, so Odd becomes "procedure Odd(P0 =
    // n):Boolean; varargs;", with n the number of acRead. The colon is written only together with
    // a type. "varargs" lets a call pass more arguments than there are parameters.
    each(names, kiv::Format("procedure #(%s)%s%s; varargs;", kiv::Join(parameters, ";"),
                            resultType.empty() ? "" : ":", resultType));
  }
  // Everything above stays in the interface part, which is the scope that TSymbols::BuiltInType
  // searches.
  return text + "implementation end.";
}

// Turns the forms that only served to get through the parser into what they stand for. It goes by
// node kind alone, so Declarations must not use a subrange or a file type in its ordinary sense:
// it would be converted too. Pointer types are left as parsed.
void Complete(TNode& node) {
  if (node.Kind == nkSubrangeType) node.Kind = nkScalarType;
  if (node.Kind == nkTypeDecl && node.FirstChild->Kind == nkContainerType) node.FirstChild->Kind = nkOpaque;
  // Opaque names pass IsType in symbols.cpp, so a lookup that accepts only types can find these
  // constants too.
  if (node.Kind == nkConstant && !node.Target) node.Kind = nkOpaque;
  if (node.Kind == nkParameter && !node.Target && node.FirstChild) {
    // The literal's text starts with the digit that BuiltInText wrote, and taking '0' from it
    // gives the number back: '3' becomes 3, which is cast to the access with that value.
    node.Access = static_cast<TAccess>(node.FirstChild->Name[0] - '0');
  }
}

}  // namespace

// The generated text has to parse, since its module is dereferenced right away. The conversion is
// finished before the source is returned, so TSymbols never binds or searches the provisional
// forms.
TKivSonarSourceFile MakeBuiltIns() {
  TKivSonarSourceFile source;
  source.AnalyzeText("", BuiltInText());
  Walk(*source.Module(), [](TNode& node) {
    Complete(node);
    // Returning true makes the walk go on into the children, which is needed to reach the
    // parameters inside routines.
    return true;
  });
  return source;
}

}  // namespace kivsonar
