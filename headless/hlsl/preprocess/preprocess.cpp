/*
 * Turns shader source into one flat list of tokens, obeying directives on the way. `Run` defines
 * the built-in macros, stacks the top-level source in `_files` and lets `Macros::Expand` pull
 * tokens from `Next`, which carries out a directive when it comes to it, so macros change in step
 * with the text. `Include` pushes a file, and its end pops it and resumes the one below. Lexer and
 * open #if groups belong to a file, while macros and matrix packing are shared. If something
 * throws, the destructor closes what is still open.
 */
#include "headless/hlsl/preprocess/preprocess.h"

#include <utility>

#include "headless/hlsl/preprocess/condition.h"

namespace Sarnel::Headless::Hlsl {
namespace {

constexpr std::size_t MaxOpenFiles = 32;
constexpr std::size_t IncludeCost = 200;

constexpr std::string_view Predefined[] = {"DIRECT3D 1", "D3DX 1", "DIRECT3D_VERSION 0x900", "D3DX_VERSION 0x901"};

std::vector<Token> ReadLine(Lexer& lexer) {
  std::vector<Token> tokens;
  for (Token token = lexer.Next(); !token.EndsLine(); token = lexer.Next()) tokens.push_back(token);
  return tokens;
}

std::string_view TakeString(Cursor& line) {
  const std::string_view text = line.Take(Token::Kind::String).text;
  return text.substr(1, text.size() - 2);
}

class Preprocessor {
public:
  Preprocessor(Diagnostics& diagnostics, Texts& texts, const Request& request)
      : _diagnostics(diagnostics),
        _texts(texts),
        _macros(diagnostics, texts),
        _includer(request.includer),
        _rowMajor(request.rowMajor) {
    // `Include` stops at this size, so the vector never reallocates, and adding a file cannot
    // throw between `Open` and the record that lets `Leave` close the text.
    _files.reserve(MaxOpenFiles);
  }

  Preprocessor(const Preprocessor&) = delete;

  ~Preprocessor() {
    while (!_files.empty()) Leave();
  }

  std::vector<Token> Run(std::string_view source) {
    for (const std::string_view definition : Predefined) {
      Lexer lexer(_diagnostics, definition, {});
      const std::vector<Token> tokens = ReadLine(lexer);
      Cursor line = Over(tokens, {});
      _macros.Define(line);
    }
    _files.emplace_back();
    Start(source, 0);
    return _macros.Expand([this] { return Next(); });
  }

private:
  /// An #if whose #endif is still to come.
  struct Group {
    Position position;
    // False for a group inside a skipped one too, so the innermost group alone decides whether
    // tokens count.
    bool isActive;
    bool isSettled;  ///< No later branch is to be taken.
    bool hasElse = false;
  };

  struct File {
    std::optional<std::string_view> opened;  ///< What the includer gave; nothing for the top-level source.
    std::optional<Lexer> lexer;
    // Kept for each file, so an #endif cannot close an #if of the including file.
    std::vector<Group> groups;
  };

  Lexer& CurrentLexer() { return *_files.back().lexer; }
  std::vector<Group>& Groups() { return _files.back().groups; }
  bool IsActive() { return Groups().empty() || Groups().back().isActive; }

  Cursor Over(std::span<const Token> tokens, Position position) {
    return {_diagnostics, tokens, position, Code::BadDirective};
  }

  /// Tokens outlive the file that they come from, so they are cut from a copy.
  void Start(std::string_view text, std::uint32_t file) {
    _diagnostics.Spend({file, 1}, text.size() / 8);
    _files.back().lexer.emplace(_diagnostics, _texts.emplace_front(JoinLines(text)), Position{file, 1});
  }

  void Leave() noexcept {
    if (const auto& opened = _files.back().opened) _includer->Close(*opened);
    _files.pop_back();
  }

  /// The next token that is neither part of a directive nor skipped by one.
  Token Next() {
    while (!_files.empty()) {
      Token token = CurrentLexer().Next();
      const bool startsLine = std::exchange(_startsLine, token.EndsLine());
      if (token.kind == Token::Kind::End) {
        if (!Groups().empty()) _diagnostics.Fail(Groups().back().position, Code::BadDirective, "#if has no #endif");
        Leave();
      } else if (startsLine && token.Is("#")) {
        Directive(CurrentLexer().Next());
        // `Directive` has read past the line end itself, so the flag is set by hand; otherwise a
        // directive on the very next line would pass as ordinary tokens.
        _startsLine = true;
      } else if (!token.EndsLine() && IsActive()) {
        token.followsSpace |= startsLine;
        token.rowMajor = _rowMajor;
        return token;
      }
    }
    return {};
  }

