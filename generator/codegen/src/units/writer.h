#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <kivcodegen/model.h>

#include "units/units.h"

namespace kivcodegen {

using TTexts = std::vector<std::string>;

// The base of the classes that each write one unit: its text so far, and the phrases that they share.
//
// Text from a document enters a unit only as an identifier of the model or through Literal.
class TUnitWriter {
 protected:
  TUnitWriter(const TApiModel& model, const TUnitSink& write)
      : FModel(model), FSettings(model.Settings), FWrite(write) {}

  // Appends the pieces and a line break.
  template <class... TPieces>
  void Line(const TPieces&... pieces) {
    (FText.append(pieces), ...);
    FText += '\n';
    if (FText.size() >= PieceSize) StartPiece();
  }

  // Appends a line of opening, items and closing; if that would be long, each item goes on a line of its own.
  void ListLine(std::string_view opening, const TTexts& items, std::string_view separator,
                std::string_view closing);

  // Appends "function Name(parameters): Result;" or "procedure Name(parameters);", and the directives.
  void Heading(std::string_view indent, std::string_view name, const TTexts& parameters,
               std::string_view result, std::string_view directives = {});

  // Appends everything up to the uses clause, which names the units with the given roles.
  void BeginUnit(std::string_view role, std::string_view purpose,
                 std::initializer_list<std::string_view> usedRoles);
  // Appends the end, and hands what is left to the sink.
  void EndUnit();

  // A string constant with that value.
  std::string Literal(std::string_view text) const;

  // The name of a type outside the unit that declares it.
  std::string OuterName(const TTypeEntry& type) const;

  // The expressions that make a value from a JSON node, and a new node from a value.
  static std::string FromJson(const TTypeEntry& type, std::string_view typeName, std::string_view node);
  static std::string ToJson(const TTypeEntry& type, std::string_view value);

  // The parameters of a method in the order of a call: the required ones, the body, the optional ones.
  // `ofParam` and `body` give the text for each.
  template <class TOfParam>
  static TTexts InCallOrder(const TModelServiceMethod& method, TOfParam ofParam, std::string body) {
    TTexts texts;
    size_t required = 0;
    for (const TModelServiceMethodParam& param : method.Params) {
      texts.push_back(ofParam(param));
      if (!param.Optional) required = texts.size();
    }
    if (method.RequestBodyType != nullptr)
      texts.insert(texts.begin() + static_cast<ptrdiff_t>(required), std::move(body));
    return texts;
  }

  // Their declarations.
  TTexts Parameters(const TModelServiceMethod& method, bool withDefaults) const;

  const TApiModel& FModel;
  const TGeneratorSettings& FSettings;

 private:
  static constexpr size_t PieceSize = 1 << 20;

  void StartPiece();

  const TUnitSink& FWrite;
  std::string FText;  // What the sink has not had yet.
};

// The comment, name and compiler switches that open a unit.
std::string UnitOpening(const TGeneratorSettings& settings, std::string_view role, std::string_view purpose);

// What stands before a method that is passed as a value.
inline std::string_view AddressOperator(const TGeneratorSettings& settings) {
  return settings.DelphiCode ? "" : "@";
}

}  // namespace kivcodegen
