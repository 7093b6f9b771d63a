// Reading one Pascal file into tokens and a syntax tree.

#pragma once

#include <memory>
#include <optional>
#include <span>

#include <kivsonar/syntax.h>
#include <kivsonar/token.h>
#include <kivsonar/types.h>

namespace kivsonar {

// How source text is read. TKivSonarAnalysisConfig describes the members of the same names.
struct TSourceOptions {
  std::string UnitExtensions;
  TKivSonarStringArray Defines;
  TKivSonarStringArray UnitDirs;
  TKivSonarStringArray IncludeDirs;
  bool UseRtlSource = false;  // Every module uses the unit System, if that is found.
  int32_t PointerSize = 0;    // SizeOf(Pointer) in {$IF}; 0 means 8.
  int32_t MaxSourceBytes = 0;

  bool operator==(const TSourceOptions&) const = default;
};

class TKivSonarSourceFile {
 public:
  // These replace what the object holds. Whatever is wrong with the file becomes the diagnostic.
  void Analyze(std::string_view file, const TSourceOptions& options = {});
  void AnalyzeText(std::string_view file, std::string text, const TSourceOptions& options = {});

  const std::string& File() const { return FFile; }

  // The file's own tokens, comments and directives included, as far as they could be read. Text that is
  // included, left out by a conditional or written in assembler has none.
  std::span<const TKivSonarToken> Tokens() const { return FTokens; }

  // The root of the tree, or null if there is a diagnostic.
  TNode* Module() const { return FModule ? FModule->Root : nullptr; }

  const std::optional<TKivSonarDiagnostic>& Diagnostic() const { return FDiagnostic; }

 private:
  std::string FFile;
  std::unique_ptr<TModule> FModule;
  std::vector<TKivSonarToken> FTokens;
  std::optional<TKivSonarDiagnostic> FDiagnostic;
};

}  // namespace kivsonar
