/*
 * Runs the HLSL preprocessor on short strings and compares the tokens and messages as one line of
 * text. The first tests cover macros, conditions and error positions without any includes. The
 * rest pass in an includer that records its calls, which shows that each opened file is closed
 * again, inner before outer, on success, on an error and on an exception.
 */
#include "headless/hlsl/preprocess/preprocess.h"

#include <gmock/gmock.h>

#include <map>

namespace Sarnel::Headless::Hlsl {
namespace {

using testing::ElementsAre;

/// The tokens with a space between them, and then the messages.
std::string Preprocessed(std::string_view source, Includer* includer = nullptr) {
  // The diagnostics live outside the try block so that messages reported before a failure can
  // still be taken after it.
  Diagnostics diagnostics;
  Texts texts;
  std::string text;
  try {
    for (const Token& token : Preprocess(diagnostics, texts, {source, "", "", includer})) {
      text.append(text.empty() ? "" : " ").append(token.text);
    }
  } catch (const Failure&) {
    // Only Failure is turned into text. Any other exception, such as one thrown by an includer,
    // passes on to the test.
    text = "failed: ";
  }
  return text + diagnostics.TakeMessages();
}

TEST(Preprocessor, ExpandsAndSkips) {
  // A macro is not expanded again inside its own expansion: A gives B + A, and B gives an A that
  // stays, hence "A + A". An operand of # or ## is used unexpanded, so S(N) would give "N" while
  // T(N) gives "4", but a pasted name is scanned again: x and N make xN, then ok. Skipped groups
  // are not checked, and 1 / 0 is no error where its value is not needed.
  const std::pair<const char*, const char*> cases[] = {
      {"a/* b\n*/c // d\ne\\\r\nf 1.e-3f 1.xx a<=b", "a c ef 1.e-3f 1 . xx a <= b"},
      {"DIRECT3D_VERSION D3DX_VERSION\n#if DIRECT3D && D3DX\nboth\n#endif", "0x900 0x901 both"},
      {"#define A B + A\n#define B A\nA\n#undef A\nA B", "A + A A A"},
      {"#define F(a, b) b - a\nF((1, 2),\n F(3, 4)) F", "4 - 3 - ( 1 , 2 ) F"},
      {"#define F (x)\n#define G() 1\n#define H G\nF H()", "( x ) 1"},
      {"#define F(x) x F\nF(F(1))(2)", "1 F F ( 2 )"},
      {"#define S(x) #x\n#define T(x) S(x)\n#define N 4\nS(N+  1) T(N)", R"("N+ 1" "4")"},
      {"#define J(a, b, c) [a##b ## c]\n#define N 4\n#define xN ok\nJ(x, , N) J(, N, ) J(1 2, 3, 4 5)",
       "[ ok ] [ 4 ] [ 1 234 5 ]"},
      {"#if 0\n#if ? '\n#bad\n#else\na\n#endif\n#elif 2 > 1\nb\n#elif 1 / 0\nc\n#else\nd\n#endif", "b"},
      {"#define A\n#ifdef A\na\n#endif\n#ifndef A\nb\n#else\nc\n#endif\n # \n", "a c"},
      {"#define A 2\n#if defined A && !defined(B) && B == 0 && 1 + A * 3 == 7 && (1 << 4 | 1) % 5 == A\na\n#endif",
       "a"},
      {"#if (0 && 1 / 0) || (1 ? -1 < ~-1 : 1 % 0)\na\n#endif", "a"},
  };
  for (const auto& [source, tokens] : cases) EXPECT_EQ(Preprocessed(source), tokens) << source;
}

TEST(Preprocessor, ReportsFaultsWhereTheyAre) {
  const std::pair<const char*, const char*> cases[] = {
      {"/*\n*/ a \\\n b\n#error  don't, ever \r\n", "failed: (4): error X1503: #error don't, ever\n"},
      {"#line 40 \"other.h\"\n\n#error", "failed: other.h(41): error X1503: #error \n"},
      {"#define A 1\n#define A 1\n#define A 2\n#pragma what\nA",
       "2(3): warning X1519: macro 'A' is redefined\n(4): warning X1568: unknown pragma 'what'\n"},
      {"#include \"a.h\"",
       "failed: (1): error X1505: include interface required to support #include from resource or memory\n"},
      {"\n#if 1\n", "failed: (2): error X1500: #if has no #endif\n"},
      {"#if 1\n#else\n#else", "failed: (3): error X1500: unexpected #else\n"},
      {"#if 1 / 0", "failed: (1): error X1500: division by zero in a condition\n"},
      {"#if 1 2", "failed: (1): error X1500: syntax error: unexpected token '2'\n"},
      {"#define F(a) a\nF(1, 2)", "failed: (2): error X1516: wrong number of arguments for macro 'F'\n"},
      {"#define F(a) a##+\nF(1)", "failed: (2): error X1516: ## gives '1+', not one token\n"},
      {"#define F(a) #b", "failed: (1): error X1500: syntax error: unexpected token 'b'\n"},
      {"a\n/* b", "failed: (2): error X1001: comment is not closed\n"},
  };
  for (const auto& [source, messages] : cases) EXPECT_EQ(Preprocessed(source), messages) << source;
}

/// Serves copies that have no terminating zero and are freed when closed, and notes each call.
class Files final : public Includer {
public:
  explicit Files(std::map<std::string, std::string> files) : _files(std::move(files)) {}

