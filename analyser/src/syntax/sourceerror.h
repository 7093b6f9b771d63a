#pragma once

#include <kiv/core/format.h>
#include <kivsonar/limits.h>
#include <kivsonar/types.h>

namespace kivsonar {

// A fault in the analysed text, on its way to becoming a diagnostic. what() holds no position.
class ESourceError : public EKivSonar {
 public:
  ESourceError(TKivSonarDiagnosticKind kind, const std::string& message, int32_t line = 0, int32_t column = 0)
      : EKivSonar(message), Kind(kind), Line(line), Column(column) {}

  // Where it is, in words that StripPositionPhrase cuts off.
  std::string PositionIn(std::string_view file) const {
    return Line > 0 ? kiv::Format(" in file %s at line %d", file, Line) : std::string();
  }

  TKivSonarDiagnostic ToDiagnostic(const std::string& file) const {
    return {file, Line, Column, Kind, what() + (Origin.empty() ? PositionIn(file) : Origin)};
  }

  TKivSonarDiagnosticKind Kind;
  int32_t Line;
  int32_t Column;
  std::string Origin;  // The position in an included file, where Line is that of the directive.
};

// Counts one level of recursion for as long as it lives.
class TNesting {
 public:
  TNesting(int& depth, int32_t line, int32_t column) : FDepth(depth) {
    if (depth >= MaxNesting) throw ESourceError(dkParse, "The code is nested too deeply", line, column);
    ++FDepth;
  }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;
  ~TNesting() { --FDepth; }

 private:
  int& FDepth;
};

}  // namespace kivsonar
