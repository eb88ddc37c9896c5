// A file's bytes through "Открыть" and "Сохранить" as far as the text goes: platform::loadDocument,
// then platform::documentBytes in the format it gave. A code page 1251 document must come back
// byte for byte but for its line breaks, each written as CR LF; a UTF-8 or UTF-16 one byte for
// byte but for line breaks of another kind than its first, which take that kind. Which files are
// Unicode is decided here a second way, with Qt's own decoders.
//     ./document_fuzzer -max_total_time=600 corpus-work fuzz/corpus/document

#include "LineBreaks.h"
#include "QtOffscreen.h"
#include "platform/DocumentText.h"
#include "platform/RichEdit.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Well-formed UTF-16: every surrogate in a pair. Qt's UTF-16 decoder lets lone ones through.
bool pairsWhole(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate())
            return false;
        if (text[i].isHighSurrogate() && (++i == text.size() || !text[i].isLowSurrogate()))
            return false;
    }
    return true;
}

// The bytes a save writes when the file is Unicode and the editor holds its text whole.
std::optional<std::string> unicodeSave(std::string_view file) {
    const QByteArray bytes(file.data(), qsizetype(file.size()));
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype mark = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        mark = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        mark = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        mark = 2;
    } else if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; })) {
        return std::nullopt; // ASCII alone reads the same either way
    }
    // A mark is taken off here; one more at the start is a character of the text.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                         QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes.mid(mark));
    // Qt's UTF-16 decoder passes an odd last byte without an error, too.
    const bool wide = encoding != QStringConverter::Utf8;
    if (decoder.hasError() || !pairsWhole(text) || (wide && bytes.size() % 2 != 0))
        return std::nullopt;
    if (text.contains(QChar(0x2029)) || text.contains(QChar(0xFDD0)) ||
        text.contains(QChar(0xFDD1)))
        return std::nullopt;
    qsizetype first = 0;
    while (first < text.size() && text[first] != u'\r' && text[first] != u'\n')
        ++first;
    if (first == text.size())
        first = -1;
    QString lineBreak = QStringLiteral("\r\n");
    if (first >= 0 && text[first] == u'\n')
        lineBreak = QStringLiteral("\n");
    else if (first >= 0 && (first + 1 == text.size() || text[first + 1] != u'\n'))
        lineBreak = QStringLiteral("\r");
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', lineBreak);
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return (bytes.left(mark) + QByteArray(encoder.encode(text))).toStdString();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> unicode = unicodeSave(file);
    {
        platform::RichEdit edit;
        const glimt::DocumentFormat format = platform::loadDocument(edit, file);
        if ((format.text.encoding != glimt::Encoding::Cp1251) != unicode.has_value() ||
            edit.isUnicode() != unicode.has_value())
            __builtin_trap();
        const std::string saved = platform::documentBytes(edit, format);
        if (saved != (unicode ? *unicode : withCrLf(file)))
            __builtin_trap();
        // The walk's view of the text is as long as the positions count.
        if (edit.text().size() != std::size_t(edit.textLength()) || edit.isModified())
            __builtin_trap();
        // A Unicode file that was saved opens as the same kind of document and saves the same.
        if (unicode) {
            platform::RichEdit again;
            const glimt::DocumentFormat reread = platform::loadDocument(again, saved);
            if (!(reread == format) || platform::documentBytes(again, reread) != saved)
                __builtin_trap();
        }
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
