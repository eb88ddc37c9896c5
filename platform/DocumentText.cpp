#include "DocumentText.h"

#include "RichEdit.h"
#include "TextAdapters.h"
#include "core/Cp1251.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Units that Qt's document took for its own marks: a text holding one is read as code page 1251,
// as it always was.
constexpr std::u16string_view kReservedUnits = u"\u2029\uFDD0\uFDD1";

// The bytes go to the loader a piece at a time, a look at the progress every few pieces.
constexpr std::size_t kPiece = std::size_t(1) << 20;
constexpr std::size_t kPiecesAStep = 4;

// False when progress said stop, or, with stopOnWatched, once a watched unit came.
bool feed(editor::TextLoader& loader, std::string_view bytes, const Progress& progress,
          bool stopOnWatched) {
    std::size_t pieces = 0;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        loader.add(bytes.substr(at, kPiece));
        if (stopOnWatched && loader.metWatched())
            return false;
        const std::size_t done = std::min(bytes.size(), at + kPiece);
        if (progress && ++pieces % kPiecesAStep == 0 && done < bytes.size() &&
            !progress(double(done) / double(bytes.size())))
            return false;
    }
    loader.finish();
    return true;
}

struct Loaded {
    glimt::DocumentFormat format;
    std::unique_ptr<editor::TextLoader> loader;
};

std::optional<Loaded> load(std::string_view bytes, const Progress& progress) {
    const glimt::TextFormat detected = glimt::detectFormat(bytes);
    if (detected.encoding != glimt::Encoding::Cp1251) {
        auto loader = std::make_unique<editor::TextLoader>(detected, kReservedUnits);
        const bool whole = feed(*loader, bytes, progress, true);
        if (whole)
            return Loaded{{detected, loader->firstLineBreak()}, std::move(loader)};
        if (!loader->metWatched())
            return std::nullopt;
        // Read again as the code page, the Unicode text given up first.
    }
    auto loader = std::make_unique<editor::TextLoader>(glimt::TextFormat{});
    if (!feed(*loader, bytes, progress, false))
        return std::nullopt;
    return Loaded{{}, std::move(loader)};
}

} // namespace

glimt::DocumentFormat documentFormatOf(std::string_view bytes) {
    return load(bytes, {})->format;
}

glimt::DocumentFormat loadDocument(RichEdit& edit, std::string_view bytes) {
    return *loadDocument(edit, bytes, {});
}

std::optional<glimt::DocumentFormat> loadDocument(RichEdit& edit, std::string_view bytes,
                                                  const Progress& progress) {
    std::optional<Loaded> loaded = load(bytes, progress);
    if (!loaded)
        return std::nullopt;
    edit.setLoadedText(*loaded->loader, loaded->format.text.encoding != glimt::Encoding::Cp1251);
    return loaded->format;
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
