#include "DocumentText.h"

#include "RichEdit.h"
#include "TextAdapters.h"
#include "core/Cp1251.h"
#include "editor/FileText.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Bytes in memory go to the document a piece at a time, a look at the progress every few pieces
// (some milliseconds of work).
constexpr std::size_t kPiece = std::size_t(1) << 20;
constexpr std::size_t kPiecesAStep = 4;

// False when progress said stop.
bool feed(editor::FileText& text, std::string_view bytes, const Progress& progress) {
    for (;;) {
        bool again = false;
        std::size_t pieces = 0;
        for (std::size_t at = 0; at < bytes.size() && !again; at += kPiece) {
            again = text.add(bytes.substr(at, kPiece)) == editor::FileText::Next::FromStart;
            const std::size_t done = std::min(bytes.size(), at + kPiece);
            if (!again && progress && ++pieces % kPiecesAStep == 0 && done < bytes.size() &&
                !progress(double(done) / double(bytes.size())))
                return false;
        }
        if (!again && text.finish() == editor::FileText::Next::More)
            return true;
    }
}

} // namespace

glimt::DocumentFormat documentFormatOf(std::string_view bytes) {
    editor::FileText text(kCodePageUnits);
    feed(text, bytes, {});
    return text.format();
}

glimt::DocumentFormat loadDocument(RichEdit& edit, std::string_view bytes) {
    return *loadDocument(edit, bytes, {});
}

std::optional<glimt::DocumentFormat> loadDocument(RichEdit& edit, std::string_view bytes,
                                                  const Progress& progress) {
    editor::FileText text(kCodePageUnits);
    if (!feed(text, bytes, progress))
        return std::nullopt;
    const glimt::DocumentFormat format = text.format();
    edit.setLoadedText(text.text(), format.text.encoding != glimt::Encoding::Cp1251);
    return format;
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
