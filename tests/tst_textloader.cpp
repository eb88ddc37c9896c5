// A document made from a file's bytes handed over in pieces (platform/editor/TextLoader.h) against
// the same bytes decoded whole first and made into a document from that text: at every piece
// size, including one byte at a time, with pieces that end inside a UTF-8 sequence, a UTF-16 unit,
// a surrogate pair or a CR LF, and texts longer than a chunk.

#include "core/Cp1251.h"
#include "core/TextEncoding.h"
#include "platform/editor/FileText.h"
#include "platform/editor/TextDocument.h"

#include <QTest>

#include <string>

using platform::editor::FileText;
using platform::editor::Pos;
using platform::editor::TextDocument;
using platform::editor::TextLoader;

Q_DECLARE_METATYPE(std::string)

namespace {

std::string utf8Of(std::u16string_view text) {
    return glimt::encodeUnicode(text, {glimt::Encoding::Utf8, false});
}

// The document from the whole text decoded at once.
void loadWhole(TextDocument& doc, const std::string& bytes, glimt::TextFormat format) {
    if (format.encoding == glimt::Encoding::Cp1251)
        doc.setCodePage(bytes);
    else
        doc.setUnits(glimt::decodeUnicode(bytes, format));
}

// The document from pieces of the given size.
glimt::LineBreak loadInPieces(TextDocument& doc, const std::string& bytes, glimt::TextFormat format,
                              std::size_t piece) {
    TextLoader loader(format);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        loader.add(std::string_view(bytes).substr(at, piece));
    doc.setLoaded(loader);
    return loader.firstLineBreak();
}

// A text longer than two chunks with atCut from the last unit of the first chunk on: a pair, a
// line break or characters the code page cannot hold that a cut there would split.
std::u16string acrossChunks(std::u16string_view atCut) {
    std::u16string text;
    for (int i = 0; text.size() < 32768; ++i)
        text += i % 7 == 0 ? u"Съешь же ещё\r\n" : u"these soft rolls ";
    text.resize(32767);
    text += atCut;
    while (text.size() < 3 * 32768)
        text += u"и выпей чаю\n";
    return text;
}

// Bytes as written, NUL bytes included.
template <std::size_t N> std::string raw(const char (&bytes)[N]) {
    return std::string(bytes, N - 1);
}

constexpr std::u16string_view kReserved = u"\u2029\uFDD0\uFDD1";

// The format the editor gave a file when it decoded the whole bytes first: detectFormat's, and
// the code page for a Unicode text holding a reserved unit.
glimt::DocumentFormat formatOfWhole(const std::string& bytes) {
    const glimt::TextFormat detected = glimt::detectFormat(bytes);
    if (detected.encoding == glimt::Encoding::Cp1251)
        return {};
    const std::u16string text = glimt::decodeUnicode(bytes, detected);
    if (text.find_first_of(kReserved) != std::u16string::npos)
        return {};
    return {detected, glimt::firstLineBreak(text)};
}

// The bytes through a FileText in pieces of the given size, again from the first when it asks;
// how many times they were read.
int readInPieces(FileText& text, const std::string& bytes, std::size_t piece) {
    for (int reads = 1; reads <= 3; ++reads) {
        bool again = false;
        for (std::size_t at = 0; at < bytes.size() && !again; at += piece)
            again =
                text.add(std::string_view(bytes).substr(at, piece)) == FileText::Next::FromStart;
        if (!again && text.finish() == FileText::Next::More)
            return reads;
    }
    return -1;
}

} // namespace

