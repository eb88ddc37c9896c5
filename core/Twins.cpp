/*
 * Finds a letter's look-alike in the other alphabet. Both queries go through find, which reads a
 * table of pointers into Pairs, built on first use, where null means no twin.
 */
#include "Twins.h"

#include <array>
#include <utility>

namespace glimt::words {

namespace {

struct Pair {
    char32_t latin, cyrillic;
    bool core;
};

// A letter may stand in one pair only: table() holds one pointer for each, so a later pair would
// replace an earlier one.
constexpr std::array<Pair, 24> Pairs{{
    {U'A', U'\u0410', true},       {U'B', U'\u0412', true},       {U'E', U'\u0415', true},
    {U'K', U'\u041A', true},       {U'M', U'\u041C', true},       {U'H', U'\u041D', true},
    {U'O', U'\u041E', true},       {U'P', U'\u0420', true},       {U'C', U'\u0421', true},
    {U'T', U'\u0422', true},       {U'X', U'\u0425', true},       {U'a', U'\u0430', true},
    {U'e', U'\u0435', true},       {U'o', U'\u043E', true},       {U'p', U'\u0440', true},
    {U'c', U'\u0441', true},       {U'y', U'\u0443', true},       {U'x', U'\u0445', true},
    {U'I', U'\u0406', false},      {U'i', U'\u0456', false},      {U'\u00CF', U'\u0407', false},
    {U'\u00EF', U'\u0457', false}, {U'\u00CB', U'\u0401', false}, {U'\u00EB', U'\u0451', false},
}};

// Every twin lies below U+0460: one look-up in a table made once.
constexpr char32_t Reach = 0x460;

const std::array<const Pair*, Reach>& table() {
    static const std::array<const Pair*, Reach> t = [] {
        std::array<const Pair*, Reach> a{};
        // Taken by reference, because the table keeps these addresses; those of a loop copy would
        // dangle.
        for (const Pair& p : Pairs)
            a[p.latin] = a[p.cyrillic] = &p;
        return a;
    }();
    return t;
}

const Pair* find(char32_t letter) {
    return letter < Reach ? table()[letter] : nullptr;
}

} // namespace

char32_t twinOf(char32_t letter) {
    const Pair* p = find(letter);
    if (!p)
        return 0;
    return p->latin == letter ? p->cyrillic : p->latin;
}

// Both letters of a pair get the same answer: false for Latin "i" and for U+0456, though twinOf
// turns each into the other.
bool hasCoreTwin(char32_t letter) {
    const Pair* p = find(letter);
    return p && p->core;
}

} // namespace glimt::words
