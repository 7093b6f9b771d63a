// Most of tolve's keywords are ordinary names elsewhere: "fn" declares only at the start of a statement
// outside all blocks, "let" only inside a routine. One pass over the tokens follows the open blocks, the
// declaration in progress and the start of each statement, which is enough to tell.

#include "lexers/tolve/classifier.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <tinct/table.h>

namespace tinct {
namespace {

constexpr std::string_view Mnemonics =
    "mov lea jmp nop ret syscall call cmp jne je jnz jz add sub push pop xor and or test";
constexpr std::string_view Registers =
    "rax eax ax al ah rbx ebx bx bl bh rcx ecx cx cl ch rdx edx dx dl dh rsi esi si sil rdi edi di dil "
    "rbp ebp bp bpl rsp esp sp spl rip eip r8 r9 r10 r11 r12 r13 r14 r15 r8d r9d r10d r11d r12d r13d "
    "r14d r15d r8w r9w r10w r11w r12w r13w r14w r15w r8b r9b r10b r11b r12b r13b r14b r15b";
constexpr std::string_view DeclarationWords = "fn codefn struct";
constexpr std::string_view MatchWords = "first all one";

// A block gets its role when it opens and keeps it on its frame until its closer; trPlain is for
// blocks that nothing announced.
enum TTolveRole : uint8_t {
  trPlain,
  trFunction,
  trCodeFunction,
  trStruct,
  trProgramBody,
  trCondition,
  trWith,
  trMatch,
  trLetBlock
};

// How much of "pass;", and nothing else, a program body holds so far.
enum TPassState : uint8_t { psEmpty, psPass, psPassSemicolon, psOther };

struct TTolveFrame {
  std::string_view Closer;
  TTolveRole Role = trPlain;
  bool HasResult = false;   // The routine around it declares a result type.
  bool DigitMatch = false;  // It is a match block whose selector starts with a digit.
  TPassState PassState = psEmpty;
};

// A token that is a name starts like one, and no other does.
bool IsName(const TSyntaxToken& token) {
  // The kinds are asked as well because first bytes mislead: a string is cut at its escapes, so
  // the last token of "a\nb" is b", and the "include" of a directive starts with a letter too.
  // Text[0] needs tokens that are not empty.
  return token.Kind != shkString && token.Kind != shkDirective && WordStarts.Contains(token.Text[0]);
}

bool IsTrivia(const TSyntaxToken& token) {
  return token.Kind == shkComment || (token.Kind == shkDefault && WhiteSpace.Contains(token.Text[0]));
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

}  // namespace

class TTolveClassifier::TImpl {
 public:
  size_t Run(std::span<TSyntaxToken> tokens, bool last) {
    FTokens = tokens;
    FIndex = 0;
    if (!FEnded) {
      for (const size_t decided = last ? tokens.size() : DecidedCount(); FIndex < decided && !FEnded;
           ++FIndex) {
        TSyntaxToken& token = FTokens[FIndex];
        if (!IsTrivia(token)) {
          Classify(token);
        } else if (HasLineBreak(token.Text)) {
          StartLine();
        }
      }
      if (!FEnded) return FIndex;
      // CloseBlock set FEnded at the token before, and the loop has stepped on since, so FIndex is
      // at the "." itself.
      FTokens[FIndex++].Kind = shkSymbol;
    }
    for (TSyntaxToken& token : FTokens.subspan(FIndex)) token.Kind = shkDefault;
    return FTokens.size();
  }

 private:
  // How many tokens from the front have all the tokens that decide them behind them: three that are not
  // trivia, and what lies between.
  size_t DecidedCount() const {
    // Three is the reach of ReceiverFollows, which looks from "fn" at "(", a name and ":"; a
    // longer look ahead needs a larger count here. For let, space, x, ":", space, i32 the walk
    // from the back counts i32, ":" and x and returns 2, so just "let" and its space are decided.
    size_t significant = 0;
    for (size_t index = FTokens.size(); index > 0; --index) {
      if (!IsTrivia(FTokens[index - 1]) && ++significant == 3) return index - 1;
    }
    return 0;
  }

  void StartLine() {
    FAtStatement = FAtInstruction = true;
    FAwaitJumpTarget = FInLet = false;
    // A type goes on over the line break while a declaration or a bracket of the type is open:
    // after "x: Result<A," a B on the next line is still part of it.
    if (!FDeclaring && FTypeParens == 0 && FTypeAngles == 0) FInType = false;
  }

