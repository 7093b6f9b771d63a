// Prints a source file as highlighted HTML, to be put inside <pre>.
//
//   highlight_html LANGUAGE FILE
//   highlight_html --help         Lists the languages.

#include <iostream>

#include <kiv/core/files.h>
#include <kiv/core/text.h>
#include <tinct/all.h>
#include <tinct/htmlrender.h>

constexpr std::string_view Usage = "Usage: highlight_html LANGUAGE FILE";

// The usual names of the languages that <tinct/all.h> registers.
constexpr std::string_view Languages[] = {
    "ada",   "asm",        "bash",       "basic",   "batch",    "csharp",   "css",    "d",
    "diff",  "dockerfile", "form",       "fortran", "go",       "html",     "ini",    "java",
    "js",    "json",       "kotlin",     "lua",     "makefile", "markdown", "oberon", "pascal",
    "perl",  "php",        "powershell", "python",  "rst",      "ruby",     "rust",   "sql",
    "tolve", "toml",       "typescript", "xml",     "yaml",     "zig"};

void PrintLanguages() {
  std::cout << "Languages, each with the names it answers to:\n";
  for (const std::string_view name : Languages) {
    if (const auto* language = tinct::TSyntaxHighlighterRegistry::Instance().FindSyntaxHighlighterClass(name))
      std::cout << "  " << kiv::Join(language->Languages, " ") << '\n';
  }
}

int main(int argc, char** argv) try {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::cout << Usage << "\n\n";
    PrintLanguages();
    return 0;
  }
  if (argc != 3) throw std::invalid_argument(std::string(Usage));
  const auto* language =
      tinct::TSyntaxHighlighterRegistry::Instance().FindSyntaxHighlighterClass(kiv::LowerCase(argv[1]));
  if (language == nullptr) throw std::invalid_argument(kiv::Concat("There is no highlighter for ", argv[1]));

  tinct::THtmlSyntaxRenderer renderer;
  renderer.Options = {tinct::hroNoDefaultSpan};

  // Execute can also return all tokens at once; in batches, a large file takes little memory.
  tinct::TSyntaxTokenArray batch;
  language->Create()->Execute(kiv::ReadFile(argv[2]), [&](tinct::TSyntaxToken token) {
    batch.push_back(std::move(token));
    if (batch.size() < 2000) return;
    std::cout << renderer.RenderTokensToString(batch);
    batch.clear();
  });
  if (!(std::cout << renderer.RenderTokensToString(batch) << std::flush))
    throw std::runtime_error("Cannot write the output");
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
