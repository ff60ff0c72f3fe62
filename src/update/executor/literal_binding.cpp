#include "update/executor/literal_binding.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace akt {
namespace {

// Character sets by their numbers in RDB$CHARACTER_SETS.
constexpr int kNone = 0;
constexpr int kOctets = 1;
constexpr int kAscii = 2;
constexpr int kUnicodeFss = 3;
constexpr int kUtf8 = 4;

// The sets of one byte a character (DOS, ISO8859, WIN125x, KOI8, ...), whose engine takes every byte.
bool isOneByteSet(int set) {
    return set == kNone || set == kOctets || (set >= 9 && set <= 23) || (set >= 34 && set <= 40) ||
           (set >= 45 && set <= 55) || (set >= 58 && set <= 60) || (set >= 63 && set <= 66);
}

bool isAscii(const std::string& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool textFits(const std::string& bytes, const ParameterType& type) {
    if (isOneByteSet(type.characterSet))
        return bytes.size() <= std::size_t(type.bytes);
    const int bytesPerCharacter = type.characterSet == kAscii        ? 1
                                  : type.characterSet == kUnicodeFss ? 3
                                  : type.characterSet == kUtf8       ? 4
                                                                     : 0;
    // ASCII bytes are one character each in these sets.
    return bytesPerCharacter > 0 && isAscii(bytes) && bytes.size() <= std::size_t(type.bytes / bytesPerCharacter);
}

bool numberFits(const Literal& literal, const ParameterType& type) {
    if (type.bytes != 2 && type.bytes != 4 && type.bytes != 8)
        return false;
    const std::int64_t largest =
        type.bytes == 8 ? std::numeric_limits<std::int64_t>::max() : (std::int64_t(1) << (8 * type.bytes - 1)) - 1;
    const std::int64_t smallest = -largest - 1;
    std::int64_t value = literal.number;
    // More digits after the point: the value grows by a power of ten. Fewer: the engine rounds it to a value
    // no larger than the digits it has.
    for (int shift = literal.scale - type.scale; shift > 0; --shift) {
        if (value > largest / 10 || value < smallest / 10)
            return false;
        value *= 10;
    }
    return value <= largest && value >= smallest;
}

} // namespace

bool bindsUnchanged(const Literal& literal, const ParameterType& type) {
    switch (literal.kind) {
    case Literal::Kind::Text:
        return type.kind == ParameterType::Kind::Text && textFits(literal.text, type);
    case Literal::Kind::ExactNumber:
        return type.kind == ParameterType::Kind::ExactNumber && numberFits(literal, type);
    }
    return false;
}

} // namespace akt
