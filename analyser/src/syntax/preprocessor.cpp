/*
 * Turns the text of a source file, and of the files it includes, into the token stream that the
 * parser reads. ScanText passes the tokens of active text to Emit and every directive to Obey,
 * which changes the defines or the stack of conditionals, or scans an included file through
 * ScanText again. Tokens of the main file are stored with their trivia, and those of included
 * files apart, with the place where they belong. BuildStream merges the two by index and pointer,
 * so it has to run last, when neither container changes any more.
 */
#include "syntax/preprocessor.h"

#include <algorithm>

#include <kiv/core/files.h>
#include <kiv/core/scopeexit.h>

#include "paths.h"
#include "syntax/scanner.h"
#include "syntax/sourceerror.h"
#include "words.h"

namespace kivsonar {
namespace {

// Empty if the text starts with any other character, such as the "+" of a switch.
std::string_view FirstWord(std::string_view text) {
  size_t length = 0;
  while (length < text.size() && (kiv::IsAsciiAlnum(text[length]) || text[length] == '_')) ++length;
  return text.substr(0, length);
}

}  // namespace

size_t SourceByteLimit(const TSourceOptions& options) {
  // Zero or less selects the default.
  return options.MaxSourceBytes > 0 ? options.MaxSourceBytes : DefaultMaxSourceBytes;
}

std::string ReadSource(std::string_view path, size_t limit) {
  // Tested first, so that a folder gets a message of its own.
  if (kiv::DirectoryExists(path))
    throw ESourceError(dkFileNotFound, kiv::Concat("A folder, not a file: ", path));
  if (!kiv::FileExists(path)) throw ESourceError(dkFileNotFound, kiv::Concat("File not found: ", path));
  try {
    std::string text = kiv::ReadFile(path, limit);
    text.shrink_to_fit();  // It is kept for as long as the tree.
    return text;
  } catch (const kiv::EFileError& error) {
    // Neither error has a position here. For an included file Obey adds that of the directive.
    throw ESourceError(dkFileNotFound, error.what());
  } catch (const kiv::EReadError&) {
    throw ESourceError(dkParse, "The source text is too long");
  }
}

TPreprocessor::TPreprocessor(const TSourceOptions& options, TModule& module,
                             std::vector<TKivSonarToken>& tokens)
    : FOptions(options), FModule(module), FTokens(tokens), FBytesLeft(SourceByteLimit(options)) {
  // Options use the same "NAME" or "NAME=value" form as a define directive.
  for (const std::string& definition : options.Defines) Define(definition);
}

TTokenStream TPreprocessor::Run(const std::string& file, std::string_view text) {
  // The main file is the first entry, so an include that leads back to it is found as a cycle too.
  FReading.assign(1, file);
  // Fewer than most code has, which spares copying them while they are few.
  FTokens.reserve(text.size() / 8);
  ScanText(file, text);
  // Once "end." has been read the rest is not scanned, so a conditional still open at that point
  // may have its end there and is no error.
  if (!FConditionals.empty() && !FFinished) {
    const TKivSonarToken& start = FConditionals.back().Start;
    throw ESourceError(dkScan, "The conditional is not closed", start.Line, start.Column);
  }
  // They are kept as long as the tree, so more than a little slack is given back.
  if (FTokens.size() < FTokens.capacity() - FTokens.capacity() / 16) FTokens.shrink_to_fit();
  // The end token borrows the position of the last token, so an error at the end of the text
  // points somewhere useful.
  if (!FTokens.empty()) FEnd = {.Line = FTokens.back().Line, .Column = FTokens.back().Column};
  // Has to follow shrink_to_fit, which may move the tokens that the stream points to.
  return BuildStream();
}

void TPreprocessor::ScanText(const std::string& file, std::string_view text) {
  // One budget serves the main text and all includes; a file included twice is charged twice.
  if (text.size() > FBytesLeft) throw ESourceError(dkParse, "The source text is too long");
  FBytesLeft -= text.size();

  TScanner scanner(text);
  while (!FFinished) {
    const bool active = Active();
    // Skipped text and the text after "asm" need not consist of Pascal tokens. Emit leaves
    // FPrevious alone for trivia, so a comment after "asm" does not end this mode.
    const TKivSonarToken token = active && FPrevious != tkAsm ? scanner.Next() : scanner.NextInForeignText();
    if (token.Kind == tkNone) return;
    // The directive is stored before it is obeyed, so tokens that it includes come after it, and
    // Emit finds its position in FTokens.back().
    if (active) Emit(token);
    // Directives in skipped text are obeyed as well, or an inner {$endif} would close the outer
    // conditional.
    if (token.Kind == tkDirective) Obey(token, file);
  }
}

void TPreprocessor::Emit(TKivSonarToken token) {
  if (!token.IsTrivia()) {
    // Trivia between "end" and "." does not matter. An included file can finish the scan too, as
    // every running ScanText tests this flag.
    FFinished = FPrevious == tkEnd && token.Kind == tkDot;
    FPrevious = token.Kind;
  }
  if (FIncludeDepth == 0) {
    FTokens.push_back(token);
  } else if (!token.IsTrivia()) {
    // Issues carry the main file, whose last token is the directive that includes this one.
    token.Line = FTokens.back().Line;
    token.Column = FTokens.back().Column;
    // The count includes the directive itself: if that is the token at index 4, its tokens get
    // After = 5, and BuildStream puts them in once it has passed index 4.
    FIncluded.push_back({FTokens.size(), token});
  }
}

TTokenStream TPreprocessor::BuildStream() const {
  TTokenStream stream;
  stream.FMain = FTokens;
  stream.FOthers.reserve(FIncluded.size() + 1);
  stream.FOrder.reserve(FTokens.size() + FIncluded.size() + 1);
  const auto addOther = [&](const TKivSonarToken& token) {
    // Numbers from FTokens.size() up mean FOthers: with 10 main tokens the first other one is 10,
    // the next 11. The number must be taken before the pointer is added.
    stream.FOrder.push_back(static_cast<uint32_t>(FTokens.size() + stream.FOthers.size()));
    stream.FOthers.push_back(&token);
  };
  auto included = FIncluded.begin();
  for (size_t i = 0; i < FTokens.size(); ++i) {
    if (!FTokens[i].IsTrivia()) stream.FOrder.push_back(static_cast<uint32_t>(i));
    for (; included != FIncluded.end() && included->After == i + 1; ++included) addOther(included->Token);
  }
  // Added even for an empty text, so a stream has at least one token.
  addOther(FEnd);
  return stream;
}

void TPreprocessor::Obey(const TKivSonarToken& directive, const std::string& file) try {
  // The first character of the text is skipped: "$ifdef DEBUG" gives the name "ifdef" and the rest
  // "DEBUG".
  const std::string_view name = FirstWord(directive.Text.substr(1));
  const std::string_view rest = kiv::Trim(directive.Text.substr(1 + name.size()));
  // Conditionals come first because they count in skipped text too; all other directives work only
  // in active text.
  if (ObeyConditional(name, rest, directive) || !Active()) return;

  if (kiv::SameText(name, "define")) {
    Define(rest);
  } else if (kiv::SameText(name, "undef")) {
    FDefines.erase(std::string(FirstWord(rest)));
  } else if (IsOneOf(name, "i include") && !rest.empty() && !kiv::Contains("+-", rest[0])) {
    // {$I+} and {$I-} are switches and no includes, hence the test of the first character.
    Include(kiv::Unquoted(rest), file);
  }
} catch (ESourceError& error) {
  error.Line = directive.Line;
  error.Column = directive.Column;
  throw;
}

bool TPreprocessor::ObeyConditional(std::string_view name, std::string_view rest,
                                    const TKivSonarToken& directive) {
  if (IsOneOf(name, "if ifdef ifndef ifopt")) {
    // A condition in skipped text is not evaluated, so it can't raise an error either.
    const bool holds = Active() && Holds(name, rest);
    // Within skipped text the conditional starts out settled, so none of its branches can become
    // active. In an included file the start is the main file's directive, since that is where
    // issues are shown.
    FConditionals.push_back({holds, holds || !Active(), FIncludeDepth == 0 ? directive : FTokens.back()});
    return true;
  }
  if (!IsOneOf(name, "else elseif endif ifend")) return false;
  if (FConditionals.empty()) throw ESourceError(dkScan, kiv::Format("{$%s} has no conditional", name));

  if (IsOneOf(name, "endif ifend")) {
    FConditionals.pop_back();
  } else {
    TConditional& open = FConditionals.back();
    // After a false {$ifdef} nothing is settled, so {$else} becomes active and settles it; a
    // further branch then stays off. Conditions after a branch that was taken are not evaluated.
    open.Active = !open.Settled && (kiv::SameText(name, "else") || Holds(name, rest));
    open.Settled |= open.Active;
  }
  return true;
}

bool TPreprocessor::Holds(std::string_view name, std::string_view rest) const {
  if (kiv::SameText(name, "ifdef")) return FDefines.contains(FirstWord(rest));
  if (kiv::SameText(name, "ifndef")) return !FDefines.contains(FirstWord(rest));
  if (kiv::SameText(name, "ifopt")) return rest.ends_with('-');  // Every switch counts as off.
  // A pointer size that is not set counts as 8 bytes.
  return EvaluateCondition(rest, FDefines, FOptions.PointerSize > 0 ? FOptions.PointerSize : 8);
}

void TPreprocessor::Define(std::string_view definition) {
  const size_t equals = definition.find('=');
  // "X := 5" works like "X=5", since the name ends at the first character that can't belong to a
  // word and the value starts after "=". Defining a name again replaces its value.
  FDefines[std::string(FirstWord(definition))] =
      equals == definition.npos ? "" : kiv::Trim(definition.substr(equals + 1));
}

void TPreprocessor::Include(std::string_view name, const std::string& from) {
  if (FIncludeDepth == MaxIncludeDepth) throw ESourceError(dkParse, "Includes are nested too deeply");
  // Counts all includes of a run and never goes down, unlike the depth, so many small includes
  // side by side are limited as well.
  if (++FIncludeCount > MaxIncludes) throw ESourceError(dkParse, "There are too many includes");
  // Raised before the "%" case too, so that its string goes to FIncluded with the directive's
  // position, and not among the main file's tokens.
  ++FIncludeDepth;
  const kiv::TScopeExit leave([&] { --FIncludeDepth; });

  // {$I %DATE%} and the like stand for a text that only the compiler knows.
  if (name.starts_with('%')) return Emit({.Text = "''", .Kind = tkString});

  const std::string path = FindInclude(name, from);
  // Must precede the push, or the file would find itself in the list.
  CheckNotReading(path);
  FReading.push_back(path);
  const kiv::TScopeExit done([&] { FReading.pop_back(); });
  try {
    // The tokens refer to this text, so the module has to keep it beyond this call.
    ScanText(path, FModule.Keep(ReadSource(path, FBytesLeft)));
  } catch (ESourceError& error) {
    if (error.Origin.empty()) error.Origin = error.PositionIn(path);
    throw;
  }
}

void TPreprocessor::CheckNotReading(const std::string& path) const {
  // Compared as absolute paths, because one file can be reached by different relative ones.
  const std::string absolute = AbsolutePath(path);
  const auto reading =
      std::ranges::find_if(FReading, [&](const std::string& file) { return AbsolutePath(file) == absolute; });
  if (reading == FReading.end()) return;
  // Starts at the first visit: if the main file includes a, a includes b and b includes a, the
  // message says "a includes b includes a" and leaves out the main file.
  TKivSonarStringArray cycle(reading, FReading.end());
  cycle.push_back(path);
  throw ESourceError(dkParse, kiv::Concat("The includes form a cycle: ", kiv::Join(cycle, " includes ")));
}

std::string TPreprocessor::FindInclude(std::string_view name, const std::string& from) const {
  TKivSonarStringArray folders{std::string(kiv::ExtractFileDir(from))};
  folders.insert(folders.end(), FOptions.IncludeDirs.begin(), FOptions.IncludeDirs.end());
  bool somethingElse = false;  // A folder, a device or a pipe, which could never be read to its end.
  // Everything is tried in one folder before the next, that of the including file first. For
  // "Defs" the order is Defs, Defs.inc, Defs.pas, defs, defs.inc, defs.pas.
  for (const std::string& folder : folders) {
    for (const std::string& spelling : {std::string(name), kiv::LowerCase(name)}) {
      for (const char* extension : {"", ".inc", ".pas"}) {
        const std::string path = PathFrom(folder, spelling + extension);
        if (kiv::IsRegularFile(path)) return path;
        // Only affects the message; the search goes on, as a later folder may have a regular file
        // of that name.
        somethingElse = somethingElse || kiv::FileExists(path) || kiv::DirectoryExists(path);
      }
    }
  }
  throw ESourceError(dkFileNotFound, kiv::Format(somethingElse ? "Include file \"%s\" is not a regular file"
                                                               : "Include file \"%s\" not found",
                                                 name));
}

}  // namespace kivsonar
