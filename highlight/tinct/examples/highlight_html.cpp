// Prints a source file as highlighted HTML, to be put inside <pre>.
//
//   highlight_html LANGUAGE FILE

#include <iostream>

#include <kiv/core/files.h>
#include <tinct/all.h>
#include <tinct/htmlrender.h>

int main(int argc, char** argv) try {
  if (argc != 3) throw std::invalid_argument("Usage: highlight_html LANGUAGE FILE");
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
