#pragma once

#include "MixedText.h"
#include "core/Cp1251.h"
#include "core/TextEncoding.h"

#include <cstddef>
#include <string>

namespace bench {

// One text in two files: size bytes of UTF-8 with LF line breaks, as a Linux editor writes them,
// and the same characters in code page 1251 with CR LF, as Glimt writes them. The characters are
// the mixed prose of mixedText(), about two bytes in UTF-8 for each Cyrillic letter.
struct SameText {
    std::string utf8;
    std::string cp1251;
};

inline SameText sameText(std::size_t size) {
    std::u16string text = glimt::cp1251::decode(mixedText(size));
    std::u16string lf;
    lf.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            lf += text[i];
    std::string utf8 = glimt::encodeUnicode(lf, {glimt::Encoding::Utf8, false});
    // Cut to the size at a character's first byte.
    std::size_t cut = std::min(size, utf8.size());
    while (cut > 0 && cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    utf8.resize(cut);
    std::u16string kept = glimt::decodeUnicode(utf8, {glimt::Encoding::Utf8, false});
    std::u16string crlf;
    crlf.reserve(kept.size() * 2);
    for (const char16_t u : kept) {
        if (u == u'\n')
            crlf += u'\r';
        crlf += u;
    }
    return {std::move(utf8), glimt::cp1251::encode(crlf)};
}

} // namespace bench
