// Reads CommonMark 0.31.2, with pipe tables and further extensions. No text is an error.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/format.h>
#include <kiv/core/set.h>
#include <quill/elements.h>

namespace quill {

// Those with a star need <quill/transforms.h> to be included, and emoji need <quill/emoji.h>.
enum TMarkdownOption : uint8_t {
  moTables,
  moMarkers,         // * <!-- name[argument]: value -->
  moAttributes,      //   {#id .class key=value} after a heading, a fence or a caption, and [text]{...}
  moHeadingIDs,      // *
  moEmoji,           //   :smile:
  moAlerts,          // * > [!NOTE]
  moFootnotes,       // * [^name] and [^name]: text
  moCaptions,        // * "Table: text" next to a table, and an image alone in its paragraph
  moDirectives,      //   ::name text
  moTaskLists = 10,  // * - [x] done
};
using TMarkdownOptions = kiv::TSet<TMarkdownOption>;

inline constexpr TMarkdownOptions AllMarkdownOptions = {moTables,     moMarkers,  moAttributes, moHeadingIDs,
                                                        moEmoji,      moAlerts,   moFootnotes,  moCaptions,
                                                        moDirectives, moTaskLists};

enum TMessageSeverity : uint8_t { msWarning, msError };

inline constexpr const char* SErrUndefinedFootnote = "The footnote \"%s\" is not defined";
inline constexpr const char* SWarnUnusedFootnote = "The footnote \"%s\" is never referred to";
inline constexpr const char* SWarnAutoIDClash = "The id \"%s\" is taken, so the heading gets \"%s\"";
inline constexpr const char* SWarnDuplicateID = "The id \"%s\" is used more than once";

struct TLinkDefinition {
  std::string Destination;
  std::string Title;
};

// The link definitions of a document, by their normalised labels; the first for a label counts. Lookups
// index what was added since the last one, so that a table is not for threads to share.
class TLinkDefinitions {
 public:
  void Add(std::string_view label, const TLinkDefinition& link);
  // The destination and title that stand under the label, valid until the next Add or Clear; false, and they
  // stay as they are, if the label has no definition.
  bool TryFind(std::string_view label, std::string_view& destination, std::string_view& title) const;
  bool Empty() const { return FEntries.empty(); }
  void Clear();

 private:
  // Its label, destination and title, one after the other in FText.
  struct TEntry {
    size_t Start = 0;
    uint32_t LabelLength = 0;
    uint32_t DestinationLength = 0;
    uint32_t TitleLength = 0;
  };

  std::string_view LabelOf(const TEntry& entry) const {
    return {FText.data() + entry.Start, entry.LabelLength};
  }
  void Index() const;
  // The slot that holds the label, or the free one where it would go.
  size_t SlotOf(std::string_view label, uint64_t hash) const;

  std::string FText;
  std::vector<TEntry> FEntries;
  // 0 for a free slot; else the upper half of the label's hash, and the entry's index plus 1.
  mutable std::vector<uint64_t> FSlots;
  mutable size_t FIndexed = 0;  // Entries; those after them are not in the slots yet.
};

// For one thread at a time.
class TQuillParser {
 public:
  explicit TQuillParser(TMarkdownOptions options = {}) : Options(options) {}

  TMarkdownOptions Options;
  std::function<void(TMessageSeverity severity, int line, const std::string& message)> OnMessage;

  // Reads UTF-8 text, and runs the registered transforms over the result.
  std::unique_ptr<TMarkdownDocument> Parse(std::string_view source);

  // Reads the text of a paragraph, with the link definitions of the last document. It registers no anchors.
  TMarkdownTextNodeList ParseInlineText(std::string_view text, int line) const;

  // For transforms: makes an id known to the document that is being read, or warns that it already is.
  void RegisterAnchor(std::string_view id, TMarkdownBlock& block, int line);

  void DoMessageFmt(TMessageSeverity severity, int line, std::string_view pattern,
                    const auto&... arguments) const {
    if (OnMessage) OnMessage(severity, line, kiv::Format(pattern, arguments...));
  }

 private:
  void ParseInlines(TMarkdownBlock& block);

  TLinkDefinitions FLinks;
  mutable size_t FLinkBudget = 0;  // How many more bytes references may copy out of them.
  TMarkdownDocument* FDocument = nullptr;
};

// A pass over each document that has been read. It looks at the parser's options to see whether it is wanted.
class TMarkdownTransform {
 public:
  using TFactory = std::unique_ptr<TMarkdownTransform> (*)(TQuillParser& parser);

  explicit TMarkdownTransform(TQuillParser& parser) : FParser(parser) {}
  virtual ~TMarkdownTransform() = default;

  virtual void Apply(TMarkdownDocument& document) = 0;

  // Transforms run in the order of their registration, which belongs to start-up. One that has the name of an
  // earlier one takes its place.
  template <class T>
  static void Register(std::string_view name) {
    Register(name, [](TQuillParser& parser) -> std::unique_ptr<TMarkdownTransform> {
      return std::make_unique<T>(parser);
    });
  }
  static void Register(std::string_view name, TFactory factory);

 protected:
  TQuillParser& FParser;
};

}  // namespace quill
