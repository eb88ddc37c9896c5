#pragma once

#include <array>

namespace glimt {

// Latin letters whose shapes have a Cyrillic twin. The set is deliberately not a mirror of the
// Cyrillic one: it has "y" but not "Y", and has "I", "i", "l", "n", "u".
inline constexpr std::array<unsigned char, 25> LatinLookAlikes = {
    'A', 'a', 'B', 'C', 'c', 'E', 'e', 'H', 'I', 'i', 'K', 'k', 'l',
    'M', 'm', 'n', 'O', 'o', 'P', 'p', 'T', 'u', 'X', 'x', 'y'};

// Cyrillic letters with a Latin twin, as code page 1251 bytes: А а В С с Е е Н К к М м О о Р р Т Х
// х У у. No small "в", "н" or "т": their small forms do not look Latin.
inline constexpr std::array<unsigned char, 21> CyrillicLookAlikes = {
    0xC0, 0xE0, 0xC2, 0xD1, 0xF1, 0xC5, 0xE5, 0xCD, 0xCA, 0xEA, 0xCC,
    0xEC, 0xCE, 0xEE, 0xD0, 0xF0, 0xD2, 0xD5, 0xF5, 0xD3, 0xF3};

} // namespace glimt