  void Classify(TSyntaxToken& token) {
    const std::string_view text = token.Text;
    FNextIndex = NextSignificant(FIndex);
    // This comes before any block opens or closes, so that the "{" of a program body is not
    // counted as part of its content.
    TrackProgramBody(text);
    // Braces do not nest in machine code: everything but "}" goes to ClassifyMachineCode, which
    // opens no blocks, so the first "}" closes the body.
    if (TopIs(trCodeFunction) && text != "}") {
      ClassifyMachineCode(token);
    } else if (token.Kind == shkString || token.Kind == shkEscape || token.Kind == shkDirective) {
      FAtStatement = false;
    } else if (text == "pub" && AtTopLevelStatement() && !FAwaitName && !FAwaitProgramName &&
               WordsContain(DeclarationWords, Next()) && NextOnSameLine()) {
      token.Kind = shkKeyword;  // The statement has not begun yet.
      return;
    } else {
      if (IsName(token)) {
        token.Kind = KindOfName(text).value_or(token.Kind);
        // Cleared only now, as KindOfName asks whether the name itself starts the statement.
        FAtStatement = false;
      } else {
        FollowSign(token);
      }
      // In "} else {" the "}" sets the flag, "else" reads it and "{" clears it. Trivia does not
      // get here, so a line break before "else" does not matter.
      if (text != "}" && text != "}]" && text != "else") FAfterCondition = false;
    }
    FPrevious = token.Text;
    FPreviousIsName = IsName(token);
  }

  // Looking around.

  size_t NextSignificant(size_t index) const {
    do {
      ++index;
    } while (index < FTokens.size() && IsTrivia(FTokens[index]));
    return index;
  }

  std::string_view TextAt(size_t index) const {
    return index < FTokens.size() ? std::string_view(FTokens[index].Text) : "";
  }
  bool IsNameAt(size_t index) const { return index < FTokens.size() && IsName(FTokens[index]); }
  std::string_view Next() const { return TextAt(FNextIndex); }
  bool NextIsNumber() const { return !Next().empty() && Digits.Contains(Next()[0]); }
  bool NextIsNameOnSameLine() const { return IsNameAt(FNextIndex) && NextOnSameLine(); }
  bool PreviousIs(std::string_view text) const { return FPrevious && *FPrevious == text; }

  bool NextOnSameLine() const {
    return std::none_of(FTokens.begin() + FIndex + 1, FTokens.begin() + FNextIndex,
                        [](const auto& trivia) { return HasLineBreak(trivia.Text); });
  }

  // "(name:"
  bool ReceiverFollows() const {
    const size_t name = NextSignificant(FNextIndex);
    return Next() == "(" && IsNameAt(name) && TextAt(NextSignificant(name)) == ":";
  }

  bool TopIs(TTolveRole role) const { return !FStack.empty() && FStack.back().Role == role; }
  bool AtRoot() const { return FStack.empty() && FParenDepth == 0 && FBracketDepth == 0; }
  bool AtTopLevelStatement() const { return FAtStatement && AtRoot(); }
  // Only the innermost block is asked, so a plain block inside a program body counts as a routine
  // although the body itself does not.
  bool InRoutine() const { return !FStack.empty() && !TopIs(trStruct) && !TopIs(trProgramBody); }

  // Names.

  void ClassifyMachineCode(TSyntaxToken& token) {
    const std::string_view text = token.Text;
    if (text == ":" || text == ";") FAtInstruction = true;
    if (text == ";") FAwaitJumpTarget = false;
    if (!IsName(token)) return;

    // In "a: jmp b" the a comes first but has a ":" behind it, so it is a label and stays
    // shkDefault. The ":" starts an instruction again, "jmp" becomes shkAssembler, and b is taken
    // as its target.
    if (std::exchange(FAtInstruction, false)) {
      token.Kind = WordsContain(Mnemonics, text) && Next() != ":" ? shkAssembler : shkDefault;
      FAwaitJumpTarget = text == "jmp";
    } else if (std::exchange(FAwaitJumpTarget, false)) {
      token.Kind = shkAttribute;
    } else {
      token.Kind = WordsContain(Registers, text) ? shkKey : shkDefault;
    }
  }

