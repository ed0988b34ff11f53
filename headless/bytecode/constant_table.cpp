/*
 * Packs a shader's constants into one block of words: a header, then texts, types, default values
 * and records linked by byte offsets. Serialize uses a TableWriter once, and its Write appends
 * what a record refers to before the record itself, since each append returns the offset to store.
 * Only the header comes first, as reserved space that is filled in at the end. RegistersPerElement
 * is separate and works out the register count of a type.
 */
#include "headless/bytecode/constant_table.h"

#include <cstring>
#include <span>

namespace Sarnel::Headless::Bytecode {
namespace {

/// What a comment token can hold, less the word that marks the comment as a constant table.
constexpr std::size_t MaxWords = 0x7FFF - 1;

// The stored records. They refer to one another, and to texts, by byte offsets from the start of the header.
struct StoredHeader {
  std::uint32_t size, creator, version, constantCount, constants, flags, target;
};

struct StoredConstant {
  std::uint32_t name;
  RegisterSet set;
  std::uint16_t firstRegister, registerCount, reserved;
  std::uint32_t type, defaultValue;
};

struct StoredType {
  TypeClass typeClass;
  BaseType base;
  std::uint16_t rows, columns, elements, memberCount;
  std::uint32_t members;
};

struct StoredMember {
  std::uint32_t name, type;
};

// The records are copied out byte for byte, so any change in their size would change the stored
// layout.
static_assert(sizeof(StoredHeader) == 28 && sizeof(StoredConstant) == 20 && sizeof(StoredType) == 16);

class TableWriter {
public:
  std::vector<std::uint32_t> Write(const ProfileInfo& profile, const std::vector<Constant>& constants) && {
    // Seven words are set aside for the header. Nothing else can therefore start at offset 0,
    // which leaves 0 free to mean that there is no array.
    _words.resize(sizeof(StoredHeader) / 4);
    std::vector<StoredConstant> stored;
    stored.reserve(constants.size());
    for (const Constant& constant : constants) {
      stored.push_back({AddText(constant.name), constant.set, constant.firstRegister, constant.registerCount, 0,
                        AddType(constant.type), AddArray(constant.defaultValue)});
    }
    const StoredHeader header{.size = sizeof(StoredHeader),
                              .creator = AddText("Sarnel HLSL compiler"),
                              .version = profile.versionToken,
                              .constantCount = static_cast<std::uint32_t>(stored.size()),
                              .constants = AddArray(stored),
                              .flags = 0,
                              .target = AddText(profile.name)};
    // Has to wait until here, because each append may move the words to new storage.
    std::memcpy(_words.data(), &header, sizeof header);
    return std::move(_words);
  }

private:
  /// Appends `size` bytes and at least `padding` zeroes, up to a whole word, and gives their offset.
  std::uint32_t Add(const void* data, std::size_t size, std::size_t padding = 0) {
    const std::size_t start = _words.size();
    // New words are zero, so the padding needs no writing: four characters and their terminator
    // take two words, three take one. Size and padding must not both be 0, or the next line would
    // index past the end.
    _words.resize(start + (size + padding + 3) / 4);
    std::memcpy(&_words[start], data, size);
    return static_cast<std::uint32_t>(start * 4);
  }

  std::uint32_t AddText(std::string_view text) { return Add(text.data(), text.size(), 1); }

  template <class Item>
  std::uint32_t AddArray(const std::vector<Item>& items) {
    return items.empty() ? 0 : Add(items.data(), std::span(items).size_bytes());
  }

  std::uint32_t AddType(const ConstantType& type) {
    std::vector<StoredMember> members;
    members.reserve(type.members.size());
    // Nested types are written first, by recursion. Equal names and types are not shared but
    // written again.
    for (const StructMember& member : type.members) members.push_back({AddText(member.name), AddType(member.type)});
    const auto memberCount = static_cast<std::uint16_t>(members.size());
    const StoredType stored{type.typeClass, type.base,   type.rows,        type.columns,
                            type.elements,  memberCount, AddArray(members)};
    return Add(&stored, sizeof stored);
  }

  std::vector<std::uint32_t> _words;
};

}  // namespace

// Counts one element only, so callers multiply by the type's own element count, as the loop does
// for members: 3 elements of 2 registers add 6.
std::size_t RegistersPerElement(const ConstantType& type, RegisterSet set) {
  if (type.typeClass == TypeClass::Struct) {
    std::size_t count = 0;
    for (const StructMember& member : type.members)
      count += member.type.elements * RegistersPerElement(member.type, set);
    return count;
  }
  // Each component takes a register of its own here, so 2 rows by 3 columns need 6.
  if (set == RegisterSet::Bool) return std::size_t{type.rows} * type.columns;
  // A matrix stored by columns with 4 rows and 3 columns takes 3 registers, and one stored by rows
  // takes 4.
  return type.typeClass == TypeClass::MatrixColumns ? type.columns : type.rows;
}

std::optional<std::vector<std::uint32_t>> Serialize(Profile profile, const std::vector<Constant>& constants) {
  std::vector<std::uint32_t> words = TableWriter().Write(Describe(profile), constants);
  if (words.size() > MaxWords) return std::nullopt;
  return words;
}

}  // namespace Sarnel::Headless::Bytecode
