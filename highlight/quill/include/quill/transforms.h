// The passes that turn plain CommonMark blocks into those of the extensions. Including this header registers
// them, in the order below; each acts only if its option is set. What does not qualify stays as it is.

#pragma once

#include <quill/parser.h>

namespace quill {

// A paragraph that is no heading and has its one text block.
bool IsPlainParagraph(const TMarkdownBlock& block);

// A heading of either form.
bool IsHeadingBlock(const TMarkdownBlock& block);

// A list item that starts with "[ ] " or "[x] " becomes a task.
struct TTaskListTransform : TMarkdownTransform {
  using TMarkdownTransform::TMarkdownTransform;
  void Apply(TMarkdownDocument& document) override;
};

// A quote whose first line is "[!NOTE]", or another of ALERTTYPENAMES, becomes an alert.
struct TAlertTransform : TMarkdownTransform {
  using TMarkdownTransform::TMarkdownTransform;
  void Apply(TMarkdownDocument& document) override;
};

// A paragraph that starts with "Table:" becomes the caption of the table below it or, failing that, above it,
// if at most one empty line lies between. A paragraph that holds only an image becomes a figure.
struct TCaptionTransform : TMarkdownTransform {
  using TMarkdownTransform::TMarkdownTransform;
  void Apply(TMarkdownDocument& document) override;
};

// Numbers the footnotes in the order of first reference. A reference to none becomes text, with an error
// message; a footnote without a reference gets a warning.
struct TFootnoteTransform : TMarkdownTransform {
  using TMarkdownTransform::TMarkdownTransform;
  void Apply(TMarkdownDocument& document) override;
};

// Gives each heading without an id one from its text: "intro", then "intro-1" and so on.
struct THeadingIDTransform : TMarkdownTransform {
  using TMarkdownTransform::TMarkdownTransform;
  void Apply(TMarkdownDocument& document) override;
};

// Fills the document's list of markers.
struct TMarkerTransform : TMarkdownTransform {
  using TMarkdownTransform::TMarkdownTransform;
  void Apply(TMarkdownDocument& document) override;
};

bool RegisterMarkdownTransforms();
inline const bool MarkdownTransformsRegistered = RegisterMarkdownTransforms();

}  // namespace quill