  // Nothing if the name keeps the kind that the lexer gave it.
  std::optional<TSyntaxHighlightKind> KindOfName(std::string_view name) {
    // The first name ends the wait whatever it is. A control word that the lexer has marked uses
    // it up too, but stays a keyword.
    const bool awaited = std::exchange(FAwaitProgramName, false) || std::exchange(FAwaitName, false);
    if (FTokens[FIndex].Kind == shkKeyword) return shkKeyword;
    if (awaited) return shkAttribute;
    if (AtTopLevelStatement() && TryTopLevelKeyword(name)) return shkKeyword;
    // In "from a use b as c;" TryTopLevelKeyword takes "from"; here "use" and "as" become keywords
    // and a, b and c attributes. FInUses lasts until the ";", so the list may run over several
    // lines.
    if (FInUses) return name == "use" || name == "as" ? shkKeyword : shkAttribute;
    if (FInType) {
      NoteType();
      return shkKey;
    }
    if (PreviousIs(".")) return shkAttribute;
    // In "let mut x: i32 = 1" TryLet sets FInLet, under which "mut" is a keyword and x an
    // attribute. The ":" then starts the type, and "=" ends both.
    if (TryLet(name)) return shkKeyword;
    if (FInLet) return name == "mut" ? shkKeyword : shkAttribute;
    if (TopIs(trLetBlock) && FAtStatement && name == "mut") return shkKeyword;
    if (TopIs(trLetBlock) && (Next() == ":" || Next() == "=")) return shkAttribute;
    if (name == "result" && InRoutine() && FHasResult && Next() != "(") return shkKey;
    if (TryBlockKeyword(name) || IsCaseKeyword(name)) return shkKeyword;
    const bool isParameter = FDeclaring && FDeclarationDepth < FParenDepth;
    if ((isParameter || TopIs(trStruct)) && Next() == ":") return shkAttribute;
    return std::nullopt;
  }

  bool TryTopLevelKeyword(std::string_view name) {
    if (FHeaderAllowed && (name == "program" || name == "unit") && NextIsNameOnSameLine()) {
      FIsProgram = name == "program";
      FHeaderAllowed = false;
      FAwaitProgramName = true;
      return true;
    }
    if (!FDeclaring && WordsContain(DeclarationWords, name) &&
        (NextIsNameOnSameLine() || (name == "fn" && ReceiverFollows()))) {
      FDeclaring = name == "fn" ? trFunction : name == "codefn" ? trCodeFunction : trStruct;
      FDeclarationDepth = FParenDepth;
      FAwaitName = true;
      FResultTyped = FInType = false;
      return true;
    }
    if (!WordsContain("uses use from", name) || !NextIsNameOnSameLine()) return false;
    FInUses = true;
    return true;
  }

  bool TryLet(std::string_view name) {
    // A "(" counts only if something stands between: "let (a" declares, while in "let(a" the "let"
    // is an ordinary name.
    if (name != "let" || !FAtStatement || !InRoutine() || !NextOnSameLine()) return false;
    if (!IsNameAt(FNextIndex) && Next() != ":" && Next() != "[{" &&
        !(Next() == "(" && FNextIndex > FIndex + 1))
      return false;
    FInLet = true;
    return true;
  }

  // A word that announces the role of the next block.
  bool TryBlockKeyword(std::string_view name) {
    // This stands last in each chain of conditions, so the role is noted only if the word has
    // proved to be a keyword.
    const auto announce = [this](TTolveRole role) {
      FPendingRole = role;
      return true;
    };
    if (name == "else") return Next() != "(" && (FAfterCondition || TopIs(trMatch)) && announce(trCondition);
    if (name == "if" || name == "while") {
      const bool hasCondition = IsNameAt(FNextIndex) || NextIsNumber() || Next() == ".";
      return InRoutine() && (FAtStatement || TopIs(trMatch)) && hasCondition && NextOnSameLine() &&
             announce(trCondition);
    }
    if (!FAtStatement || !InRoutine()) return false;
    if (name == "with") return NextIsNameOnSameLine() && announce(trWith);
    if (name != "match" || !NextOnSameLine() || !(WordsContain(MatchWords, Next()) || NextIsNumber()))
      return false;
    // "match first {" waits for the word after it, which IsCaseKeyword then colours. "match 3 {"
    // has no such word; its digit goes into the frame instead and makes "error" a keyword at the
    // start of statements in the block.
    FMatchDigit = NextIsNumber();
    FAwaitMatchWord = !FMatchDigit;
    return announce(trMatch);
  }

