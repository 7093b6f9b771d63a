// Gives one text to each of the analyser's readers: Pascal, baselines and EBNF.

#include <ebnf/lexer.h>
#include <kivsonar/rules/all.h>

// Indexes the input as a Pascal module and runs the rules over it under the same made-up path,
// then loads it as a baseline and splits it into EBNF tokens.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kivsonar;
  const std::string text(data, data + size);

  TKivSonarProjectIndex index;
  TKivSonarSourceFile source;
  source.AnalyzeText("/nowhere/input.pas", text);
  index.AddModule(std::move(source));
  TKivSonarRuleEngine engine;
  engine.ProjectIndex = &index;
  TKivSonarIssueCollector collector;
  engine.Analyze("/nowhere/input.pas", {}, collector);

  std::string error;
  TKivSonarBaseline().LoadFromJSON(text, error);

  // The try encloses the whole loop because the lexer stays where its error is, so asking again
  // would not get past it.
  try {
    for (ebnf::TEBNFLexer lexer(text); lexer.GetNextToken().Type != ebnf::ttEOF;) continue;
  } catch (const ebnf::EEBNFLexer&) {
  }
  return 0;
}
