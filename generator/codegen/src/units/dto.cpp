/*
 * Writes the Pascal unit with the data classes, enums and arrays of the model, along with the
 * routines that read, write and free them. Write sets the order of the unit, and most steps go
 * through ForEach, which passes the types of one kind to a method in the order of the model.
 * Ownership runs through all of it: OwnsObjects decides which classes get a destructor and which
 * arrays a Free routine. The model has to be finished before, as field names and codecs are taken
 * from it unchanged.
 */
#include <algorithm>

#include "units/units.h"
#include "units/writer.h"

namespace kivcodegen {
namespace {

using kiv::Concat;

// An array owns objects if its innermost element is a class, so arrays of arrays of TPet count and
// arrays of strings do not. An alias has the kind of its built-in type and owns nothing.
bool OwnsObjects(const TTypeEntry& type) {
  return type.Kind == pkArray ? OwnsObjects(*type.Element) : type.Kind == pkStruct;
}

// Only for types that pass OwnsObjects: other arrays have no Free routine, and other values no
// Free method.
std::string FreeStatement(const TTypeEntry& type, std::string_view value) {
  return type.Kind == pkArray ? Concat("Free", type.Codec, "(", value, ");") : Concat(value, ".Free;");
}

bool NeedsDestructor(const TTypeEntry& type) {
  return std::ranges::any_of(type.Fields, [](const TModelField& field) { return OwnsObjects(*field.Type); });
}

class TDtoWriter : TUnitWriter {
 public:
  TDtoWriter(const TApiModel& model, const TUnitSink& write) : TUnitWriter(model, write) {}

  void Write() {
    BeginUnit(DtoRole, "The data of the API. An object owns the objects in its fields and arrays.",
              {RuntimeRole});
    if (FModel.Api().Components && !FModel.Api().Components->Schemas.empty()) DeclareTypes();
    ForEach(pkArray, &TDtoWriter::DeclareArrayRoutines);
    Line("\nimplementation\n");
    ForEach(pkEnum, &TDtoWriter::WriteEnumTexts);
    ForEach(pkArray, &TDtoWriter::ImplementArray);
    ForEach(pkStruct, &TDtoWriter::ImplementClass);
    EndUnit();
  }

 private:
  void ForEach(TPascalKind kind, void (TDtoWriter::*write)(const TTypeEntry&)) {
    for (const TTypeEntry& type : FModel.Types()) {
      if (type.Kind == kind) (this->*write)(type);
    }
  }

  // Classes are announced first, because arrays and other classes name them before their full
  // declaration. Everything stays in one type section, since Pascal wants a forward class
  // completed in the section that announced it.
  void DeclareTypes() {
    Line("type");
    for (const TTypeEntry& type : FModel.Types()) {
      if (type.Kind == pkStruct) Line("  ", type.PascalName, " = class;");
      if (type.AliasOf != nullptr) Line("  ", type.PascalName, " = ", type.AliasOf->PascalName, ";");
    }
    Line();
    // The model enters the type of the items before the array itself, so an array of arrays finds
    // its element type already declared.
    for (const TTypeEntry& type : FModel.Types()) {
      if (type.Kind == pkArray) Line("  ", type.PascalName, " = array of ", type.Element->PascalName, ";");
    }
    Line();
    ForEach(pkEnum, &TDtoWriter::DeclareEnum);
    ForEach(pkStruct, &TDtoWriter::DeclareClass);
  }

  void DeclareEnum(const TTypeEntry& type) {
    TTexts names;
    for (const TEnumValue& value : type.Values) names.push_back(value.PascalName);
    ListLine(Concat("  ", type.PascalName, " = ("), names, ",", ");\n");
  }

  // The texts stand in the order of the values, so the ordinal of a value is its index. The values
  // "open" and "closed" give array[0..2], with the empty text of the unset value at 0. That value
  // is always there, so the upper bound cannot fall below zero.
  void WriteEnumTexts(const TTypeEntry& type) {
    TTexts texts;
    for (const TEnumValue& value : type.Values) texts.push_back(Literal(value.Text));
    Line("const");
    ListLine(
        Concat("  ", type.Codec, "Texts: array[0..", std::to_string(texts.size() - 1), "] of string = ("),
        texts, ",", ");\n");
  }

