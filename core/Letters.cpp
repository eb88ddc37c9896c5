#include "Letters.h"

#include "Twins.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>
#include <string_view>

namespace glimt::words {

namespace {

std::uint16_t askIcu(char32_t c) {
    const auto cp = static_cast<UChar32>(c);
    switch (c) {
    case U'\r':
        return kind::CarriageReturn;
    case U'\n':
        return kind::LineFeed;
    case U'.':
    case U'!':
    case U'?':
    case U'\u2026':
        return kind::SentenceEnd;
    case U'-':
    case U'\u2010':
    case U'\u2011':
        return kind::Hyphen;
    case U'_':
        return kind::Digit;
    default:
        break;
    }
    if (c >= U'0' && c <= U'9')
        return kind::Digit;
    if (U_GET_GC_MASK(cp) & U_GC_M_MASK)
        return kind::Mark;
    if (!u_isalpha(cp))
        return 0;
    std::uint16_t k = kind::Letter;
    if (std::u32string_view(U"IVXLCDM").find(c) == std::u32string_view::npos)
        k |= kind::NotRoman;
    UErrorCode error = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(cp, &error);
    const bool twin = twinOf(c) != 0;
    const bool core = hasCoreTwin(c);
    // Latin letters of no case (the clicks "ǀ ǁ ǂ ǃ", the glottal stop "ʔ", the ordinals "ª º")
    // are phonetic signs that Cyrillic writing borrows as they are ("ǂУнкве"): they belong to
    // neither alphabet, and a word holding one is judged by its other letters.
    if (U_SUCCESS(error) && script == USCRIPT_LATIN && u_charType(cp) == U_OTHER_LETTER)
        return k;
    if (U_SUCCESS(error) && script == USCRIPT_LATIN) {
        k |= kind::Latin;
        if (!twin)
            k |= kind::LatinNoTwin;
        if (!core)
            k |= kind::LatinNoCoreTwin;
    } else if (U_SUCCESS(error) && script == USCRIPT_CYRILLIC) {
        k |= kind::Cyrillic;
        if (!twin)
            k |= kind::CyrillicNoTwin;
        if (!core)
            k |= kind::CyrillicNoCoreTwin;
    } else {
        k |= kind::OtherScript;
    }
    return k;
}

const std::array<std::uint16_t, FastKinds>& table() {
    static const std::array<std::uint16_t, FastKinds> t = [] {
        std::array<std::uint16_t, FastKinds> a{};
        for (char32_t c = 0; c < FastKinds; ++c)
            a[c] = askIcu(c);
        return a;
    }();
    return t;
}

} // namespace

std::uint16_t kindOf(char32_t c) {
    if (c < FastKinds)
        return table()[c];
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return askIcu(c);
}

const std::uint16_t* fastKindTable() {
    return table().data();
}

} // namespace glimt::words
