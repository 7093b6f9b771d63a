// Turns a criteria into text. The tree is as deep as its chain of conditions is long, so it is walked with a
// stack of its own, and all text goes to one buffer.

#include <ledra/criteria.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include <kiv/core/text.h>

#include "query/placeholders.h"

namespace ledra {
namespace {

// By TOPCompareOp.
constexpr std::string_view Operators[] = {" = ",  " <> ",   " < ",        " <= ",  " > ",
                                          " >= ", " LIKE ", " NOT LIKE ", " LIKE "};

bool IsPlainWord(std::string_view word) {
  const auto isInner = [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '$'; };
  return !word.empty() && (IsAsciiAlpha(word[0]) || word[0] == '_') &&
         std::all_of(word.begin(), word.end(), isInner);
}

// Gives a moment or a day number the form in which its column holds it, since SQLite compares them as they
// come. A moment keeps a part that the column lacks.
void AdaptMoment(TParam& param, const TOPFieldMap& entry) {
  const bool isNative = LedraIsNativeDateTime(entry);
  if (param.DataType() == ftFloat && isNative) return LedraSetFloatParam(param, entry, param.AsFloat());

  const TOPFloatKind kind = LedraFloatKind(entry);
  if (param.DataType() != ftDateTime || kind < fkDateTime) return;
  const double days = param.AsDateTime().Days;
  const bool fits = kind == fkDate ? days == std::trunc(days) : kind == fkTime && days >= 0 && days < 1;
  if (fits || !isNative) LedraSetFloatParam(param, entry, days);
}

// PostgreSQL and Firebird drop the time of a moment that is compared with a date, which changes the meaning
// of "<" and ">=". For these, the next day says the same as the moment. Whole days are adapted already.
void RoundUpToDay(TParam& bound, const TOPFieldMap& entry) {
  if (bound.DataType() != ftDateTime || LedraFloatKind(entry) != fkDate) return;
  LedraSetFloatParam(bound, entry, std::trunc(bound.AsDateTime().Days) + 1);
}

// A backslash in a pattern escapes "%", "_" and itself. One before any other character, or at the end, stands
// for itself, which the engines would each read in their own way, or refuse. Escaping twice changes nothing.
std::string WithLoneBackslashesEscaped(std::string_view pattern) {
  std::string escaped;
  for (size_t i = 0; i < pattern.size(); ++i) {
    escaped += pattern[i];
    if (pattern[i] != '\\') continue;
    const bool escapes = i + 1 < pattern.size() && Contains("%_\\", pattern[i + 1]);
    escaped += escapes ? pattern[++i] : '\\';
  }
  return escaped;
}

// Null without a field map.
const TOPFieldMap* ResolveName(std::string_view name, const TOPFieldMapList* fieldMap) {
  if (fieldMap == nullptr) {
    if (!IsPlainIdentifier(name)) throw ELedra(Format(SErrCriteriaInvalidField, name));
    return nullptr;
  }
  const TOPFieldMap* entry = fieldMap->FindByPropertyName(name);
  if (entry == nullptr) entry = fieldMap->FindByFieldName(name);
  if (entry == nullptr) throw ELedra(Format(SErrCriteriaUnknownField, name));
  return entry;
}

std::string ColumnText(const std::string& name, const TOPFieldMap* entry,
                       const TOPIdentifierFormatter& formatter) {
  const std::string& column = entry != nullptr ? entry->FieldName() : name;
  return formatter ? formatter(column) : column;
}

}  // namespace

bool IsPlainIdentifier(std::string_view name) {
  const std::vector<std::string_view> words = Split(name, '.');
  return !name.empty() && std::all_of(words.begin(), words.end(), IsPlainWord);
}

class TOPCriteria::TRenderer {
 public:
  TRenderer(const TOPCriteria& criteria, const TOPFieldMapList* fieldMap,
            const TOPIdentifierFormatter& formatter, const TOPLikeEscaper& escaper,
            std::string_view likeEscape)
      : FNodes(criteria.FNodes),
        FParams(criteria.FParams),
        FFieldMap(fieldMap),
        FFormatter(formatter),
        FEscaper(escaper),
        FLikeEscape(likeEscape) {}

  std::string Render(size_t root) && {
    FPending.emplace_back(root);
    while (!FPending.empty()) {
      const TPiece piece = FPending.back();
      FPending.pop_back();
      if (const auto* text = std::get_if<std::string_view>(&piece)) {
        FText += *text;
      } else {
        Write(FNodes[std::get<size_t>(piece)]);
      }
    }
    return std::move(FText);
  }

 private:
  using TPiece = std::variant<size_t, std::string_view>;  // A node, or text.

