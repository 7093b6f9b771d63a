// What a line must look like to start or end each kind of block. All take it without its indentation.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quill/elements.h>

namespace quill {

bool IsThematicBreak(std::string_view text);

// The level of a heading, or 0.
int AtxHeadingLevel(std::string_view text);
int SetextHeadingLevel(std::string_view text);

// Without the "#" at both ends.
std::string_view AtxHeadingText(std::string_view text);

// The backquotes or tildes that open a block of code; empty if there are none.
std::string_view OpeningFence(std::string_view text);
bool ClosesFence(std::string_view text, std::string_view fence);

struct TListMarker {
  size_t Length = 1;
  char Sign = '-';
  int Number = 1;
};
std::optional<TListMarker> ParseListMarker(std::string_view text);

// What ends a block of HTML.
enum THtmlEnd : uint8_t { heRawTextTag, heComment, heInstruction, heDeclaration, heCData, heEmptyLine };
std::optional<THtmlEnd> StartsHtmlBlock(std::string_view text, bool inParagraph);
bool EndsHtmlBlock(std::string_view text, THtmlEnd end);

// The cells of a table's row, and the alignments in the row below its header; none if it is no such row.
std::vector<std::string> SplitTableRow(std::string_view text);
std::vector<TCellAlign> ParseDelimiterRow(std::string_view text);

// "::name text"; empty if it is no directive.
std::string_view DirectiveName(std::string_view text);

}  // namespace quill