  void DeclareClass(const TTypeEntry& type) {
    Line("  ", type.PascalName, " = class(TDto)");
    Line("  protected");
    Line("    procedure ReadMembers(aNode: TJsonNode); override;");
    Line("    procedure WriteMembers(aNode: TJsonNode); override;");
    Line("  public");
    for (const TModelField& field : type.Fields)
      Line("    ", field.PascalName, ": ", field.Type->PascalName, ";");
    if (NeedsDestructor(type)) Line("    destructor Destroy; override;");
    Line("  end;\n");
  }

  void ImplementClass(const TTypeEntry& type) {
    Line("{ ", type.PascalName, " }\n");
    if (NeedsDestructor(type)) {
      Line("destructor ", type.PascalName, ".Destroy;\nbegin");
      // Only fields that own objects are freed, and before the inherited destructor runs.
      for (const TModelField& field : type.Fields) {
        if (OwnsObjects(*field.Type)) Line("  ", FreeStatement(*field.Type, field.PascalName));
      }
      Line("  inherited Destroy;\nend;\n");
    }

    Line("procedure ", type.PascalName, ".ReadMembers(aNode: TJsonNode);\nbegin");
    for (const TModelField& field : type.Fields) {
      const std::string member = Concat("aNode.Member(", Literal(field.JsonName), ")");
      Line("  ", field.PascalName, " := ", FromJson(*field.Type, field.Type->PascalName, member), ";");
    }
    Line("end;\n");

    Line("procedure ", type.PascalName, ".WriteMembers(aNode: TJsonNode);\nbegin");
    for (const TModelField& field : type.Fields) {
      // A field that is not written is still declared, read and freed.
      if (field.Written)
        Line("  PutMember(aNode, ", Literal(field.JsonName), ", ", ToJson(*field.Type, field.PascalName),
             ");");
    }
    Line("end;\n");
  }

  // This heading and the two below serve both the declaration and the implementation, which Pascal
  // requires to match.
  static std::string ReaderHeading(const TTypeEntry& array) {
    return Concat("function ", array.Codec, "FromJson(aNode: TJsonNode): ", array.PascalName, ";");
  }

  static std::string WriterHeading(const TTypeEntry& array) {
    return Concat("function ", array.Codec, "ToJson(const aValue: ", array.PascalName, "): TJsonNode;");
  }

  static std::string FreeHeading(const TTypeEntry& array) {
    return Concat("procedure Free", array.Codec, "(var aValue: ", array.PascalName, ");");
  }

  void DeclareArrayRoutines(const TTypeEntry& array) {
    Line(ReaderHeading(array));
    Line(WriterHeading(array));
    // Must use the same test as ImplementArray, or a routine would be declared without a body.
    if (OwnsObjects(array)) Line(FreeHeading(array));
  }

  void ImplementArray(const TTypeEntry& array) {
    constexpr std::string_view Begin = "\nvar\n  I: integer;\nbegin";
    const TTypeEntry& element = *array.Element;

    Line(ReaderHeading(array), Begin);
    // A dynamic array as a Pascal result may still hold what the caller's variable held, and
    // SetLength would keep those elements. Clearing it first makes every read start afresh.
    Line("  Result := nil;");
    Line("  SetLength(Result, ElementCount(aNode));");
    Line("  for I := 0 to High(Result) do");
    Line("    Result[I] := ", FromJson(element, element.PascalName, "aNode.Item(I)"), ";\nend;\n");

    Line(WriterHeading(array), Begin);
    Line("  Result := NewJsonArray(Length(aValue));");
    Line("  for I := 0 to High(aValue) do");
    // The name is empty because the items of a JSON array have none.
    Line("    Result.Add('', ", ToJson(element, "aValue[I]"), ");\nend;\n");

    if (!OwnsObjects(array)) return;
    Line(FreeHeading(array), Begin);
    Line("  for I := 0 to High(aValue) do");
    // For an array of arrays this calls the Free routine of the inner type, which frees its own
    // elements in turn.
    Line("    ", FreeStatement(element, "aValue[I]"));
    // The parameter is a var, so the caller's variable is emptied and does not keep pointers to
    // freed objects.
    Line("  aValue := nil;\nend;\n");
  }
};

}  // namespace

void DtoUnit(const TApiModel& model, const TUnitSink& write) { TDtoWriter(model, write).Write(); }

}  // namespace kivcodegen
