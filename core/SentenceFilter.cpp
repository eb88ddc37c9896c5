/*
 * Fills the class tables that the look ahead reads, one row for code page 1251 and four for UTF-8,
 * where the byte before picks the row.
 */
#include "SentenceFilter.h"

#include "Cp1251.h"
#include "Letters.h"

namespace glimt::words {

namespace {

std::uint8_t classOf(char32_t c, std::uint8_t latin, std::uint8_t cyrillic, std::uint8_t genuine,
                     std::uint8_t bail, std::uint8_t stop) {
    const std::uint16_t k = kindOf(c);
    if (k & (kind::CarriageReturn | kind::LineFeed | kind::SentenceEnd))
        return stop;
    if (k & kind::OtherScript)
        return bail;
    if (k & kind::Latin)
        return latin | ((k & kind::LatinNoCoreTwin) && (k & kind::NotRoman) ? genuine : 0);
    if (k & kind::Cyrillic)
        return cyrillic | ((k & kind::CyrillicNoCoreTwin) ? genuine : 0);
    return 0;
}

} // namespace

SentenceFilter::SentenceFilter(Bytes bytes) : utf8_(bytes == Bytes::Utf8) {
    const auto cls = [](char32_t c) {
        return classOf(c, Latin, Cyrillic, GenuineSure, Bail, Stop);
    };
    if (bytes == Bytes::Cp1251) {
        for (int b = 0; b < 256; ++b)
            table_[0][b] = cls(cp1251::toUnicode(static_cast<unsigned char>(b)));
        return;
    }
    // Whatever is not filled in below stays Bail: a stray continuation byte, a longer sequence's
    // lead, or ASCII right after a lead.
    for (auto& row : table_)
        row.fill(Bail);
    for (int b = 0; b < 0x80; ++b)
        table_[0][b] = cls(char32_t(b));
    // Lead bytes the look ahead follows: U+0080..00BF, and Cyrillic U+0400..047F.
    constexpr unsigned char Leads[] = {0xC2, 0xD0, 0xD1};
    for (int row = 1; row <= 3; ++row) {
        const unsigned lead = Leads[row - 1];
        table_[0][lead] = 0;
        next_[lead] = std::uint8_t(row);
        // 0xD0 0x90 gives 0x10 << 6 | 0x10, U+0410. The letter's class sits on the second byte;
        // Continuation marks that byte so that the pair counts as one character.
        for (int c = 0x80; c < 0xC0; ++c)
            table_[row][c] = cls(char32_t((lead & 0x1F) << 6 | (c & 0x3F))) | Continuation;
    }
}

} // namespace glimt::words
