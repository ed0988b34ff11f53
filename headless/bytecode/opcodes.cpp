/*
 * Keeps the properties of the instructions in one compile-time table and finds a row by the number
 * that stands in a token. A row says whether a destination follows the opcode, what is taken from
 * each source and how many slots the instruction costs in each profile. The token reader and
 * writer step through operands by it, and the validator draws slot costs and operand kinds from
 * it. An index built from the rows makes a lookup a single array access, with null for a number
 * that has no row.
 */
#include "headless/bytecode/opcodes.h"

namespace Sarnel::Headless::Bytecode {
namespace {

using enum Operand;

// Has to be negative, since 0 is a real cost: label exists in vs_2_0 and takes no slot there, and
// IsIn tells presence by a value of at least 0.
constexpr std::int8_t No = -1;

// The slot columns stand in the order of Profile: vs_1_1, vs_2_0, ps_2_0. Sources left out become
// Operand::None, at which SourceCount stops, so real ones must come first. The last row must have
// the highest number, because ByNumber takes its size from it.
constexpr OpcodeInfo Opcodes[] = {
    // clang-format off
    {Opcode::Nop,     "nop",     false, {},                         { 1,  1,  1}},
    {Opcode::Mov,     "mov",     true,  {Masked},                   { 1,  1,  1}},
    {Opcode::Add,     "add",     true,  {Masked, Masked},           { 1,  1,  1}},
    {Opcode::Sub,     "sub",     true,  {Masked, Masked},           { 1,  1,  1}},
    {Opcode::Mad,     "mad",     true,  {Masked, Masked, Masked},   { 1,  1,  1}},
    {Opcode::Mul,     "mul",     true,  {Masked, Masked},           { 1,  1,  1}},
    {Opcode::Rcp,     "rcp",     true,  {Scalar},                   { 1,  1,  1}},
    {Opcode::Rsq,     "rsq",     true,  {Scalar},                   { 1,  1,  1}},
    {Opcode::Dp3,     "dp3",     true,  {Three, Three},             { 1,  1,  1}},
    {Opcode::Dp4,     "dp4",     true,  {Four, Four},               { 1,  1,  1}},
    {Opcode::Min,     "min",     true,  {Masked, Masked},           { 1,  1,  1}},
    {Opcode::Max,     "max",     true,  {Masked, Masked},           { 1,  1,  1}},
    {Opcode::Slt,     "slt",     true,  {Masked, Masked},           { 1,  1, No}},
    {Opcode::Sge,     "sge",     true,  {Masked, Masked},           { 1,  1, No}},
    {Opcode::Exp,     "exp",     true,  {Scalar},                   {10,  1,  1}},
    {Opcode::Log,     "log",     true,  {Scalar},                   {10,  1,  1}},
    {Opcode::Lit,     "lit",     true,  {Four},                     { 1,  3, No}},
    {Opcode::Dst,     "dst",     true,  {Four, Four},               { 1,  1, No}},
    {Opcode::Lrp,     "lrp",     true,  {Masked, Masked, Masked},   {No,  2,  2}},
    {Opcode::Frc,     "frc",     true,  {Masked},                   { 3,  1,  1}},
    {Opcode::M4x4,    "m4x4",    true,  {Four, Four},               { 4,  4,  4}, 4},
    {Opcode::M4x3,    "m4x3",    true,  {Four, Four},               { 3,  3,  3}, 3},
    {Opcode::M3x4,    "m3x4",    true,  {Three, Three},             { 4,  4,  4}, 4},
    {Opcode::M3x3,    "m3x3",    true,  {Three, Three},             { 3,  3,  3}, 3},
    {Opcode::M3x2,    "m3x2",    true,  {Three, Three},             { 2,  2,  2}, 2},
    {Opcode::Call,    "call",    false, {Label},                    {No,  2, No}},
    {Opcode::CallNz,  "callnz",  false, {Label, Boolean},           {No,  3, No}},
    {Opcode::Loop,    "loop",    false, {LoopCounter, Integer},     {No,  3, No}},
    {Opcode::Ret,     "ret",     false, {},                         {No,  1, No}},
    {Opcode::EndLoop, "endloop", false, {},                         {No,  2, No}},
    {Opcode::Label,   "label",   false, {Label},                    {No,  0, No}},
    {Opcode::Pow,     "pow",     true,  {Scalar, Scalar},           {No,  3,  3}},
    {Opcode::Crs,     "crs",     true,  {Three, Three},             {No,  2,  2}},
    {Opcode::Sgn,     "sgn",     true,  {Masked, Scratch, Scratch}, {No,  3, No}},
    {Opcode::Abs,     "abs",     true,  {Masked},                   {No,  1,  1}},
    {Opcode::Nrm,     "nrm",     true,  {Three},                    {No,  3,  3}},
    {Opcode::SinCos,  "sincos",  true,  {Scalar, Four, Four},       {No,  8,  8}},
    {Opcode::Rep,     "rep",     false, {Integer},                  {No,  3, No}},
    {Opcode::EndRep,  "endrep",  false, {},                         {No,  2, No}},
    {Opcode::If,      "if",      false, {Boolean},                  {No,  3, No}},
    {Opcode::Else,    "else",    false, {},                         {No,  1, No}},
    {Opcode::EndIf,   "endif",   false, {},                         {No,  1, No}},
    {Opcode::Mova,    "mova",    true,  {Masked},                   {No,  1, No}},
    {Opcode::TexKill, "texkill", true,  {},                         {No, No,  1}},
    {Opcode::TexLd,   "texld",   true,  {Two, Sampler},             {No, No,  1}},
    {Opcode::ExpP,    "expp",    true,  {Scalar},                   { 1,  1, No}},
    {Opcode::LogP,    "logp",    true,  {Scalar},                   { 1,  1, No}},
    {Opcode::Cmp,     "cmp",     true,  {Masked, Masked, Masked},   {No, No,  1}},
    {Opcode::Dp2Add,  "dp2add",  true,  {Two, Two, Scalar},         {No, No,  2}},
    // clang-format on
};

// With dp2add, number 90, as the last row, the index has 91 entries. Those in the gaps between the
// opcodes, such as 31 and 41, stay null.
constexpr auto ByNumber = [] {
  std::array<const OpcodeInfo*, static_cast<std::size_t>(std::end(Opcodes)[-1].opcode) + 1> index{};
  // A number above the last row's would index past the array, which is a compile error here, as
  // the lambda runs in a constant expression.
  for (const OpcodeInfo& info : Opcodes) index[static_cast<std::size_t>(info.opcode)] = &info;
  return index;
}();

}  // namespace

// The bound is tested first because the number may come straight from a token: 200 fails the test,
// while 31 passes it and finds a null entry. Describe dereferences the result untested, so a new
// Opcode needs a row as well.
const OpcodeInfo* FindOpcode(std::uint32_t number) { return number < ByNumber.size() ? ByNumber[number] : nullptr; }

}  // namespace Sarnel::Headless::Bytecode
