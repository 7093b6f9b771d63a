// Prints a Markdown file as HTML, with every extension and highlighted code; with --plain, as bare
// CommonMark.
//
//   markdown_html FILE [--plain]

#include <cstdlib>
#include <iostream>

#include <kiv/core/files.h>
#include <quill/emoji.h>
#include <quill/htmlrender.h>
#include <quill/transforms.h>     // The extensions.
#include <tinct/all.h>            // Every language; or one, such as <tinct/rust.h>.
#include <tinct/mdhighlighter.h>  // Highlights the fences.

constexpr std::string_view Usage = "Usage: markdown_html FILE [--plain]";

int main(int argc, char** argv) try {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::cout << Usage
              << "\n\nPrints the file as HTML, with every extension and highlighted code; with --plain,\n"
              << "as bare CommonMark.\n";
    return 0;
  }
  const bool plain = argc == 3 && std::string_view(argv[2]) == "--plain";
  if (argc != 2 && !plain) throw std::invalid_argument(std::string(Usage));
  if (plain) quill::TQuillCodeHighlighter::SetDefaultHighlighter(nullptr);
  quill::TEmojiRegistry::RegisterDefaults();

  quill::TQuillParser parser(plain ? quill::TMarkdownOptions() : quill::AllMarkdownOptions);
  parser.OnMessage = [&](quill::TMessageSeverity, int line, const std::string& message) {
    std::cerr << argv[1] << ':' << line << ": " << message << '\n';
  };
  const auto document = parser.Parse(kiv::ReadFile(argv[1]));
  if (!(std::cout << quill::RenderHtml(*document) << std::flush))
    throw std::runtime_error("Cannot write the output");
  // The system takes the memory back as the process ends, at once, where freeing the document node by node
  // would take a fifth of the run.
  std::quick_exit(0);
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
