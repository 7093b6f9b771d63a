// Inline text is first read into a flat list of pieces. Only when a bracket closes, or the text ends, is it
// known which runs of
// "*" and "_" pair up; the pieces up to there then become a tree.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <quill/elements.h>

namespace quill {

// A node, small while it has no attributes or children: a long text of markup has millions.
struct TPiece {
  std::string Text;
  int Line = 0;
  TTextNodeKind Kind = nkText;

  // For a run of delimiters, which is the text.
  bool CanOpen = false;
  bool CanClose = false;

  uint32_t Height = 0;  // How many levels of nodes lie below it.

  std::unique_ptr<TMarkdownTextNode> Node;  // In place of the fields above, a node with more.

  TMarkdownTextNode TakeNode() {
    return Node ? std::move(*Node) : TMarkdownTextNode{.Kind = Kind, .Line = Line, .Text = std::move(Text)};
  }
};

// Pairs the delimiters and returns the nodes, which it moves out of the pieces. `height` becomes that of the
// tallest.
TMarkdownTextNodeList BuildNodes(std::span<TPiece> pieces, size_t& height);

}  // namespace quill
