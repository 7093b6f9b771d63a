#pragma once

#include <tinct/scanner.h>

namespace tinct {

// How a quote is written inside a string.
enum TSqlStringEscapeMode : uint8_t { semBackslash, semDoubled };

// One list of keywords serves all dialects.
class TSqlSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  explicit TSqlSyntaxHighlighter(TSqlStringEscapeMode mode = semDoubled)
      : TByteSyntaxHighlighter("SQL"), EscapeMode(mode) {}

  TSqlStringEscapeMode EscapeMode;

  static std::vector<std::string> GetLanguages() {
    return {"sql", "mysql", "postgresql", "sqlite", "firebird", "oracle", "mssql", "tsql"};
  }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoSQLHighlighting(std::string_view source, TSqlStringEscapeMode mode = semDoubled) {
  return TSqlSyntaxHighlighter(mode).Execute(source);
}

inline const bool SqlHighlighterRegistered = Register<TSqlSyntaxHighlighter>();

}  // namespace tinct
