/*
 * Runs the compiler's stages in order, with one `Diagnostics` shared by them all. An error in any
 * stage unwinds to `Compile` as a `Failure`, and the messages logged up to then are still
 * returned.
 */
#include "headless/hlsl/compile.h"

#include "headless/hlsl/generate/generate.h"
#include "headless/hlsl/lower/lowering.h"
#include "headless/hlsl/parse/parser.h"
#include "headless/hlsl/preprocess/preprocess.h"

namespace Sarnel::Headless::Hlsl {
namespace {

Program RunStages(Diagnostics& diagnostics, const Request& request) {
  const std::optional<Bytecode::Profile> profile = Bytecode::ProfileNamed(request.profile);
  // `Fail` does not return, so `*profile` is only reached with a value.
  if (!profile) {
    diagnostics.Fail({}, Code::UnknownProfile,
                     "the profile " + Quoted(request.profile) + " is none of vs_1_1, vs_2_0 and ps_2_0");
  }
  const auto fold = [&](const Expression& expression) { return Lowering::Fold(diagnostics, *profile, expression); };

  Texts texts;
  const std::vector<Token> tokens = Preprocess(diagnostics, texts, request);
  const Unit unit = Parser(diagnostics, tokens, *profile, fold).Parse();
  return Generate(diagnostics, Lowering(diagnostics, *profile).LowerShader(unit, request.entryPoint));
}

}  // namespace

Result Compile(const Request& request) {
  Diagnostics diagnostics;
  try {
    // Braces evaluate from left to right, so the messages are taken after the stages have added
    // theirs.
    return {RunStages(diagnostics, request), diagnostics.TakeMessages()};
  } catch (const Failure&) {
    return {std::nullopt, diagnostics.TakeMessages()};
  }
}

}  // namespace Sarnel::Headless::Hlsl
