/*
 * Cuts text into tokens and reads numbers out of them. Next skips spaces and comments, lets
 * Classify tell the kind and length of what follows, and takes that much off the unread text.
 * Tokens are views, so the text must outlive them. Cutting is lenient: a malformed number such as
 * 12abc still becomes one token, and ReadNumber refuses it later.
 */
#include "headless/hlsl/preprocess/lexer.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

namespace Sarnel::Headless::Hlsl {
namespace {

constexpr std::string_view Spaces = " \t\r\v\f";

constexpr std::string_view Pairs[] = {"==", "!=", "<=", ">=", "&&", "||", "++", "--",
                                      "+=", "-=", "*=", "/=", "%=", "<<", ">>", "##"};

constexpr std::pair<std::string_view, int> BinaryOperators[] = {
    {"*", 10}, {"/", 10}, {"%", 10}, {"+", 9},  {"-", 9}, {"<<", 8}, {">>", 8}, {"<", 7},  {">", 7},
    {"<=", 7}, {">=", 7}, {"==", 6}, {"!=", 6}, {"&", 5}, {"^", 4},  {"|", 3},  {"&&", 2}, {"||", 1},
};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool IsOneOf(char c, std::string_view set) { return std::ranges::find(set, c) != set.end(); }
// Reading past the end gives a newline, which is no letter, digit or space, so the scanning loops
// end there without a bounds check.
constexpr char At(std::string_view text, std::size_t index) { return index < text.size() ? text[index] : '\n'; }

std::size_t EndOfWord(std::string_view text, std::size_t end) {
  while (IsLetter(At(text, end)) || IsDigit(At(text, end))) ++end;
  return end;
}

std::size_t EndOfNumber(std::string_view text) {
  std::size_t end = 0;
  while (IsDigit(At(text, end))) ++end;
  // In 1.xxx the point begins a swizzle.
  if (At(text, end) == '.' && !IsOneOf(At(text, end + 1), "xr")) ++end;
  while (IsDigit(At(text, end))) ++end;
  // Only a signed exponent needs this step: in 1e-3f it takes e-, and EndOfWord takes 3f. In 1e5
  // EndOfWord takes all of e5.
  if (IsOneOf(At(text, end), "eE") && IsOneOf(At(text, end + 1), "+-")) end += 2;
  return EndOfWord(text, end);
}

/// A string that is not closed takes the rest of its line, as a symbol.
std::pair<Token::Kind, std::size_t> Classify(std::string_view text) {
  using enum Token::Kind;
  // The length is 0, so Next can be called again at the end and gives End again.
  if (text.empty()) return {End, 0};
  if (text[0] == '\n') return {Newline, 1};
  if (IsLetter(text[0])) return {Name, EndOfWord(text, 1)};
  if (IsDigit(text[0]) || (text[0] == '.' && IsDigit(At(text, 1)))) return {Number, EndOfNumber(text)};
  if (text[0] == '"') {
    // A backslash has no meaning here: the next quote closes the string.
    const std::size_t end = std::min(text.find_first_of("\"\n", 1), text.size());
    return At(text, end) == '"' ? std::pair{String, end + 1} : std::pair{Symbol, end};
  }
  const auto begins = [&](std::string_view pair) { return text[0] == pair[0] && At(text, 1) == pair[1]; };
  return {Symbol, std::ranges::any_of(Pairs, begins) ? 2 : 1};
}

template <class Value, class Format>
std::optional<Value> ReadAll(std::string_view text, Format format) {
  Value value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

Token Lexer::Next() {
  const bool followsSpace = SkipSpace();
  const auto [kind, length] = Classify(_rest);
  // Built before the line advances, so a newline belongs to the line that it ends.
  const Token token{Take(length), _position, kind, followsSpace};
  if (kind == Token::Kind::Newline) ++_position.line;
  _diagnostics.Spend(token.position, token.Cost());
  return token;
}

std::string_view Lexer::RestOfLine() {
  SkipSpace();
  // Stops ahead of the newline, which is left for Next. Without one, find gives npos, and Take
  // clips that to what remains.
  const std::string_view line = Take(_rest.find('\n'));
  return line.substr(0, line.find_last_not_of(Spaces) + 1);
}

std::optional<std::string_view> Lexer::AngledName() {
  SkipSpace();
  const std::size_t end = _rest.find_first_of(">\n");
  if (!_rest.starts_with('<') || At(_rest, end) != '>') return std::nullopt;
  return Take(end + 1).substr(1, end - 1);
}

bool Lexer::SkipSpace() {
  for (bool skipped = false;; skipped = true) {
    if (IsOneOf(At(_rest, 0), Spaces)) {
      Take(1);
    } else if (_rest.starts_with("//")) {
      Take(_rest.find('\n'));
    } else if (_rest.starts_with("/*")) {
      // Searches from 2, so that the star of the opening mark cannot serve in the closing one too.
      const std::size_t end = _rest.find("*/", 2);
      if (end == std::string_view::npos) _diagnostics.Fail(_position, Code::UnclosedComment, "comment is not closed");
      _position.line += static_cast<std::uint32_t>(std::ranges::count(Take(end + 2), '\n'));
    } else {
      return skipped;
    }
  }
}

std::string_view Lexer::Take(std::size_t length) {
  const std::string_view taken = _rest.substr(0, length);
  _rest.remove_prefix(taken.size());
  return taken;
}

std::string JoinLines(std::string_view text) {
  std::string joined;
  joined.reserve(text.size());
  std::size_t owed = 0;
  for (std::size_t end = 0; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const bool continues = line.ends_with('\\');
    joined.append(line.substr(0, line.size() - continues));
    ++owed;
    if (!continues) joined.append(std::exchange(owed, 0), '\n');
  }
  return joined.append(text);
}

std::optional<Number> ReadNumber(std::string_view text) {
  const bool isHexadecimal = text.starts_with("0x") || text.starts_with("0X");
  // Hexadecimal is told apart first, because e and f are digits there.
  if (!isHexadecimal && text.find_first_of(".eEfFhH") != std::string_view::npos) {
    if (IsOneOf(text.back(), "fFhH")) text.remove_suffix(1);
    const auto value = ReadAll<double>(text, std::chars_format::general);
    // Values just above the greatest float, such as 3.4028235e38, are let through and clamped to
    // it; beyond the bound the number is refused.
    if (!value || *value > 0x1.fffffefp127) return std::nullopt;
    return Number{std::min<double>(*value, std::numeric_limits<float>::max()), false};
  }
  text = text.substr(0, text.find_last_not_of("uUlL") + 1);
  // A leading 0 means octal: 010 is 8, and 08 is refused. Anything above 4294967295 is refused as
  // well.
  const auto value = isHexadecimal ? ReadAll<std::uint32_t>(text.substr(2), 16)
                                   : ReadAll<std::uint32_t>(text, text.starts_with('0') ? 8 : 10);
  if (!value) return std::nullopt;
  return Number{static_cast<double>(*value), true};
}

std::optional<std::uint32_t> ReadDecimal(std::string_view text) { return ReadAll<std::uint32_t>(text, 10); }

int Precedence(const Token& token) {
  // The end token gives 0 too, which ends the evaluator's loop over operators.
  if (token.kind != Token::Kind::Symbol) return 0;
  for (const auto& [text, precedence] : BinaryOperators) {
    if (text[0] == token.text[0] && token.Is(text)) return precedence;
  }
  return 0;
}

}  // namespace Sarnel::Headless::Hlsl
