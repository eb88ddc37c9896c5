/*
 * Checks how bytes are classified as UTF-8, UTF-16 or code page 1251, how Unicode text is decoded
 * and encoded, and how the first line break is found. Fixed tables cover the edge cases, while
 * randomly built inputs are compared with Qt's own converters. The tests share no state, so they
 * can run singly or in any order.
 */
#include "core/TextEncoding.h"
#include "platform/TextAdapters.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace glimt;

Q_DECLARE_METATYPE(glimt::Encoding)
Q_DECLARE_METATYPE(glimt::LineBreak)

namespace {

// The copy goes by size, so NUL bytes inside UTF-16 rows survive.
std::string bytesOf(const QByteArray& a) {
    return a.toStdString();
}

// QStringConverter's Encoding enum has no entry for this code page, so the encoder is looked up by
// name, which depends on the converters Qt was built with.
QByteArray cp1251Of(const QString& text) {
    QStringEncoder enc("windows-1251");
    return enc.encode(text);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table for its
// namesake, which then runs once per row.
class TestTextEncoding : public QObject {
    Q_OBJECT

private slots:
    void detect_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<bool>("bom");

        QTest::newRow("empty") << QByteArray() << Encoding::Cp1251 << false;
        // ASCII bytes are the same in UTF-8 and the code page; without a mark the code page is
        // expected.
        QTest::newRow("ascii alone") << QByteArray("plain text\r\n") << Encoding::Cp1251 << false;
        QTest::newRow("russian utf-8")
            << QStringLiteral("Привет, мир!").toUtf8() << Encoding::Utf8 << false;
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFhello") << Encoding::Utf8 << true;
        QTest::newRow("utf-8 bom alone") << QByteArray("\xEF\xBB\xBF") << Encoding::Utf8 << true;
        // The explicit size is needed because a QByteArray made from a bare literal stops at the
        // first NUL.
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFEh\0i\0", 6) << Encoding::Utf16LE << true;
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\0h\0i", 6) << Encoding::Utf16BE << true;
        // Units D83D DE00 form one pair: 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        QTest::newRow("utf-16 le pair")
            << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << Encoding::Utf16LE << true;
        // Bytes that claim Unicode but do not decode keep every byte as the code page.
        QTest::newRow("utf-8 bom then bad")
            << QByteArray("\xEF\xBB\xBF\xC0\xE0") << Encoding::Cp1251 << false;
        // Three bytes follow the mark, which is one whole unit and half of another.
        QTest::newRow("utf-16 odd length")
            << QByteArray("\xFF\xFEh\0i", 5) << Encoding::Cp1251 << false;
        QTest::newRow("utf-16 lone high")
            << QByteArray("\xFF\xFE\x3D\xD8h\0", 6) << Encoding::Cp1251 << false;
        QTest::newRow("utf-16 lone low")
            << QByteArray("\xFE\xFF\xDE\x00", 4) << Encoding::Cp1251 << false;
        QTest::newRow("utf-16 high at end")
            << QByteArray("\xFF\xFE\x3D\xD8", 4) << Encoding::Cp1251 << false;
        // C0 AF would decode to 0x2F, a slash that must take one byte. The next two rows are
        // likewise well shaped but forbidden: ED A0 80 gives U+D800 and F4 90 80 80 gives
        // U+110000.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << Encoding::Cp1251 << false;
        QTest::newRow("encoded surrogate")
            << QByteArray("\xED\xA0\x80") << Encoding::Cp1251 << false;
        QTest::newRow("past U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << Encoding::Cp1251 << false;
        QTest::newRow("truncated at end") << QByteArray("ok \xD0") << Encoding::Cp1251 << false;
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80") << Encoding::Utf8 << false;
        // Russian prose in the code page is practically never valid UTF-8.
        QTest::newRow("cp1251 privet")
            << cp1251Of(QStringLiteral("Привет")) << Encoding::Cp1251 << false;
        QTest::newRow("cp1251 prose")
            << cp1251Of(QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю! "
                                       "«Ёлки» — 2024 г., №5."))
            << Encoding::Cp1251 << false;
        // Short words give the fewest bytes to judge by. "он" is EE ED: EE opens a three-byte
        // sequence, but ED is not a continuation byte (80 to BF), so UTF-8 fails at once.
        QTest::newRow("cp1251 two-letter words")
            << cp1251Of(QStringLiteral("он ты мы до по за из на ко же ли бы")) << Encoding::Cp1251
            << false;
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        QTest::newRow("cp1251 all bytes") << all << Encoding::Cp1251 << false;
    }

    void detect() {
        QFETCH(QByteArray, bytes);
        QFETCH(Encoding, encoding);
        QFETCH(bool, bom);
        const TextFormat f = detectFormat(bytesOf(bytes));
        QCOMPARE(f.encoding, encoding);
        QCOMPARE(f.byteOrderMark, bom);
    }

    // Qt's own UTF-8 decoder is the reference for what is well-formed.
    void validityAgreesWithQt() {
        // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
        QRandomGenerator rng(1251);
        // Whole sequences are mixed with fragments that become invalid forms when joined: ED A0
        // then 80 is an encoded surrogate. EF BF BF is U+FFFF, a noncharacter but still
        // well-formed. The width of 5 holds four bytes and the closing NUL.
        static const char pieces[][5] = {
            "a",    "\xD0\x9F", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
            "\xC0", "\xED\xA0", "\xF4\x90",     "\xEF\xBF\xBF"};
        for (int round = 0; round < 5000; ++round) {
            QByteArray s;
            // Gives 0 to 11 pieces, so empty input is tried too.
            const int n = rng.bounded(12);
            for (int k = 0; k < n; ++k) {
                if (rng.bounded(4) == 0)
                    s += char(rng.bounded(256));
                else
                    s += pieces[rng.bounded(int(std::size(pieces)))];
            }
            // Stateless makes a sequence cut off at the end an error; otherwise the decoder would
            // hold it back, waiting for more input.
            QStringDecoder qt(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // decode() returns a lazy object, and the conversion runs when the QString is made, so
            // hasError() has to be asked after this line.
            const QString decoded = qt.decode(s);
            const bool qtValid = !qt.hasError();
            QVERIFY2(isValidUtf8(bytesOf(s)) == qtValid, s.toHex(' ').constData());
            if (qtValid) {
                const std::u16string ours = decodeUnicode(bytesOf(s), {Encoding::Utf8, false});
                QCOMPARE(QString::fromStdU16String(ours), decoded);
            }
        }
    }

    // Each row needs a mark or non-ASCII text, or it would be detected as the code page and stop
    // at the check in roundTrip().
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8 lf") << QStringLiteral("мoлоко\nsеe\n").toUtf8();
        QTest::newRow("utf-8 bom crlf")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("Ёж\r\n中文 😀\r\n").toUtf8();
        QTest::newRow("utf-16 le") << QByteArray("\xFF\xFE\x1F\x04\x40\x04\x3D\xD8\x00\xDE", 10);
        QTest::newRow("utf-16 be") << QByteArray("\xFE\xFF\x04\x1F\x00\x0A\xD8\x3D\xDE\x00", 10);
    }

    void roundTrip() {
        QFETCH(QByteArray, bytes);
        const TextFormat f = detectFormat(bytesOf(bytes));
        QVERIFY(f.encoding != Encoding::Cp1251);
        const std::u16string text = decodeUnicode(bytesOf(bytes), f);
        // The mark has to come back as well, so f goes to both the decoding and the encoding.
        QCOMPARE(QByteArray::fromStdString(encodeUnicode(text, f)), bytes);
    }

    void firstLineBreak_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LineBreak>("kind");
        // Text without a break counts as CR LF.
        QTest::newRow("none") << QStringLiteral("ab") << LineBreak::CrLf;
        QTest::newRow("lf") << QStringLiteral("a\nb\r\n") << LineBreak::Lf;
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\n") << LineBreak::CrLf;
        QTest::newRow("cr") << QStringLiteral("a\rb\r\n") << LineBreak::Cr;
        QTest::newRow("cr at the end") << QStringLiteral("ab\r") << LineBreak::Cr;
        // The first CR is followed by another CR, not by LF, so it stands alone and decides the
        // result.
        QTest::newRow("cr cr lf") << QStringLiteral("\r\r\n") << LineBreak::Cr;
    }

