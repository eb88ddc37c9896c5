#include "DocumentText.h"

#include "RichEdit.h"
#include "TextAdapters.h"
#include "core/Cp1251.h"

#include <QString>

#include <algorithm>

namespace platform {

namespace {

bool qtHoldsWhole(std::u16string_view text) {
    return std::none_of(text.begin(), text.end(), [](char16_t u) {
        return u == char16_t(0x2029) || u == char16_t(0xFDD0) || u == char16_t(0xFDD1);
    });
}

struct Decoded {
    glimt::DocumentFormat format;
    QString text; // null for code page 1251
};

Decoded decode(std::string_view bytes) {
    const glimt::TextFormat detected = glimt::detectFormat(bytes);
    if (detected.encoding == glimt::Encoding::Cp1251)
        return {};
    // Straight into the string the editor takes, with no copy in between: a byte order mark
    // inside the text is a character like any other, and stays.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(text.data());
    text.truncate(glimt::decodeUnicode(bytes, detected, begin) - begin);
    if (!qtHoldsWhole(unitsView(text)))
        return {};
    return {{detected, glimt::firstLineBreak(unitsView(text))}, std::move(text)};
}

} // namespace

glimt::DocumentFormat documentFormatOf(std::string_view bytes) {
    return decode(bytes).format;
}

glimt::DocumentFormat loadDocument(RichEdit& edit, std::string_view bytes) {
    return *loadDocument(edit, bytes, {});
}

std::optional<glimt::DocumentFormat> loadDocument(RichEdit& edit, std::string_view bytes,
                                                  const Progress& progress) {
    Decoded decoded = decode(bytes);
    if (decoded.format.text.encoding == glimt::Encoding::Cp1251) {
        if (!edit.setText(bytes, progress))
            return std::nullopt;
        return glimt::DocumentFormat{};
    }
    if (!edit.setUnicodeText(std::move(decoded.text), progress))
        return std::nullopt;
    return decoded.format;
}

namespace {

// The code page text of a document that holds characters the code page cannot: each of them one
// '?', a pair of surrogates as much as any other character.
std::string codePageBytes(const RichEdit& edit) {
    const QString text = edit.unitText();
    std::string out;
    out.reserve(std::size_t(text.size()) + std::size_t(text.size()) / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(RichEdit::kLineEnd)) {
            out += "\r\n";
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        const int byte = glimt::cp1251::fromUnicode(c.unicode());
        out += byte < 0 ? '?' : char(byte);
    }
    return out;
}

} // namespace

std::string documentBytes(const RichEdit& edit, const glimt::DocumentFormat& format) {
    if (format.text.encoding == glimt::Encoding::Cp1251)
        return edit.holdsOnlyCodePage() ? edit.text() : codePageBytes(edit);
    const QString text = edit.unitText();
    return glimt::encodeUnicode(unitsView(text), format.text, RichEdit::kLineEnd, format.lineBreak);
}

glimt::DocumentFormat utf8InsteadOf(const glimt::DocumentFormat& format) {
    return {{glimt::Encoding::Utf8, false}, format.lineBreak};
}

} // namespace platform
