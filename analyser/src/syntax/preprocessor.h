#pragma once

#include <deque>
#include <span>
#include <vector>

#include <kivsonar/sourcefile.h>

#include "syntax/condition.h"

namespace kivsonar {

// What the parser reads: no trivia, included text in its place, and a token of kind tkNone at the end. It
// lives no longer than the preprocessor that made it.
class TTokenStream {
 public:
  size_t Size() const { return FOrder.size(); }
  const TKivSonarToken* operator[](size_t i) const {
    const uint32_t at = FOrder[i];
    return at < FMain.size() ? &FMain[at] : FOthers[at - FMain.size()];
  }

 private:
  friend class TPreprocessor;

  std::span<const TKivSonarToken> FMain;
  std::vector<const TKivSonarToken*> FOthers;  // Those of included text, and the end.
  std::vector<uint32_t> FOrder;                // Positions in FMain, or beyond it in FOthers.
};

size_t SourceByteLimit(const TSourceOptions& options);

// Raises ESourceError if the file cannot be read or is too long.
std::string ReadSource(std::string_view path, size_t limit);

// Scans a file, obeying conditionals, defines and includes.
class TPreprocessor {
 public:
  // `module` keeps the included texts, and `tokens` receives those of the main file.
  TPreprocessor(const TSourceOptions& options, TModule& module, std::vector<TKivSonarToken>& tokens);

  // The stream lives no longer than the preprocessor. Raises ESourceError.
  TTokenStream Run(const std::string& file, std::string_view text);

 private:
  struct TConditional {
    bool Active;
    bool Settled;  // No later branch can become active.
    TKivSonarToken Start;
  };

  struct TIncludedToken {
    size_t After;  // How many of the main file's tokens precede it.
    TKivSonarToken Token;
  };

  bool Active() const { return FConditionals.empty() || FConditionals.back().Active; }
  void ScanText(const std::string& file, std::string_view text);
  void Emit(TKivSonarToken token);
  TTokenStream BuildStream() const;

  void Obey(const TKivSonarToken& directive, const std::string& file);
  bool ObeyConditional(std::string_view name, std::string_view rest, const TKivSonarToken& directive);
  bool Holds(std::string_view name, std::string_view rest) const;
  void Define(std::string_view definition);
  void Include(std::string_view name, const std::string& from);
  std::string FindInclude(std::string_view name, const std::string& from) const;
  void CheckNotReading(const std::string& path) const;

  const TSourceOptions& FOptions;
  TModule& FModule;
  std::vector<TKivSonarToken>& FTokens;
  std::deque<TIncludedToken> FIncluded;
  TDefines FDefines;
  std::vector<TConditional> FConditionals;
  TKivSonarToken FEnd;
  TTokenKind FPrevious = tkNone;
  bool FFinished = false;  // After "end." anything may follow.
  size_t FBytesLeft;
  std::vector<std::string> FReading;  // The main file, and the includes within each other that are read.
  int FIncludeDepth = 0;
  int FIncludeCount = 0;
};

}  // namespace kivsonar