    void firstLineBreak() {
        QFETCH(QString, text);
        QFETCH(LineBreak, kind);
        // The qualification is required: inside the class the plain name finds this slot, which
        // hides the function under test.
        QCOMPARE(glimt::firstLineBreak(platform::unitsView(text)), kind);
    }

    // Qt's own encoders are the reference for the bytes, each U+2029 standing for a line break.
    void encodingAgreesWithQt_data() {
        QTest::addColumn<Encoding>("encoding");
        QTest::addColumn<LineBreak>("kind");
        QTest::newRow("utf-8 crlf") << Encoding::Utf8 << LineBreak::CrLf;
        QTest::newRow("utf-8 lf") << Encoding::Utf8 << LineBreak::Lf;
        QTest::newRow("utf-16 le cr") << Encoding::Utf16LE << LineBreak::Cr;
        QTest::newRow("utf-16 be crlf") << Encoding::Utf16BE << LineBreak::CrLf;
    }

    void encodingAgreesWithQt() {
        QFETCH(Encoding, encoding);
        QFETCH(LineBreak, kind);
        QRandomGenerator rng(2029);
        // U+07FF and U+0800 sit on either side of the step from two to three UTF-8 bytes, and
        // U+1F600 takes a surrogate pair. The plain LF and CR must pass through unchanged, since
        // just U+2029 is replaced.
        static const char16_t* const pieces[] = {u"a",          u"abcdefgh", u"\u0416", u"\u00A0",
                                                 u"\u07FF",     u"\u0800",   u"\u4E2D", u"\u2029",
                                                 u"\U0001F600", u"\n",       u"\r",     u"\uFFFF"};
        const QString lineBreak = QString::fromStdU16String(std::u16string(lineBreakUnits(kind)));
        const auto qtEncoding = encoding == Encoding::Utf8      ? QStringConverter::Utf8
                                : encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE
                                                                : QStringConverter::Utf16BE;
        // Short texts, and a few long enough to cross the encoder's blocks many times.
        for (int round = 0; round < 2010; ++round) {
            QString text;
            // The bound is drawn once per round: up to 15 pieces in the first 2000 rounds, up to
            // 39999 in the last ten.
            for (int k = rng.bounded(round < 2000 ? 16 : 40000); k > 0; --k)
                text += QString::fromUtf16(pieces[rng.bounded(int(std::size(pieces)))]);
            const std::u16string units = text.toStdU16String();
            const std::string ours = encodeUnicode(units, {encoding, false}, 0x2029, kind);
            // Without the WriteBom flag Qt writes no mark, matching the false passed to
            // encodeUnicode.
            QStringEncoder qt(qtEncoding, QStringConverter::Flag::Stateless);
            // replace() edits in place, so it works on a copy and leaves text intact for the
            // failure message.
            const QByteArray theirs = qt.encode(QString(text).replace(QChar(0x2029), lineBreak));
            QVERIFY2(QByteArray::fromStdString(ours) == theirs, qPrintable(text.left(200)));
        }
    }

    void loneSurrogatesAreWrittenAsReplacement() {
        const std::u16string text = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
        // Each unpaired half becomes U+FFFD, EF BF BD in UTF-8. The expected literal is split
        // before "b" because b is a hex digit and would be read into the \xBD escape.
        QCOMPARE(QByteArray::fromStdString(encodeUnicode(text, {Encoding::Utf8, false})),
                 QByteArray("a\xEF\xBF\xBD"
                            "b\xEF\xBF\xBD"));
        QCOMPARE(QByteArray::fromStdString(encodeUnicode(text, {Encoding::Utf16LE, false})),
                 QByteArray("a\0\xFD\xFF"
                            "b\0\xFD\xFF",
                            8));
    }
};

// No application object is created, as nothing here needs an event loop or a window.
QTEST_APPLESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
