#include "platform/JpegDecoder.h"

#include <QFile>
#include <QtTest>

#ifndef GLIMT_SOURCE_DIR
#error "GLIMT_SOURCE_DIR must name the source tree (tests/CMakeLists.txt sets it)"
#endif

using platform::decodeJpeg;
using platform::JpegResult;

namespace {

QByteArray readSourceFile(const QString& relativePath) {
    QFile file(QStringLiteral(GLIMT_SOURCE_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray aboutPicture() {
    return readSourceFile(QStringLiteral("resources/about.jpg"));
}

// Offset of the first marker with the given code (the byte after 0xFF) among
// the header segments, or -1. Stops at the first scan: the entropy-coded data
// that follows is not made of segments.
qsizetype findHeaderMarker(const QByteArray& jpeg, uchar code) {
    qsizetype pos = 2; // after SOI
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const uchar marker = uchar(jpeg[pos + 1]);
        if (marker == code)
            return pos;
        if (marker == 0xDA)
            return -1;
        const int length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        pos += 2 + length;
    }
    return -1;
}

enum class Ink { Red, Blue, Background };

Ink classify(QRgb pixel) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 200 && g < 60 && b < 60)
        return Ink::Red;
    if (b > 200 && r < 60 && g < 60)
        return Ink::Blue;
    if (r > 200 && g > 200 && b > 200)
        return Ink::Background;
    return Ink(-1);
}

} // namespace

Q_DECLARE_METATYPE(Ink)

class TestJpegDecoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void aboutPictureDecodes();
    void aboutPictureIsProgressive();
    void aboutPictureShowsTheLettersWhereDrawn_data();
    void aboutPictureShowsTheLettersWhereDrawn();

    void otherKindsOfJpeg_data();
    void otherKindsOfJpeg();
    void cmykIsRefused();

    void maxPixelsIsAnInclusiveLimit_data();
    void maxPixelsIsAnInclusiveLimit();

    void damagedInputGivesAnError_data();
    void damagedInputGivesAnError();

private:
    QByteArray m_about;
};

void TestJpegDecoder::initTestCase() {
    m_about = aboutPicture();
    QVERIFY2(!m_about.isEmpty(), "resources/about.jpg is missing or empty");
}

void TestJpegDecoder::aboutPictureDecodes() {
    const JpegResult result = decodeJpeg(m_about);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QVERIFY(result.error.isEmpty());
    QCOMPARE(result.image.size(), QSize(256, 256));
    QCOMPARE(result.components, 3);
    QCOMPARE(result.image.format(), QImage::Format_RGB888);
}

void TestJpegDecoder::aboutPictureIsProgressive() {
    // The decoder's progressive path is only exercised if the picture really
    // is progressive (SOF2) with three components; regenerating it with other
    // settings should fail here rather than go unnoticed.
    QVERIFY2(findHeaderMarker(m_about, 0xC0) < 0, "about.jpg is baseline");
    const qsizetype sof2 = findHeaderMarker(m_about, 0xC2);
    QVERIFY2(sof2 > 0, "about.jpg has no SOF2 marker");
    QVERIFY(sof2 + 10 <= m_about.size());
    QCOMPARE(int(uchar(m_about[sof2 + 9])), 3);
}

void TestJpegDecoder::aboutPictureShowsTheLettersWhereDrawn_data() {
    // Points inside the shapes of resources/art/glimt.svg: the red Latin A
    // spans x 28..124, the blue Cyrillic A the same shape 104 px further
    // right, both from y 56 (top) to y 200 (baseline).
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Ink>("ink");

    QTest::newRow("latin A, left leg") << QPoint(45, 185) << Ink::Red;
    QTest::newRow("latin A, right leg") << QPoint(107, 185) << Ink::Red;
    QTest::newRow("latin A, apex") << QPoint(76, 62) << Ink::Red;
    QTest::newRow("latin A, crossbar") << QPoint(76, 156) << Ink::Red;
    QTest::newRow("latin A, counter") << QPoint(76, 132) << Ink::Background;
    QTest::newRow("cyrillic A, left leg") << QPoint(149, 185) << Ink::Blue;
    QTest::newRow("cyrillic A, right leg") << QPoint(211, 185) << Ink::Blue;
    QTest::newRow("cyrillic A, apex") << QPoint(180, 62) << Ink::Blue;
    QTest::newRow("cyrillic A, crossbar") << QPoint(180, 156) << Ink::Blue;
    QTest::newRow("cyrillic A, counter") << QPoint(180, 132) << Ink::Background;
    QTest::newRow("between the letters") << QPoint(128, 100) << Ink::Background;
    QTest::newRow("above the letters") << QPoint(128, 30) << Ink::Background;
    QTest::newRow("below the letters") << QPoint(128, 225) << Ink::Background;
}

