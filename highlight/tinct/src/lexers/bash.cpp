// Shell scripts, as POSIX sh and bash read them.
//
// Quoting nests as in the shell: inside "...", a command substitution $(...) or `...` and a parameter
// expansion ${...} hold quotes of their own, so that in "$(echo "it's")" the inner quotes close nothing
// outside. The whole of such a string is one token, and so is ${a:-${b}}. A backslash outside quotes takes
// the next byte with it. A here-document, from the line after its "<<" through the line that ends it, is one
// string; "<<" inside an arithmetic expression (( )) shifts instead.

#include <tinct/bash.h>

#include <string>
#include <vector>

#include "lexers/common.h"

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "case do done elif else esac fi for function if in select then until while break continue return exit "
    "declare local readonly export alias unalias type which command builtin enable help let eval exec "
    "source trap umask ulimit set shift";

const TSyntaxWordTable& Words() {
  static const TSyntaxWordTable Table = TSyntaxWordTable().AddWords(Keywords, shkKeyword);
  return Table;
}

// The contexts that nest: a double-quoted string, a parameter expansion, a command substitution or an
// arithmetic expansion (or parentheses inside either) and a backquoted command. Each but the arithmetic is
// named by the byte that closes it.
constexpr char DoubleQuoted = '"';
constexpr char Parameter = '}';
constexpr char Substitution = ')';
constexpr char Arithmetic = '(';
constexpr char Backquoted = '`';

constexpr char ClosingByte(char context) { return context == Arithmetic ? ')' : context; }

// Where a "#" starts a comment inside a command substitution.
constexpr TByteSet CommentMayFollow = WhiteSpace | ";&|(";

// $'...', in which a backslash escapes.
bool SkipAnsiString(TByteScanner& in) {
  if (!in.At("$'")) return false;
  in.Quoted("$'", "'", '\\', true);
  return true;
}

// The word from `at` on, after blanks, that ends a here-document, without its quotes; empty if there is none.
std::string HereDocumentDelimiter(std::string_view source, size_t at) {
  static constexpr TByteSet Ends = WhiteSpace | ";&|<>()";
  std::string delimiter;
  at = std::min(source.find_first_not_of(" \t", at), source.size());
  for (char quote = '\0'; at < source.size() && (quote != '\0' || !Ends.Contains(source[at])); ++at) {
    const char c = source[at];
    if (quote == '\0' && (c == '\'' || c == '"')) {
      quote = c;
    } else if (c == quote) {
      quote = '\0';
    } else if (c == '\\' && quote == '\0') {
      if (++at < source.size()) delimiter += source[at];
    } else {
      delimiter += c;
    }
  }
  return delimiter;
}

struct THereDocument {
  std::string Delimiter;
  bool StripsTabs = false;  // "<<-" lets tabs stand before each line, and before the delimiter.
};

// After "<<": notes the here-document that the word after it begins, if there is one.
void NoteHereDocument(const TByteScanner& in, std::vector<THereDocument>& documents) {
  const bool stripsTabs = in.At("-");
  if (std::string delimiter = HereDocumentDelimiter(in.Source, in.Cursor + (stripsTabs ? 1 : 0));
      !delimiter.empty())
    documents.push_back({std::move(delimiter), stripsTabs});
}

// Through the line that ends the document, but for its line break, or to the end.
void SkipHereDocument(TByteScanner& in, const THereDocument& document) {
  while (!in.AtEnd()) {
    std::string_view line = in.Rest().substr(0, in.CountUntil(LineBreaks));
    in.Advance(line.size());
    if (document.StripsTabs) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
    if (line == document.Delimiter) return;
    in.SkipLineBreak();
  }
}

// Passes a quoted or substituted text whose opening the cursor has just passed, with all that nests in it,
// through its end or to the end of the source. The contexts nest as deep as the text does, on the heap.
class TNestedText {
 public:
  explicit TNestedText(char context) : FContexts(1, context), FStrings(context == DoubleQuoted ? 1 : 0) {}

  void Skip(TByteScanner& in) {
    while (!FContexts.empty() && !in.AtEnd()) {
      const char context = FContexts.back();
      if (in.At("\\")) {
        in.Advance(in.At("\r\n", 1) ? 3 : 2);
      } else if (!FHereDocuments.empty() && in.Skip("\n")) {
        SkipHereDocuments(in);
      } else if (in.Ch() == ClosingByte(context)) {
        in.Advance();
        Close();
      } else if (context == Backquoted || !Open(in, context)) {
        in.Advance();
      }
    }
  }

