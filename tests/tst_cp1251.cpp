/*
 * Checks the code page 1251 conversions in both directions, byte by byte and over whole strings.
 * referenceDecode supplies the expected character from the system on Windows and from Qt's decoder
 * elsewhere, and the tests hold the cp1251 functions to it, to fixed samples and to one another.
 * The round trip alone would still pass with two table entries swapped, so the comparison with the
 * other decoder is what pins each value. The tests share no state and can run in any order.
 */
#include "core/Cp1251.h"
#include "platform/TextAdapters.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace glimt;

namespace {

// The code page's character for a byte by an implementation other than ours: ICU's through Qt,
// or on Windows (where Qt has no code pages) the system's own table.
QString referenceDecode(char byte) {
#ifdef Q_OS_WIN
    wchar_t out[4];
    const int n = ::MultiByteToWideChar(1251, 0, &byte, 1, out, 4);
    // A failed call returns 0 and so yields an empty string, as a missing decoder does in the
    // other branch.
    return QString::fromWCharArray(out, n > 0 ? n : 0);
#else
    QStringDecoder icu("windows-1251");
    return icu.isValid() ? icu.decode(QByteArrayView(&byte, 1)) : QString();
#endif
}

} // namespace

class TestCp1251 : public QObject {
    Q_OBJECT

private slots:
    void everyByteSurvivesARoundTrip() {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = cp1251::toUnicode(static_cast<unsigned char>(b));
            QCOMPARE(cp1251::fromUnicode(u), b);
        }
    }

    void agreesWithAnotherDecoderForEveryByte() {
        for (int b = 0; b < 256; ++b) {
            const QString expected = referenceDecode(char(b));
            // Checked before at(0) below, which must not be called on an empty string.
            QVERIFY2(expected.size() == 1, "no windows-1251 decoder here");
            QCOMPARE(int(cp1251::toUnicode(static_cast<unsigned char>(b))),
                     int(expected.at(0).unicode()));
        }
    }

    void unassignedByteMapsToItsControlCode() {
        // Windows-1251 assigns no character to 0x98; pairing it with U+0098 both ways keeps all
        // 256 bytes reversible.
        QCOMPARE(int(cp1251::toUnicode(0x98)), 0x98);
        QCOMPARE(cp1251::fromUnicode(0x98), 0x98);
    }

    void outsideCharactersBecomeQuestionMarks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cyrillic and latin")
            << QStringLiteral("Cat Сат") << QByteArray("Cat \xD1\xE0\xF2");
        QTest::newRow("greek alpha") << QStringLiteral("a\u03B1b") << QByteArray("a?b");
        QTest::newRow("cjk") << QStringLiteral("\u4E2D") << QByteArray("?");
        QTest::newRow("euro and numero")
            << QStringLiteral("\u20AC\u2116") << QByteArray("\x88\xB9");
        QTest::newRow("latin-1 not in the code page")
            << QStringLiteral("\u00E9") << QByteArray("?");
    }

    void outsideCharactersBecomeQuestionMarks() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(platform::toCodePage(text)), bytes);
    }

    void decodeIsTheTableOverAString() {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        const std::u16string decoded = cp1251::decode(all);
        // The string starts with a zero byte, so the full size also shows that decoding does not
        // stop there.
        QCOMPARE(decoded.size(), std::size_t(256));
        QCOMPARE(cp1251::encode(decoded), all);
        for (int b = 0; b < 256; ++b)
            QCOMPARE(int(decoded[std::size_t(b)]), int(referenceDecode(char(b)).at(0).unicode()));
    }

    // The bulk conversion writes exactly its text's units, from where it is told, and says where
    // they end.
    void bulkConversionWritesWhereItIsTold() {
        const std::string text = "Cat \xD1\xE0\xF2\x98\xFF\n";
        // One guard unit on each side: the 10 bytes fill indexes 1 to 10, and the '#' at 0 and 11
        // must survive.
        std::u16string out(text.size() + 2, u'#');
        char16_t* end = cp1251::toUnicode(text, out.data() + 1);
        QCOMPARE(end, out.data() + 1 + text.size());
        QCOMPARE(out, std::u16string(u"#Cat \u0421\u0430\u0442\u0098\u044F\n#"));
    }
};

QTEST_APPLESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