void TestJpegDecoder::aboutPictureShowsTheLettersWhereDrawn() {
    QFETCH(QPoint, point);
    QFETCH(Ink, ink);

    const JpegResult result = decodeJpeg(m_about);
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QRgb pixel = result.image.pixel(point);
    QVERIFY2(classify(pixel) == ink,
             qPrintable(QStringLiteral("pixel at (%1,%2) is #%3")
                            .arg(point.x())
                            .arg(point.y())
                            .arg(pixel & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
}

void TestJpegDecoder::otherKindsOfJpeg_data() {
    // The fuzzer's seeds double as fixtures: each is a different kind of
    // file made from the same emblem by fuzz/make-seeds.sh.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("components");
    QTest::addColumn<QImage::Format>("format");

    QTest::newRow("baseline greyscale") << QStringLiteral("gray-baseline-20x12.jpg")
                                        << QSize(20, 12) << 1 << QImage::Format_Grayscale8;
    QTest::newRow("progressive greyscale") << QStringLiteral("gray-progressive-24x24.jpg")
                                           << QSize(24, 24) << 1 << QImage::Format_Grayscale8;
    QTest::newRow("baseline 4:2:0, partial blocks")
        << QStringLiteral("colour-420-33x17.jpg") << QSize(33, 17) << 3 << QImage::Format_RGB888;
    QTest::newRow("progressive, 298 scans") << QStringLiteral("gray-298-scans-8x8.jpg")
                                            << QSize(8, 8) << 1 << QImage::Format_Grayscale8;
}

void TestJpegDecoder::otherKindsOfJpeg() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, components);
    QFETCH(QImage::Format, format);

    const QByteArray data = readSourceFile(QStringLiteral("fuzz/corpus/jpeg/") + file);
    QVERIFY2(!data.isEmpty(), qPrintable(file + QStringLiteral(" is missing")));

    const JpegResult result = decodeJpeg(data);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.image.size(), size);
    QCOMPARE(result.components, components);
    QCOMPARE(result.image.format(), format);

    // Every seed shows the emblem on white: the middle of the top row is
    // background, so a decoder that left the buffer black would fail here.
    const QColor top = result.image.pixelColor(size.width() / 2, 0);
    QVERIFY2(top.lightness() > 200, qPrintable(top.name()));
}

void TestJpegDecoder::cmykIsRefused() {
    const QByteArray data = readSourceFile(QStringLiteral("fuzz/corpus/jpeg/cmyk-16x16.jpg"));
    QVERIFY(!data.isEmpty());
    const JpegResult result = decodeJpeg(data);
    QVERIFY(!result.ok());
    QVERIFY(result.image.isNull());
    QCOMPARE(result.components, 0);
    QVERIFY2(result.error.contains(QStringLiteral("не поддерживается")), qPrintable(result.error));
}

void TestJpegDecoder::maxPixelsIsAnInclusiveLimit_data() {
    QTest::addColumn<qint64>("maxPixels");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("no limit") << qint64(0) << true;
    QTest::newRow("negative means no limit") << qint64(-1) << true;
    QTest::newRow("exactly the picture's size") << qint64(256 * 256) << true;
    QTest::newRow("one pixel short") << qint64(256 * 256 - 1) << false;
    QTest::newRow("far too small") << qint64(1) << false;
}

void TestJpegDecoder::maxPixelsIsAnInclusiveLimit() {
    QFETCH(qint64, maxPixels);
    QFETCH(bool, accepted);

    const JpegResult result = decodeJpeg(m_about, maxPixels);
    QCOMPARE(result.ok(), accepted);
    QCOMPARE(result.image.isNull(), !accepted);
    if (!accepted)
        QVERIFY2(result.error.contains(QStringLiteral("256×256")), qPrintable(result.error));
}

