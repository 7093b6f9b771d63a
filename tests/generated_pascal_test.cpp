// The units that drelgen writes, as the analyser's parser and resolver see them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <kiv/test/process.h>
#include <kivsonar/resolver.h>

namespace kivsonar {
namespace {

namespace test = kiv::test;

// What the units may take from SysUtils and Classes, which are missing here.
const kiv::TTextSet RunTimeNames = {"Exception",      "Create",        "Message",     "FileDateToDateTime",
                                    "FormatDateTime", "IntToHex",      "IntToStr",    "StrToInt64Def",
                                    "StrToIntDef",    "StringReplace", "Trim",        "TryEncodeDate",
                                    "TryStrToInt",    "UpperCase",     "rfReplaceAll"};

// What the compatibility unit takes from its own imports.
const kiv::TTextSet CompatNames = {"Create", "EApiError", "TApiClass", "TApiResource", "TComponent"};

// The b switch writes this file beside the other units, so the scan of the folder meets it too and
// picks its list of imports by this name.
constexpr std::string_view CompatFile = "googleapi.pas";

// The switches that read a file, and a text for it that touches both documents.
const std::map<char, std::string_view> SwitchFiles = {
    {'R', "Book\nShelf\n"},
    {'T', "BookList=Catalogue\nItem=Entry\n"},
    {'m', "lending.shelves.books.list=Catalogue.browse\nhostile.b.items.get=Others.fetch\n"},
    {'u', ""},
    {'C', "[CodeGen]\nReservedTypeMode=1\nServiceNamePrefix=My\nServiceNameSuffix=Api\n"}};

// Runs drelgen on one document and leaves its units in the folder. Each letter becomes an option
// of its own, followed by a path where it needs one: "RCb" gives -R with a file, -C with a file,
// then -b with the path of the compatibility unit. OutputOf raises if the program fails, so
// callers go on only after a successful run.
void Generate(std::string_view document, std::string_view switches, const test::TTempFolder& folder) {
  test::TCommand command{test::ProgramPath("drelgen"), "-f",
                         kiv::Concat(KIV_TEST_DIR "/../generator/drelgen/", document), "-o",
                         folder.PathOf("api")};
  for (const char letter : switches) {
    command.push_back({'-', letter});
    if (letter == 'b') command.push_back(folder.PathOf(CompatFile));
    // The pointer decides, not the text, so 'u' gets its file although that is empty. The files
    // are named by the letter alone and have no .pas extension, so the scans for units pass over
    // them.
    if (const std::string_view* text = kiv::FindValue(SwitchFiles, letter))
      command.push_back(folder.Write(std::string{letter}, *text));
  }
  test::OutputOf(command);
}

// Collects the identifiers that the resolver left without a target and that are not in the
// imported list. The set names each once and in order, which keeps a failure message short and
// stable; an empty result means that every name checked is bound. Names below attributes are left
// out.
std::string UnboundNames(const TNode& module, const kiv::TTextSet& imported) {
  std::set<std::string> names;
  Walk(module, [&](const TNode& node) {
    if (node.Kind == nkIdentifier && !node.Target && !imported.contains(node.Name)) names.emplace(node.Name);
    return node.Kind != nkAttributes;
  });
  return kiv::Join(names, " ");
}

// Goes through 4 documents with 8 sets of switches, 32 runs in all. Each run has its own folder
// and index, so no unit of an earlier run can supply a name that this one lacks.
TEST(GeneratedPascal, ResolvesUnderEverySwitch) {
  for (const char* document :
       {"examples/lending.json", "tests/hostile.json", "tests/kinds.json", "tests/spellings.json"}) {
    for (const char* switches : {"b", "r", "ab", "eb", "RTmub", "RCb", "crdeaLQb", "crdeaLQRTmuCb"}) {
      SCOPED_TRACE(kiv::Concat(document, " -", switches));
      const test::TTempFolder folder;
      Generate(document, switches, folder);

      TKivSonarProjectIndex index;
      int units = 0;
      for (const std::filesystem::path& file : std::filesystem::directory_iterator(folder.Path())) {
        if (file.extension() != ".pas") continue;
        const TKivSonarResolver resolver(index, file);
        // The module is dereferenced below, so a diagnostic has to end the test here.
        ASSERT_FALSE(resolver.Diagnostic()) << resolver.Diagnostic()->Message;
        const kiv::TTextSet& imported = file.filename() == CompatFile ? CompatNames : RunTimeNames;
        EXPECT_EQ(UnboundNames(*resolver.GetResolvedModule(), imported), "") << file;
        ++units;
      }
      // A run that wrote no unit would otherwise pass without a single check.
      EXPECT_GT(units, 0);
    }
  }
}

// The units of one run, resolved together.
class TResolvedUnits {
 public:
  // Throws where the test above asserts, because the fatal assertions of GoogleTest cannot be used
  // in a constructor.
  TResolvedUnits(std::string_view document, std::string_view switches) {
    Generate(document, switches, FFolder);
    for (const std::filesystem::path& file : std::filesystem::directory_iterator(FFolder.Path())) {
      if (file.extension() != ".pas") continue;
      const auto& resolver = FResolvers.emplace_back(std::make_unique<TKivSonarResolver>(FIndex, file));
      if (resolver->Diagnostic()) throw kiv::EError(resolver->Diagnostic()->Message);
      // The stem drops only the last extension, so "api.Dto.pas" is kept as "api.Dto", the form
      // that Find builds from a role.
      FUnits.emplace(file.stem().string(), resolver->GetResolvedModule());
    }
  }