  bool IsCaseKeyword(std::string_view name) {
    if (FAwaitMatchWord && WordsContain(MatchWords, name)) return std::exchange(FAwaitMatchWord, false);
    return name == "error" && Next() != "(" && FAtStatement && !FStack.empty() && FStack.back().DigitMatch;
  }

  // A type outside the parameter list of a routine is that of its result.
  void NoteType() {
    // In "fn a(b: i32): i64" the first type is met at depth 1 and belongs to a parameter; the
    // second is back at depth 0, where "fn" stood, and is the result.
    if (FDeclaring && FDeclaring != trStruct && FDeclarationDepth == FParenDepth) FResultTyped = true;
  }

  // Signs.

  void FollowSign(TSyntaxToken& token) {
    const std::string_view sign = token.Text;
    if (sign == "{" || sign == "[{") return OpenBlock(sign);
    if (sign == "}" || sign == "}]") return CloseBlock(sign);
    if (sign == ":") return StartType();
    if (sign == ";") return EndStatement();
    if (sign == ":=") FInType = FInLet = false;
    if (sign.size() != 1) return;

    if (kiv::Contains("()[].", sign[0])) FAtStatement = false;
    if (sign == "(") OpenParenthesis();
    if (sign == ")") CloseParenthesis();
    if (sign == "[") ++FBracketDepth;
    if (sign == "]" && FBracketDepth > 0) --FBracketDepth;
    // Only a "<" right after "Result" opens a bracket, so a comparison does not. While one is
    // open, the comma in "Result<A, B>" leaves the type running; the comma between parameters ends
    // it.
    if (sign == "<" && FInType && PreviousIs("Result")) ++FTypeAngles;
    if (sign == ">" && FTypeAngles > 0) --FTypeAngles;
    if (sign == "," && FTypeParens == 0 && FTypeAngles == 0) FInType = false;
    if (sign == "=") FInType = FInLet = false;
    if (sign == "*" && FInUses) token.Kind = shkSymbol;
  }

  void StartType() {
    // The ":" before a result type follows a ")", so an open declaration is enough. Elsewhere it
    // takes a "let" or a name before it: "3:" starts no type, and neither does a ":" in front of a
    // block.
    FInType = Next() != "[{" && Next() != "{" && (FDeclaring || FInLet || FPreviousIsName);
    if (FInType) NoteType();
    FTypeParens = FTypeAngles = 0;
  }

  void EndStatement() {
    FInType = FAfterCondition = FInLet = FInUses = FAwaitMatchWord = FAwaitName = false;
    FDeclaring.reset();
    FAtStatement = true;
  }

  void OpenParenthesis() {
    ++FParenDepth;
    // In "fn (a: T) b(c: U)" the first "(" comes while the name is awaited, so it opens the
    // receiver and suspends the wait. CloseParenthesis drops below that depth and resumes it, b
    // becomes the name, and the second "(" opens ordinary parameters.
    if (FDeclaring == trFunction && std::exchange(FAwaitName, false)) FReceiverDepth = FParenDepth;
    if (FInType) ++FTypeParens;
  }

  void CloseParenthesis() {
    if (FParenDepth > 0) --FParenDepth;
    if (FParenDepth < FReceiverDepth) {
      FReceiverDepth = 0;
      FAwaitName = true;  // That of the method.
    }
    // A parenthesis opened within the type belongs to it; any other that closes, such as that of
    // the parameter list, ends the type.
    if (FTypeParens > 0) {
      --FTypeParens;
    } else {
      FInType = false;
    }
  }

  // Blocks.

  TTolveRole RoleOfDeclaredBlock(std::string_view opener) {
    const TTolveRole declared = *std::exchange(FDeclaring, std::nullopt);
    FReceiverDepth = 0;
    // Without its name, or still inside parentheses, the declaration is broken off and its block
    // is a plain one.
    if (std::exchange(FAwaitName, false) || FDeclarationDepth != FParenDepth) return trPlain;
    FHasResult = FResultTyped;
    return declared == trFunction || (opener == "{" && FBracketDepth == 0) ? declared : trPlain;
  }