void TestJpegDecoder::damagedInputGivesAnError_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<qint64>("maxPixels");
    // A piece of the expected message, to make sure each input fails for the
    // reason it was made for. libjpeg's own words are quoted after ours.
    QTest::addColumn<QString>("reason");

    const QString notJpeg = QStringLiteral("Not a JPEG file");
    const QString prematureEnd = QStringLiteral("Premature end of JPEG file");
    const QString corrupt = QStringLiteral("Повреждённые данные JPEG");

    const QByteArray about = aboutPicture();
    QVERIFY(about.size() > 1000);

    QTest::newRow("empty") << QByteArray() << qint64(0) << QStringLiteral("Нет данных");

    // Fixed bytes, so a failure can be replayed.
    QTest::newRow("random bytes") << QByteArray::fromHex(
                                         "5be1c7024e9ad3f0817f36aa09c4e2d15b60f3a97c28de41")
                                  << qint64(0) << notJpeg;
    QTest::newRow("JPEG start marker only")
        << QByteArray::fromHex("ffd8") << qint64(0) << prematureEnd;
    QTest::newRow("start and end markers only")
        << QByteArray::fromHex("ffd8ffd9") << qint64(0) << QStringLiteral("contains no image");
    QTest::newRow("PNG signature")
        << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << qint64(0) << notJpeg;

    // libjpeg itself only warns about these and fills in the rest.
    QTest::newRow("truncated at half") << about.left(about.size() / 2) << qint64(0) << prematureEnd;
    QTest::newRow("truncated one byte short")
        << about.left(about.size() - 1) << qint64(0) << prematureEnd;

    // Headers intact, the picture cut where its first scan begins.
    const qsizetype sos = about.indexOf(QByteArray::fromHex("ffda"));
    QVERIFY(sos > 0);
    QTest::newRow("truncated before the first scan")
        << about.left(sos) << qint64(0) << prematureEnd;

    // Overwriting a stretch in the middle: the entropy decoder then either
    // runs into a marker early or finds junk before the next one.
    for (const char filler : {char(0x00), char(0x5A), char(0xFF)}) {
        QByteArray overwritten = about;
        const qsizetype middle = about.size() / 2;
        for (qsizetype i = middle; i < middle + 64; ++i)
            overwritten[i] = filler;
        QTest::addRow("64 bytes in the middle set to 0x%02x", int(uchar(filler)))
            << overwritten << qint64(0) << corrupt;
    }

    // The frame header made to claim 60000×60000; the limit must refuse it
    // from the header alone, long before the data runs out.
    QByteArray huge = about;
    const qsizetype sof2 = findHeaderMarker(huge, 0xC2);
    QVERIFY(sof2 > 0);
    const char dimensions[] = {char(0xEA), char(0x60), char(0xEA), char(0x60)};
    huge.replace(sof2 + 5, 4, dimensions, 4);
    QTest::newRow("header claims 60000x60000, limit one megapixel")
        << huge << qint64(1'000'000) << QStringLiteral("60000×60000");

    QByteArray zeroWidth = about;
    zeroWidth[sof2 + 7] = 0;
    zeroWidth[sof2 + 8] = 0;
    QTest::newRow("header claims zero width")
        << zeroWidth << qint64(0) << QStringLiteral("Empty JPEG image");

    QByteArray fiveComponents = about;
    fiveComponents[sof2 + 9] = 5;
    QTest::newRow("header claims five components")
        << fiveComponents << qint64(0) << QStringLiteral("Не удалось прочитать JPEG");

    // Legal but hostile: each of the 704 scans costs a pass over the picture.
    const QByteArray manyScans =
        readSourceFile(QStringLiteral("fuzz/corpus/jpeg/gray-704-scans-8x8.jpg"));
    QVERIFY(!manyScans.isEmpty());
    QTest::newRow("progressive, 704 scans")
        << manyScans << qint64(0) << QString::number(platform::kJpegMaxScans);
}

void TestJpegDecoder::damagedInputGivesAnError() {
    QFETCH(QByteArray, data);
    QFETCH(qint64, maxPixels);
    QFETCH(QString, reason);

    const JpegResult result = decodeJpeg(data, maxPixels);
    QVERIFY2(!result.ok(), "damaged data decoded as if it were sound");
    QVERIFY(result.image.isNull());
    QCOMPARE(result.components, 0);
    QVERIFY2(result.error.contains(reason), qPrintable(result.error));
}

QTEST_GUILESS_MAIN(TestJpegDecoder)
#include "tst_jpegdecoder.moc"
