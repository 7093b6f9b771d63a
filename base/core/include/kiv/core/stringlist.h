// A list of lines that is also one text and a table of "name=value" pairs. Where only the first is needed,
// use std::vector<std::string>.

#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/object.h>

namespace kiv {

// What every string list can do. Searches ignore ASCII case. An index that is out of range raises
// ERangeError.
class TStrings : public TPersistent {
 public:
  size_t Count() const { return FLines.size(); }
  bool IsEmpty() const { return FLines.empty(); }
  const std::vector<std::string>& Lines() const { return FLines; }
  const std::string& operator[](size_t index) const;
  auto begin() const { return FLines.begin(); }
  auto end() const { return FLines.end(); }

  // Adds a line and returns its index.
  virtual size_t Add(std::string_view line);
  void Delete(size_t index);
  void Clear() { FLines.clear(); }

  virtual std::optional<size_t> IndexOf(std::string_view line) const;
  bool Contains(std::string_view line) const { return IndexOf(line).has_value(); }

  // The lines with a line feed after each. SetText also takes CR LF and CR.
  std::string Text() const;
  void SetText(std::string_view text);

  // The text of a file, whose byte-order mark is dropped. See ReadFile and WriteFile.
  void LoadFromFile(std::string_view path);
  void SaveToFile(std::string_view path) const;

  // What stands before and after the first "=" of a line. Both are empty if it has none.
  std::string_view NameAt(size_t index) const;
  std::string_view ValueAt(size_t index) const;

  // These go by the first line with that name. Value is empty if there is none; SetValue then adds one.
  std::optional<size_t> IndexOfName(std::string_view name) const;
  std::string Value(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);

  // Takes the lines of another string list.
  void Assign(const TPersistent& source) override;

  bool operator==(const TStrings& other) const { return FLines == other.FLines; }

 protected:
  TStrings() = default;

  // Puts `line` in the place of the one at `index`.
  virtual void Replace(size_t index, std::string line);

  std::vector<std::string> FLines;
};

// A string list that keeps its lines in the order given or, once sorted, as a set.
class TStringList : public TStrings {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string_view> lines);

  // A sorted list stays in order, ignoring case, and holds no line twice: Add returns the index of the one it
  // has.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);

  size_t Add(std::string_view line) override;
  std::optional<size_t> IndexOf(std::string_view line) const override;

 protected:
  void Replace(size_t index, std::string line) override;

 private:
  bool FSorted = false;
};

}  // namespace kiv