  // The first node of that kind and name in the unit "api." + role.
  const TNode& Find(std::string_view role, TNodeKind kind, std::string_view name) const {
    // The walk goes on after a match, but found is set only once and so keeps the first. A missing
    // node raises an error, so callers can use the result without a check; an unknown role makes
    // at() throw.
    const TNode* found = nullptr;
    Walk(*FUnits.at(kiv::Concat("api.", role)), [&](const TNode& node) {
      if (!found && node.Kind == kind && kiv::SameText(node.Name, name)) found = &node;
      return true;
    });
    if (found == nullptr) throw kiv::EError(kiv::Concat(name, " is not in ", role));
    return *found;
  }

 private:
  test::TTempFolder FFolder;
  // The resolvers are built on this index, so it is declared before them and destroyed after them.
  TKivSonarProjectIndex FIndex;
  std::vector<std::unique_ptr<TKivSonarResolver>> FResolvers;
  // These pointers belong to the resolvers, so they are valid only as long as this object lives.
  std::map<std::string, const TNode*> FUnits;
};

// What a field, parameter or type declaration says its type is.
std::string TypeText(const TNode& declaration) {
  // A declaration without a type gives an empty text. A named type gives just its name, without
  // looking behind it; only an array written out is followed to its element, so nested ones read
  // "array of array of ...".
  const TNode* type = declaration.Child(rType);
  if (type != nullptr && type->Kind == nkArrayType) return kiv::Concat("array of ", TypeText(*type));
  return type != nullptr ? std::string(type->Name) : "";
}

// Whether a routine, or a routine that it calls, assigns a variable a sum that holds the variable.
bool GrowsTextByConcatenation(const TNode& routine) {
  // What Find returns may be a heading without a body; its Target is then the routine that has
  // one.
  const TNode* body = routine.Child(rBody) != nullptr ? &routine : routine.Target;
  // Holds the bodies already queued, so that routines which call themselves or each other do not
  // keep the loop running.
  std::set<const TNode*> seen{body};
  std::vector<const TNode*> bodies{body};
  bool grows = false;
  while (!bodies.empty()) {
    const TNode& next = *bodies.back();
    bodies.pop_back();
    Walk(next, [&](const TNode& node) {
      const TNode* heading = node.Kind == nkIdentifier ? node.Target : nullptr;
      // Goes from the name to the heading and from there to the body. A routine whose heading has
      // no Target is not followed.
      const TNode* called = heading != nullptr && heading->Kind == nkRoutine ? heading->Target : nullptr;
      if (called != nullptr && seen.insert(called).second) bodies.push_back(called);
      if (node.Kind != nkAssignment || !node.Child(rOperand) || !node.Child(rValue)) return true;
      const TNode* variable = node.Child(rOperand)->Target;
      // Looks at every plus in the value, since the variable may stand deep in it: S := S + 'a' +
      // 'b' has S in the inner sum. Operands are compared by the declaration they resolve to, not
      // by spelling, and an unresolved variable never counts.
      Walk(*node.Child(rValue), [&](const TNode& part) {
        if (part.Is(nkBinary, tkPlus)) {
          for (const TNode& operand : part.Children()) grows |= variable && operand.Target == variable;
        }
        return true;
      });
      return true;
    });
  }
  return grows;
}

TEST(GeneratedPascal, KeepsTheKindsOfValuesTheirDefaultsAndTheirClasses) {
  const TResolvedUnits units("tests/kinds.json", "cr");

  const std::pair<const char*, const char*> fields[] = {{"Id", "Int64"},
                                                        {"Ids", "TInt64Array"},
                                                        {"Grid", "TInt64ArrayArray"},
                                                        {"Counts", "TIntegerArray"},
                                                        {"Sizes", "TWideIntegerArray"},
                                                        {"Days", "TDateOnlyArray"},
                                                        {"Times", "TDateTimeArray"},
                                                        {"Names", "TStringArray"}};
  for (const auto& [field, type] : fields) EXPECT_EQ(TypeText(units.Find("Dto", nkVariable, field)), type);
  EXPECT_EQ(TypeText(units.Find("Dto", nkTypeDecl, "TInt64Array")), "array of Int64");
  EXPECT_EQ(TypeText(units.Find("Dto", nkTypeDecl, "TInt64ArrayArray")), "array of TInt64Array");
  // The elements are Int64 as in TInt64Array, yet the type must keep its own name, which the field
  // Sizes uses.
  EXPECT_EQ(TypeText(units.Find("Dto", nkTypeDecl, "TWideIntegerArray")), "array of Int64");
  EXPECT_EQ(TypeText(units.Find("Dto", nkTypeDecl, "TDateOnlyArray")), "array of TDateTime");
  // Finds a use of the function and follows it to the declaration, so this also needs the call to
  // be bound.
  const TNode& reader = *units.Find("Dto", nkIdentifier, "Int64FromJson").Target;
  EXPECT_EQ(TypeText(*reader.Child(rResult)), "Int64");

  // The client does not send a default, and the server takes it for a parameter that is absent.
  EXPECT_EQ(units.Find("Service.Intf", nkParameter, "aFilter").Child(rValue)->Name, "'state = ''on'''");
  // Name holds the literal as the source writes it: an empty text is a pair of quotes, and the
  // number below has none.
  EXPECT_EQ(units.Find("Service.Intf", nkParameter, "aOrder").Child(rValue)->Name, "''");
  EXPECT_EQ(units.Find("Service.Intf", nkParameter, "aLimit").Child(rValue)->Name, "50");
  // The parent of the name is the call around it, which holds the callee as rOperand and its
  // arguments as rArgument.
  const TNode& serverCall = *units.Find("Server", nkIdentifier, "StringOfText").Parent;
  ASSERT_NE(serverCall.Child(rOperand)->Target, nullptr);
  EXPECT_EQ(serverCall.Children(rArgument).Count(), 2u);

  // DtoFromJson makes objects through the class reference, whose constructor is virtual.
  const TNode& constructor = *units.Find("Runtime", nkIdentifier, "aClass").Parent->Child(rValue)->Target;
  EXPECT_EQ(constructor.Name, "Create");
  // The name alone would also fit a constructor that is not virtual.
  EXPECT_TRUE(constructor.Has(nfDispatched));

  // Adding to a text piece by piece can copy all of it each time, which makes long documents slow.
  // The check follows calls, so a helper that does it counts too.
  EXPECT_FALSE(GrowsTextByConcatenation(units.Find("Runtime", nkRoutine, "TJsonNode.AsJson")));
  EXPECT_FALSE(GrowsTextByConcatenation(units.Find("Runtime", nkRoutine, "ParseJson")));
  // Shows that the search does find such sums, without which the two results above would prove
  // little. It does not look at types, so a sum of numbers serves.
  EXPECT_TRUE(
      GrowsTextByConcatenation(units.Find("Runtime", nkRoutine, "DateTimeOfText")));  // It adds up seconds.
}

}  // namespace
}  // namespace kivsonar
