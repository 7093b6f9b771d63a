// Inline text is first read into a flat list of pieces. Only when a bracket closes, or the text ends, is it
// known which runs of
// "*" and "_" pair up; the pieces up to there then become a tree.

#pragma once

#include <span>
#include <string>

#include <quill/elements.h>

namespace quill {

struct TPiece {
  TMarkdownTextNode Node;
  size_t Height = 0;  // How many levels of nodes lie below it.

  // For a run of delimiters, which is the node's text.
  bool CanOpen = false;
  bool CanClose = false;
};

// Pairs the delimiters and returns the nodes, which it moves out of the pieces. `height` becomes that of the
// tallest.
TMarkdownTextNodeList BuildNodes(std::span<TPiece> pieces, size_t& height);

}  // namespace quill