  void Directive(const Token& name) {
    if (name.EndsLine()) return;
    const Position position = name.position;
    // #include and #error come before the line is cut into tokens, because they need its raw text.
    if (IsActive() && name.Is("include")) return Include(position);
    if (IsActive() && name.Is("error")) {
      _diagnostics.Fail(position, Code::ErrorDirective, "#error " + std::string(CurrentLexer().RestOfLine()));
    }
    const std::vector<Token> tokens = ReadLine(CurrentLexer());
    Cursor line = Over(tokens, position);
    // Conditionals are tracked in skipped text too, or a nested #endif would close the outer
    // group. Other directives there, even unknown ones, are ignored.
    if (name.Is("if") || name.Is("ifdef") || name.Is("ifndef")) return OpenGroup(name, line);
    if (name.Is("elif") || name.Is("else") || name.Is("endif")) return ContinueGroup(name, line);
    if (!IsActive()) return;
    if (name.Is("define")) return _macros.Define(line);
    if (name.Is("undef")) return _macros.Undefine(line.Take(Token::Kind::Name).text);
    if (name.Is("line")) return Renumber(_macros.Expand(tokens), position);
    if (name.Is("pragma")) return Pragma(line);
    _diagnostics.Fail(position, Code::BadDirective, "unknown directive " + Quoted(name.text));
  }

  void OpenGroup(const Token& name, Cursor& line) {
    const bool isSkipped = !IsActive();
    // A condition in skipped text is not evaluated. For #ifndef with an undefined name, both sides
    // of the comparison are false, hence equal, and the group holds.
    const bool holds =
        !isSkipped && (name.Is("if") ? EvaluateCondition(_diagnostics, _macros, line)
                                     : _macros.IsDefined(line.Take(Token::Kind::Name).text) == name.Is("ifdef"));
    Groups().push_back({name.position, holds, holds || isSkipped});
  }

  void ContinueGroup(const Token& name, Cursor& line) {
    if (Groups().empty() || (Groups().back().hasElse && !name.Is("endif"))) {
      _diagnostics.Fail(name.position, Code::BadDirective, "unexpected #" + std::string(name.text));
    }
    if (name.Is("endif")) return Groups().pop_back();
    Group& group = Groups().back();
    group.hasElse = name.Is("else");
    // With #if 0, #elif 1, #else, the #elif finds nothing settled, becomes active and settles the
    // group, so the #else is skipped. Once settled, no further condition is evaluated.
    group.isActive = !group.isSettled && (group.hasElse || EvaluateCondition(_diagnostics, _macros, line));
    group.isSettled |= group.isActive;
  }

  // include = "<" file ">" | string
  void Include(Position position) {
    // Without angle brackets the line is expanded first, so a macro may stand for the quoted name.
    const std::optional<std::string_view> angled = CurrentLexer().AngledName();
    const std::vector<Token> tokens = _macros.Expand(ReadLine(CurrentLexer()));
    Cursor line = Over(tokens, position);
    const std::string name(angled ? *angled : TakeString(line));
    line.ExpectEnd();
    if (!_includer) {
      _diagnostics.Fail(position, Code::NoIncluder,
                        "include interface required to support #include from resource or memory");
    }
    // The top-level source counts, which leaves 31 files nested below it. Endless self-inclusion
    // stops here at the latest.
    if (_files.size() == MaxOpenFiles) _diagnostics.Fail(position, Code::IncludesTooDeep, "too many nested #includes");
    _diagnostics.Spend(position, IncludeCost);

    // The includer gets back the pointer that it gave for the including file, or null for the
    // top-level source.
    const char* parent = _files.back().opened.value_or(std::string_view()).data();
    const std::optional<std::string_view> text = _includer->Open(angled.has_value(), name, parent);
    if (!text) _diagnostics.Fail({}, Code::IncludeNotFound, "failed to open source file: " + Quoted(name));
    _files.emplace_back().opened = text;  // There is room for it, so from here on the text is sure to be closed.
    Start(*text, _diagnostics.AddFile(name));
  }

  // line = integer string?
  void Renumber(std::span<const Token> tokens, Position position) {
    Cursor line = Over(tokens, position);
    // The file stays the same unless a string follows. The directive's line is already read, so
    // the new position is for the line after it.
    position.line = line.TakeInteger();
    if (!line.AtEnd()) position.file = _diagnostics.AddFile(TakeString(line));
    line.ExpectEnd();
    CurrentLexer().Renumber(position);
  }

  // pragma = "pack_matrix" "(" ("row_major" | "column_major") ")"
  void Pragma(Cursor& line) {
    if (!line.Accept("pack_matrix")) {
      return _diagnostics.Warn(line.Here(), Code::UnknownPragma, "unknown pragma " + Quoted(line.Peek().text));
    }
    line.Expect("(");
    _rowMajor = line.Accept("row_major");
    if (!_rowMajor) line.Expect("column_major");
    line.Expect(")");
  }

  Diagnostics& _diagnostics;
  Texts& _texts;
  Macros _macros;
  Includer* _includer;
  std::vector<File> _files;
  bool _rowMajor;
  bool _startsLine = true;
};

}  // namespace

std::vector<Token> Preprocess(Diagnostics& diagnostics, Texts& texts, const Request& request) {
  return Preprocessor(diagnostics, texts, request).Run(request.source);
}

}  // namespace Sarnel::Headless::Hlsl
