/*
 * Colors a diff line by line: a whole line, with its line break, is one token whose kind depends
 * on how the line starts.
 */
#include <tinct/diff.h>

namespace tinct {
namespace {

// The first that a line starts with counts.
constexpr std::pair<std::string_view, TSyntaxHighlightKind> LineStarts[] = {
    {"+++", shkDirective},    {"---", shkDirective}, {"***", shkDirective}, {"diff ", shkDirective},
    {"index ", shkDirective}, {"@@", shkSection},    {"+", shkString},      {"-", shkRemoved},
    {"!", shkChanged},        {"\\", shkComment}};

TSyntaxHighlightKind Scan(TByteScanner& in) {
  in.LineEnd();
  in.SkipLineBreak();
  // Longer markers must stand before their own beginnings: with "+" first, "+++" would never
  // match.
  for (const auto& [start, kind] : LineStarts) {
    if (in.Passed().starts_with(start)) return kind;
  }
  return shkDefault;
}

}  // namespace

void TDiffSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(Scan); }

}  // namespace tinct