  TTolveRole RoleOfBlock(std::string_view opener) {
    if (FDeclaring) return RoleOfDeclaredBlock(opener);
    if (AtRoot() && FIsProgram && FPendingRole == trPlain)
      return FAtStatement || PreviousIs(";") ? trProgramBody : trPlain;
    return FInLet && opener == "[{" ? trLetBlock : FPendingRole;
  }

  void OpenBlock(std::string_view opener) {
    // The role comes first: finding it reads FInLet and FPendingRole, which are reset below, and
    // may set FHasResult, which the frame copies.
    const TTolveRole role = RoleOfBlock(opener);
    // FMatchDigit keeps its value from the last "match", so it counts only if this block is one.
    FStack.push_back({opener == "{" ? "}" : "}]", role, FHasResult, role == trMatch && FMatchDigit});
    FPendingRole = trPlain;
    FTypeParens = FTypeAngles = 0;
    FInType = FAwaitMatchWord = FAwaitJumpTarget = FInLet = false;
    FAtInstruction = FAtStatement = true;
  }

  void CloseBlock(std::string_view closer) {
    FPendingRole = trPlain;
    FAfterCondition = FInType = FInLet = false;
    FAtStatement = true;
    // A closer that does not fit the innermost block pops nothing, but what follows it is still
    // treated as a new statement.
    if (FStack.empty() || FStack.back().Closer != closer) return;

    const TTolveFrame frame = FStack.back();
    FStack.pop_back();
    FAfterCondition = frame.Role == trCondition;
    FHasResult = !FStack.empty() && FStack.back().HasResult;
    const bool onlyPasses = frame.PassState == psPass || frame.PassState == psPassSemicolon;
    // The "." must touch the closer, hence FIndex + 1 and not FNextIndex. "}." always ends a
    // program body's text, "}]." only if the body held no more than "pass" or "pass;".
    FEnded = frame.Role == trProgramBody && TextAt(FIndex + 1) == "." && (closer == "}" || onlyPasses);
  }

  void TrackProgramBody(std::string_view text) {
    if (!TopIs(trProgramBody) || text == "}]") return;
    TPassState& state = FStack.back().PassState;
    // "pass;" moves from psEmpty over psPass to psPassSemicolon, and any further token leads to
    // psOther, which nothing leaves. "}]" is exempt above so that CloseBlock still finds the state
    // of the content.
    state = state == psEmpty && text == "pass" ? psPass
            : state == psPass && text == ";"   ? psPassSemicolon
                                               : psOther;
  }

  std::span<TSyntaxToken> FTokens;  // Those of the text that are not yet decided, and some after them.
  size_t FIndex = 0;
  size_t FNextIndex = 0;                 // Of the next token that is not trivia.
  // A copy and not a view, because the caller removes the decided tokens between calls.
  std::optional<std::string> FPrevious;  // The text of the last token that was not trivia.
  bool FPreviousIsName = false;

  std::vector<TTolveFrame> FStack;
  size_t FParenDepth = 0;
  size_t FBracketDepth = 0;
  bool FAtStatement = true;
  bool FHasResult = false;

  // The header and the end of the file.
  bool FHeaderAllowed = true;
  bool FAwaitProgramName = false;
  bool FIsProgram = false;
  bool FInUses = false;
  bool FEnded = false;  // By the "." after the program's body.

  // The declaration in progress, as the role of its body.
  std::optional<TTolveRole> FDeclaring;
  size_t FDeclarationDepth = 0;
  size_t FReceiverDepth = 0;  // Of the receiver's list, while that is open.
  bool FAwaitName = false;
  bool FResultTyped = false;

  // The type after a ":".
  bool FInType = false;
  size_t FTypeParens = 0;
  size_t FTypeAngles = 0;

  // Statements.
  TTolveRole FPendingRole = trPlain;
  bool FInLet = false;
  bool FAwaitMatchWord = false;
  bool FMatchDigit = false;
  bool FAfterCondition = false;

  // Machine code.
  bool FAtInstruction = true;
  bool FAwaitJumpTarget = false;
};

TTolveClassifier::TTolveClassifier() : FImpl(std::make_unique<TImpl>()) {}

// Defined here, where TImpl is complete, as the unique_ptr needs that to delete it.
TTolveClassifier::~TTolveClassifier() = default;

size_t TTolveClassifier::Classify(std::span<TSyntaxToken> tokens, bool last) {
  return FImpl->Run(tokens, last);
}

}  // namespace tinct
