/*
 * Turns a file or a text into tokens and a tree, and an ESourceError on the way into the
 * diagnostic of the file.
 */
#include <kivsonar/sourcefile.h>

#include "syntax/parser.h"
#include "syntax/preprocessor.h"
#include "syntax/sourceerror.h"

namespace kivsonar {

void TKivSonarSourceFile::Analyze(std::string_view file, const TSourceOptions& options) {
  try {
    AnalyzeText(file, ReadSource(file, SourceByteLimit(options)), options);
  } catch (const ESourceError& error) {
    *this = {};
    FFile = file;
    FDiagnostic = error.ToDiagnostic(FFile);
  }
}

void TKivSonarSourceFile::AnalyzeText(std::string_view file, std::string text,
                                      const TSourceOptions& options) {
  *this = {};
  FFile = file;
  FModule = std::make_unique<TModule>();
  try {
    TPreprocessor preprocessor(options, *FModule, FTokens);
    const TTokenStream stream = preprocessor.Run(FFile, FModule->Keep(std::move(text)));
    FModule->Root = &TParser(stream, *FModule).ParseModule();
  } catch (const ESourceError& error) {
    // Tokens and module stay as far as they got, so rules that need only the tokens can still run.
    FDiagnostic = error.ToDiagnostic(FFile);
  }
}

}  // namespace kivsonar