  std::optional<std::string_view> Open(bool isSystem, const std::string& name, const char* parent) override {
    // The parent is looked up by its address among the open files; at() throws if it was closed
    // too soon or is not a pointer that Open returned.
    calls.push_back((isSystem ? "<" + name + ">" : name) + (parent ? " from " + _open.at(parent).first : ""));
    if (name == "throws") throw std::bad_alloc();
    // Checked first, because operator[] would add an empty file under a missing name.
    if (!_files.contains(name)) return std::nullopt;
    std::vector<char> text(_files[name].begin(), _files[name].end());
    const std::string_view view(text.data(), text.size());
    // Moving the vector keeps its buffer, so the view stays valid, and its address is the key that
    // Close and later parents use.
    _open[view.data()] = {name, std::move(text)};
    return view;
  }

  void Close(std::string_view text) noexcept override {
    // Taking the entry out frees the copy at the end of this statement, so nothing may read the
    // text afterwards. The text must be one that is still open.
    calls.push_back("close " + _open.extract(text.data()).mapped().first);
  }

  std::vector<std::string> calls;

private:
  std::map<std::string, std::string> _files;
  std::map<const char*, std::pair<std::string, std::vector<char>>> _open;
};

TEST(Includes, OpenWithTheirParentAndCloseAtTheirEnd) {
  // The // inside the brackets belongs to the file name and does not start a comment.
  Files files({{"a.h", "#include <d//b.h>\na"}, {"d//b.h", "#define B b"}, {"empty", ""}});
  EXPECT_EQ(Preprocessed("#include \"a.h\"\n#define E \"empty\"\n#include E\nB", &files), "a b");
  EXPECT_THAT(files.calls,
              ElementsAre("a.h", "<d//b.h> from a.h", "close d//b.h", "close a.h", "empty", "close empty"));
}

TEST(Includes, CloseOnEveryWayOut) {
  // Each source below defines NEXT differently, so the same file "a" leads to a missing, a faulty
  // or a throwing include.
  Files files({{"a", "#include NEXT"}, {"bad", "\n#endif"}});
  EXPECT_EQ(Preprocessed("#define NEXT \"missing\"\n#include \"a\"", &files),
            "failed: error X1507: failed to open source file: 'missing'\n");
  // The #if stands in the outer file, and an #endif in an included file cannot close it.
  EXPECT_EQ(Preprocessed("#define NEXT \"bad\"\n#if 1\n#include \"a\"", &files),
            "failed: bad(2): error X1500: unexpected #endif\n");
  EXPECT_THROW(Preprocessed("#define NEXT \"throws\"\n#include \"a\"", &files), std::bad_alloc);
  // The calls of all three runs add up here. "missing" and "throws" were never opened, so they
  // have no close.
  EXPECT_THAT(files.calls, ElementsAre("a", "missing from a", "close a",           //
                                       "a", "bad from a", "close bad", "close a",  //
                                       "a", "throws from a", "close a"));
}

TEST(Includes, NestThirtyOneDeep) {
  std::map<std::string, std::string> chain{{"0", "end"}};
  for (int i = 1; i <= 31; ++i) chain[std::to_string(i)] = "#include \"" + std::to_string(i - 1) + '"';
  Files files(chain);
  // The files "30" down to "0" make 31 open at once, which is still allowed.
  EXPECT_EQ(Preprocessed("#include \"30\"", &files), "end");
  EXPECT_EQ(Preprocessed("#include \"31\"", &files), "failed: 1(1): error X1506: too many nested #includes\n");
  // Starting from "31", the limit is met in "1" before "0" is requested. Both runs thus open and
  // close 31 files, 4 * 31 calls in all.
  EXPECT_EQ(files.calls.size(), 4 * 31u);
}

}  // namespace
}  // namespace Sarnel::Headless::Hlsl