 private:
  // Passes what opens a context, or a string or comment that holds none, if one starts here.
  bool Open(TByteScanner& in, char context) {
    // "$((" needs both of "))" to close it.
    if (in.Skip("$((")) return Push(Arithmetic) && Push(Arithmetic);
    if (in.Skip("$(")) return Push(Substitution);
    if (in.Skip("${")) return Push(Parameter);
    if (in.Skip("`")) return Push(Backquoted);
    if (context == DoubleQuoted) return false;
    if (in.Skip("\"")) return Push(DoubleQuoted);
    const bool code = context == Substitution || context == Arithmetic;
    // Within double quotes, an apostrophe in a parameter expansion is text.
    if ((code || FStrings == 0) && (SkipAnsiString(in) || SkipBlock(in, "'", "'"))) return true;
    if (!code) return false;
    if (in.Skip("(")) return Push(context);
    if (context == Arithmetic) return false;
    if (in.Skip("<<")) {
      if (!in.At("<")) NoteHereDocument(in, FHereDocuments);
      return true;
    }
    return in.In(CommentMayFollow, -1) && SkipLineComment(in, "#");
  }

  // After the line break that ends the line which began them.
  void SkipHereDocuments(TByteScanner& in) {
    for (size_t index = 0; index < FHereDocuments.size(); ++index) {
      if (index > 0) in.SkipLineBreak();
      SkipHereDocument(in, FHereDocuments[index]);
    }
    FHereDocuments.clear();
  }

  bool Push(char context) {
    FContexts.push_back(context);
    FStrings += context == DoubleQuoted ? 1 : 0;
    return true;
  }

  void Close() {
    FStrings -= FContexts.back() == DoubleQuoted ? 1 : 0;
    FContexts.pop_back();
  }

  std::string FContexts;                      // The innermost last.
  int FStrings;                               // How many of them are double-quoted.
  std::vector<THereDocument> FHereDocuments;  // Begun on the current line.
};

bool SkipNestedAfter(TByteScanner& in, std::string_view open, char context) {
  if (!in.Skip(open)) return false;
  TNestedText(context).Skip(in);
  return true;
}

bool SkipVariable(TByteScanner& in) {
  if (SkipNestedAfter(in, "${", Parameter)) return true;
  if (!in.Skip("$")) return false;
  if (!in.SkipAnyOf("!#$*-0123456789?@")) in.SkipWhile(WordBytes);
  return true;
}

class TBashLexer {
 public:
  TSyntaxHighlightKind operator()(TByteScanner& in) {
    if (!FHereDocuments.empty() && in.In(WhiteSpace)) return LineEnd(in);
    if (SkipBlock(in, "'", "'") || SkipAnsiString(in) || SkipNestedAfter(in, "\"", DoubleQuoted) ||
        SkipNestedAfter(in, "$\"", DoubleQuoted))
      return shkString;
    if (in.White() || SkipVariable(in)) return shkDefault;
    if (SkipWord(in, WordStarts, WordBytes)) return Words().Lookup(in.Passed());
    if (SkipLineComment(in, "#")) return shkComment;
    if (SkipNestedAfter(in, "`", Backquoted)) return shkCommand;
    if (in.At("(") || in.At(")")) return Parenthesis(in);
    if (in.SkipAnyOf(BracketsAndSeparators)) return shkSymbol;
    if (in.Skip("<<")) {
      if (FArithmetic == 0 && !in.At("<")) NoteHereDocument(in, FHereDocuments);
      return shkOperator;
    }
    if (in.SkipOneOf({"!=", "&&", "<=", "==", ">=", ">>", "||"}) || in.SkipAnyOf("!%&*+-/<=>^|"))
      return shkOperator;
    if (in.At("\\")) {
      in.Advance(in.At("\r\n", 1) ? 3 : 2);
      return shkInvalid;
    }
    if (!in.In(Digits)) return OneByte(in, shkInvalid);
    SkipMantissa(in);
    return shkNumber;
  }

 private:
  // "((" opens an arithmetic expression, which the matching ")" closes.
  TSyntaxHighlightKind Parenthesis(TByteScanner& in) {
    if (in.At("(")) {
      if (FArithmetic > 0 || in.At("((")) ++FArithmetic;
    } else if (FArithmetic > 0) {
      --FArithmetic;
    }
    in.Advance();
    return shkSymbol;
  }

  // White space up to the end of the line, after which the here-documents that it began follow.
  TSyntaxHighlightKind LineEnd(TByteScanner& in) {
    in.SkipWhile(Blanks | "\r");
    if (!in.Skip("\n")) return shkDefault;
    in.Emit(shkDefault);
    for (size_t index = 0; index < FHereDocuments.size(); ++index) {
      if (index > 0) {
        in.SkipLineBreak();
        in.Emit(shkDefault);
      }
      SkipHereDocument(in, FHereDocuments[index]);
      in.Emit(shkString);
    }
    FHereDocuments.clear();
    return shkString;
  }

  std::vector<THereDocument> FHereDocuments;  // Begun on the current line.
  size_t FArithmetic = 0;                     // How deep in the parentheses of one.
};

}  // namespace

void TBashSyntaxHighlighter::DoExecute(std::string_view source) { Start(source).Run(TBashLexer()); }

}  // namespace tinct