  void Write(const TOPExprNode& node) {
    switch (node.Kind) {
      case nkLogical:
        PushOperand(node.Right, node.LogicalOp);
        FPending.emplace_back(node.LogicalOp == loAnd ? " AND " : " OR ");
        return PushOperand(node.Left, node.LogicalOp);
      case nkNot:
        FText += "NOT ";
        return PushGroup(node.Left);
      case nkGroup:
        return PushGroup(node.Left);
      case nkComparison:
        return WriteComparison(node);
      case nkIsNull:
      case nkIsNotNull:
        FText.append(Column(node)).append(node.Kind == nkIsNull ? " IS NULL" : " IS NOT NULL");
        return;
      case nkIn:
      case nkNotIn:
        return WriteIn(node);
      case nkBetween:
        FText += Column(node);
        WriteParam(" BETWEEN ", node.FirstParam);
        return WriteParam(" AND ", node.FirstParam + 1);
      case nkRaw:
        return WriteRaw(node);
    }
  }

  void PushGroup(size_t node) { FPending.insert(FPending.end(), {")", node, "("}); }

  void PushOperand(size_t node, TOPLogicalOp outer) {
    if (FNodes[node].Kind == nkLogical && FNodes[node].LogicalOp != outer) return PushGroup(node);
    FPending.emplace_back(node);
  }

  void WriteComparison(const TOPExprNode& node) {
    FText += Column(node);
    WriteParam(Operators[node.CompareOp], node.FirstParam);
    if (node.CompareOp == opLike || node.CompareOp == opNotLike) {
      FText += FLikeEscape;
      TParam& pattern = FParams[node.FirstParam];
      if (Contains(pattern.View(), '\\')) pattern.SetAsString(WithLoneBackslashesEscaped(pattern.View()));
    }
    if (node.CompareOp != opContains) return;
    const std::string escaped = FEscaper ? FEscaper(node.Value) : LedraEscapeLikeText(node.Value);
    FParams[node.FirstParam].SetAsString(Concat("%", escaped, "%"));
    FText += " ESCAPE '!'";
  }

  void WriteIn(const TOPExprNode& node) {
    const std::string column = Column(node);
    if (node.ParamCount == 0) {
      FText += node.Kind == nkIn ? "1=0" : "1=1";
      return;
    }
    FText.append(column).append(node.Kind == nkIn ? " IN (" : " NOT IN (");
    for (size_t i = 0; i < node.ParamCount; ++i) WriteParam(i == 0 ? "" : ",", node.FirstParam + i);
    FText += ')';
  }

  void WriteRaw(const TOPExprNode& node) {
    const std::vector<std::string_view> pieces = SplitAtPlaceholders(node.FieldName);
    FText += '(';
    for (size_t i = 0; i < node.ParamCount; ++i) WriteParam(pieces[i], node.FirstParam + i);
    FText.append(pieces.back()).append(")");
  }

  void WriteParam(std::string_view before, size_t index) {
    FText.append(before).append(":").append(FParams[index].Name);
  }

  // Also fits the node's parameters to the column.
  std::string Column(const TOPExprNode& node) {
    const TOPFieldMap* entry = ResolveName(node.FieldName, FFieldMap);
    for (size_t i = 0; entry != nullptr && i < node.ParamCount; ++i) {
      TParam& param = FParams[node.FirstParam + i];
      AdaptMoment(param, *entry);
      if (i == 0 && StartsRange(node)) RoundUpToDay(param, *entry);
    }
    return ColumnText(node.FieldName, entry, FFormatter);
  }

  // Whether the node asks if the column has reached its first parameter.
  static bool StartsRange(const TOPExprNode& node) {
    return node.Kind == nkBetween || node.CompareOp == opLess || node.CompareOp == opGreaterOrEqual;
  }

  const std::vector<TOPExprNode>& FNodes;
  TParams& FParams;
  const TOPFieldMapList* FFieldMap;
  const TOPIdentifierFormatter& FFormatter;
  const TOPLikeEscaper& FEscaper;
  std::string_view FLikeEscape;
  std::vector<TPiece> FPending;  // The next to be written is the last.
  std::string FText;
};

std::string TOPCriteria::ToWhereSQL(const TOPFieldMapList* fieldMap, const TOPIdentifierFormatter& formatter,
                                    const TOPLikeEscaper& escaper, std::string_view likeEscape) const {
  return FRoot ? TRenderer(*this, fieldMap, formatter, escaper, likeEscape).Render(*FRoot) : "";
}

std::string TOPCriteria::ToOrderBySQL(const TOPFieldMapList* fieldMap,
                                      const TOPIdentifierFormatter& formatter) const {
  std::string text;
  for (const TOPOrderByItem& item : FOrder) {
    text += text.empty() ? "ORDER BY " : ", ";
    text += ColumnText(item.FieldName, ResolveName(item.FieldName, fieldMap), formatter);
    if (item.Descending) text += " DESC";
  }
  return text;
}

}  // namespace ledra