class TestTextLoader : public QObject {
    Q_OBJECT

private slots:
    void piecesMakeTheTextOfTheWhole_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<int>("piece");
        const auto utf8 = [](std::u16string_view text) { return utf8Of(text); };
        const auto utf16 = [](std::u16string_view text, bool big) {
            return glimt::encodeUnicode(
                text, {big ? glimt::Encoding::Utf16BE : glimt::Encoding::Utf16LE, true});
        };
        const int cp = int(glimt::Encoding::Cp1251);
        const int u8 = int(glimt::Encoding::Utf8);
        const int le = int(glimt::Encoding::Utf16LE);
        const int be = int(glimt::Encoding::Utf16BE);
        // Each text at several piece sizes: one byte, sizes that fall inside sequences, and
        // ones about a chunk.
        const std::size_t sizes[] = {1, 2, 3, 5, 4096, 32767, 32769, 1 << 20};
        struct Case {
            const char* name;
            std::string bytes;
            int encoding;
            bool bom;
        };
        const Case cases[] = {
            {"code page, breaks of every kind", "ab\r\ncd\ne\rf\r\r\n\n\xC0\xFF\x98", cp, false},
            {"code page, a CR last", "line\r", cp, false},
            {"UTF-8, Cyrillic and a four-byte character", utf8(u"Ёж 😀 ёлка\r\nдом\rx"), u8, false},
            {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8(u"Привет\r\n"), u8, true},
            {"UTF-8, lone LF first", utf8(u"й\nк\r\nл"), u8, false},
            {"UTF-8, a lone CR first", utf8(u"й\rк\r\nл"), u8, false},
            {"UTF-8, no break at all", utf8(u"中文 и русский"), u8, false},
            {"UTF-8, ASCII words then a lone LF first", utf8(u"some words here\nк\r\nл"), u8,
             false},
            {"UTF-8, ASCII words then a lone CR first", utf8(u"some words here\rк\r\nл"), u8,
             false},
            {"UTF-8, ASCII words then CR LF first", utf8(u"some words here\r\nк\nл"), u8, false},
            {"UTF-16LE", utf16(u"ab\r\n😀中й\r", false), le, true},
            {"UTF-16BE", utf16(u"ab\r\n😀中й\r", true), be, true},
            {"UTF-8, a pair across the chunks' cut", utf8(acrossChunks(u"😀😀")), u8, false},
            {"UTF-8, a CR LF across the chunks' cut", utf8(acrossChunks(u"ы\r\nы")), u8, false},
            {"UTF-8, a wide chunk between narrow ones", utf8(acrossChunks(u"中中")), u8, false},
            {"UTF-16LE, a pair across the chunks' cut", utf16(acrossChunks(u"😀😀"), false), le,
             true},
            {"code page, longer than two chunks", glimt::cp1251::encode(acrossChunks(u"\r\n\r\n")),
             cp, false},
        };
        for (const Case& c : cases)
            for (const std::size_t size : sizes)
                QTest::addRow("%s, pieces of %zu", c.name, size)
                    << c.bytes << c.encoding << c.bom << int(size);
    }

    void piecesMakeTheTextOfTheWhole() {
        QFETCH(std::string, bytes);
        QFETCH(int, encoding);
        QFETCH(bool, byteOrderMark);
        const glimt::TextFormat format{glimt::Encoding(encoding), byteOrderMark};
        // The file is one the editor reads in that format.
        QCOMPARE(glimt::detectFormat(bytes), format);
        QFETCH(int, piece);
        TextDocument whole;
        loadWhole(whole, bytes, format);
        TextDocument pieces;
        const glimt::LineBreak first = loadInPieces(pieces, bytes, format, std::size_t(piece));
        QCOMPARE(pieces.length(), whole.length());
        QVERIFY(pieces.units(0, pieces.length()) == whole.units(0, whole.length()));
        QCOMPARE(pieces.lineCount(), whole.lineCount());
        for (Pos line = 0; line < whole.lineCount(); line += 97)
            QCOMPARE(pieces.lineStart(line), whole.lineStart(line));
        QCOMPARE(pieces.allCodePage(), whole.allCodePage());
        QCOMPARE(pieces.codePage(0, pieces.length()), whole.codePage(0, whole.length()));
        QVERIFY(!pieces.isModified());
        QVERIFY(!pieces.canUndo());
        if (format.encoding != glimt::Encoding::Cp1251)
            QCOMPARE(first, glimt::firstLineBreak(glimt::decodeUnicode(bytes, format)));
    }

    void firstLineBreakIsSeenAcrossPieces_data() {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<int>("kind");
        const int crlf = int(glimt::LineBreak::CrLf);
        const int lf = int(glimt::LineBreak::Lf);
        const int cr = int(glimt::LineBreak::Cr);
        QTest::newRow("CR ends a piece, LF starts the next") << QStringList{"а\r", "\nб"} << crlf;
        QTest::newRow("CR ends a piece, a letter starts the next")
            << QStringList{"а\r", "б\r\n"} << cr;
        QTest::newRow("CR ends the text") << QStringList{"а", "\r"} << cr;
        QTest::newRow("CR LF then a lone LF") << QStringList{"а\r\n", "\n"} << crlf;
        QTest::newRow("a lone LF first") << QStringList{"а", "\n\r\n"} << lf;
        QTest::newRow("no break: CR LF, as a new document") << QStringList{"а", "б"} << crlf;
    }

    void firstLineBreakIsSeenAcrossPieces() {
        QFETCH(QStringList, pieces);
        QFETCH(int, kind);
        TextLoader loader({glimt::Encoding::Utf8, false});
        for (const QString& p : pieces)
            loader.add(p.toStdString());
        loader.finish();
        QCOMPARE(int(loader.firstLineBreak()), kind);
    }

    void watchedUnitsAreToldWhereverTheyCome_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("met");
        QTest::newRow("paragraph separator last") << QStringLiteral("абв\r\nгд\u2029") << true;
        QTest::newRow("noncharacter first") << QStringLiteral("\uFDD1абв") << true;
        QTest::newRow("none") << QStringLiteral("абв\u2028\uFDCF\uFDD2") << false;
    }

    void watchedUnitsAreToldWhereverTheyCome() {
        QFETCH(QString, text);
        QFETCH(bool, met);
        const std::string bytes = text.toStdString();
        // One byte at a time: the watched unit's sequence is always cut.
        TextLoader loader({glimt::Encoding::Utf8, false}, u"\u2029\uFDD0\uFDD1");
        for (const char b : bytes)
            loader.add(std::string_view(&b, 1));
        loader.finish();
        QCOMPARE(loader.metWatched(), met);
    }

    void formatIsFoundAsTheBytesCome_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("piece");
        const int cp = int(glimt::Encoding::Cp1251);
        const int u8 = int(glimt::Encoding::Utf8);
        const std::string cyrillic = utf8Of(acrossChunks(u"ёё"));
        struct Case {
            const char* name;
            std::string bytes;
            int encoding;
            int reads; // 2 where the code page is known only after a Unicode text was begun
        };
        const Case cases[] = {
            {"empty", "", cp, 1},
            {"ASCII alone is the code page", "plain\r\ntext\n", cp, 1},
            {"UTF-8 over chunks", cyrillic, u8, 1},
            {"UTF-8, a bad byte at its very end", cyrillic + "\xFF", cp, 2},
            {"UTF-8, a sequence cut short at its end", cyrillic + "\xD0", cp, 2},
            {"UTF-8, an overlong form at its end", cyrillic + "\xC0\xAF", cp, 2},
            {"UTF-8, a surrogate at its end", cyrillic + "\xED\xA0\x80", cp, 2},
            {"UTF-8, past U+10FFFF at its end", cyrillic + "\xF4\x90\x80\x80", cp, 2},
            {"UTF-8, a paragraph separator at its end", cyrillic + "\xE2\x80\xA9", cp, 2},
            {"code page Cyrillic", "\xCF\xF0\xE8\xE2\xE5\xF2\r\n", cp, 2},
            {"UTF-8 mark, then a bad byte", "\xEF\xBB\xBF\xD0\x96\xFF", cp, 2},
            {"UTF-8 mark and ASCII is UTF-8",
             "\xEF\xBB\xBF"
             "ab",
             u8, 1},
            {"UTF-8 mark alone", "\xEF\xBB\xBF", u8, 1},
            {"two bytes of a UTF-8 mark", "\xEF\xBB", cp, 2},
            {"UTF-16LE mark alone", "\xFF\xFE", int(glimt::Encoding::Utf16LE), 1},
            {"UTF-16BE, an odd length", raw("\xFE\xFF\x04\x16\x00"), cp, 2},
            {"UTF-16LE, a lone high surrogate last", "\xFF\xFE\x16\x04\x3D\xD8", cp, 2},
            {"UTF-16LE, a lone low surrogate", raw("\xFF\xFE\x00\xDE\x41\x00"), cp, 2},
            {"UTF-16LE, a pair", raw("\xFF\xFE\x3D\xD8\x00\xDE"), int(glimt::Encoding::Utf16LE), 1},
            {"one byte", "\xFF", cp, 2},
        };
        for (const Case& c : cases)
            for (const int size : {1, 2, 3, 7, 32769, 1 << 20})
                QTest::addRow("%s, pieces of %d", c.name, size)
                    << c.bytes << c.encoding << (size >= int(c.bytes.size()) ? c.reads : -2)
                    << size;
    }

    void formatIsFoundAsTheBytesCome() {
        QFETCH(std::string, bytes);
        QFETCH(int, encoding);
        QFETCH(int, reads);
        QFETCH(int, piece);
        const glimt::DocumentFormat expected = formatOfWhole(bytes);
        // The table agrees with the editor's reading of the whole bytes.
        QCOMPARE(int(expected.text.encoding), encoding);
        FileText text(kReserved);
        const int made = readInPieces(text, bytes, std::size_t(piece));
        // A second reading only where the code page was found after a Unicode text was begun;
        // small pieces may find it sooner or later, but never need a third.
        if (reads > 0)
            QCOMPARE(made, reads);
        else
            QVERIFY(made == 1 || made == 2);
        QCOMPARE(text.format(), expected);
        TextDocument pieces;
        pieces.setLoaded(text.text());
        TextDocument whole;
        loadWhole(whole, bytes, expected.text);
        QVERIFY(pieces.units(0, pieces.length()) == whole.units(0, whole.length()));
        QCOMPARE(pieces.lineCount(), whole.lineCount());
        QCOMPARE(pieces.allCodePage(), whole.allCodePage());
    }
};

QTEST_APPLESS_MAIN(TestTextLoader)
#include "tst_textloader.moc"
