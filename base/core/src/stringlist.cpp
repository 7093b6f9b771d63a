#include <kiv/core/stringlist.h>

#include <algorithm>
#include <utility>

#include <kiv/core/files.h>
#include <kiv/core/stringmap.h>
#include <kiv/core/text.h>
#include <kiv/core/unicode.h>

#include "indexcheck.h"

namespace kiv {

const std::string& TStrings::operator[](size_t index) const {
  CheckIndex(index, FLines.size());
  return FLines[index];
}

size_t TStrings::Add(std::string_view line) {
  FLines.emplace_back(line);
  return FLines.size() - 1;
}

void TStrings::Delete(size_t index) {
  CheckIndex(index, FLines.size());
  FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(index));
}

void TStrings::Replace(size_t index, std::string line) { FLines[index] = std::move(line); }

std::optional<size_t> TStrings::IndexOf(std::string_view line) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (SameText(FLines[i], line)) return i;
  }
  return std::nullopt;
}

std::string TStrings::Text() const {
  std::string text;
  for (const std::string& line : FLines) text.append(line).push_back('\n');
  return text;
}

void TStrings::SetText(std::string_view text) {
  const std::vector<std::string> old = std::exchange(FLines, {});  // `text` may be one of them.
  for (const std::string_view line : SplitLines(text)) Add(line);
}

void TStrings::LoadFromFile(std::string_view path) { SetText(WithoutUtf8Bom(ReadFile(path))); }

void TStrings::SaveToFile(std::string_view path) const { WriteFile(path, Text()); }

std::string_view TStrings::NameAt(size_t index) const {
  const std::string_view line = (*this)[index];
  const size_t equals = line.find('=');
  return equals == line.npos ? std::string_view() : line.substr(0, equals);
}

std::string_view TStrings::ValueAt(size_t index) const {
  const std::string_view line = (*this)[index];
  const size_t equals = line.find('=');
  return equals == line.npos ? std::string_view() : line.substr(equals + 1);
}

std::optional<size_t> TStrings::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (FLines[i].find('=') == name.size() && StartsWithText(FLines[i], name)) return i;
  }
  return std::nullopt;
}

std::string TStrings::Value(std::string_view name) const {
  const std::optional<size_t> index = IndexOfName(name);
  return index ? std::string(ValueAt(*index)) : std::string();
}

void TStrings::SetValue(std::string_view name, std::string_view value) {
  std::string line = Concat(name, "=", value);
  if (const std::optional<size_t> index = IndexOfName(name)) {
    Replace(*index, std::move(line));
  } else {
    Add(line);
  }
}

void TStrings::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TStrings*>(&source);
  if (other == nullptr) return TPersistent::Assign(source);
  if (other == this) return;
  Clear();
  for (const std::string& line : *other) Add(line);
}

TStringList::TStringList(std::initializer_list<std::string_view> lines) {
  FLines.assign(lines.begin(), lines.end());
}

void TStringList::SetSorted(bool sorted) {
  FSorted = sorted;
  if (!sorted) return;
  std::ranges::stable_sort(FLines, TTextLess());
  FLines.erase(std::unique(FLines.begin(), FLines.end(), TTextEqual()), FLines.end());
}

size_t TStringList::Add(std::string_view line) {
  if (!FSorted) return TStrings::Add(line);
  auto place = std::ranges::lower_bound(FLines, line, TTextLess());
  if (place == FLines.end() || !SameText(*place, line)) place = FLines.insert(place, std::string(line));
  return place - FLines.begin();
}

std::optional<size_t> TStringList::IndexOf(std::string_view line) const {
  if (!FSorted) return TStrings::IndexOf(line);
  const auto place = std::ranges::lower_bound(FLines, line, TTextLess());
  if (place == FLines.end() || !SameText(*place, line)) return std::nullopt;
  return place - FLines.begin();
}

void TStringList::Replace(size_t index, std::string line) {
  if (!FSorted) return TStrings::Replace(index, std::move(line));
  Delete(index);
  Add(line);
}

}  // namespace kiv
