// What the program carries besides its code: the icon in each of its sizes, embedded and as the
// multi-image .ico kept with the sources, and the versions recorded in the built executable.
#include "platform/ApplicationIcon.h"

#include "GlimtConfig.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <optional>

#ifndef GLIMT_SOURCE_DIR
#error "GLIMT_SOURCE_DIR must name the source tree"
#endif
#ifndef GLIMT_BINARY
#error "GLIMT_BINARY must name the built glimt executable"
#endif
#ifndef GLIMT_CHECK
#error "GLIMT_CHECK must name the built glimt-check executable"
#endif

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

quint32 le32(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}
quint16 le16(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// The notes of one owner and type in the named note section of a 64-bit little-endian ELF file,
// each description as written; nullopt when the file is no such ELF or lacks the section.
std::optional<QList<QByteArray>> notes(const QByteArray& elf, const char* section,
                                       const QByteArray& owner, quint32 type) {
    if (elf.size() < qsizetype(sizeof(Elf64_Ehdr)) || !elf.startsWith(ELFMAG) ||
        elf[EI_CLASS] != ELFCLASS64 || elf[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    Elf64_Ehdr header;
    std::memcpy(&header, elf.constData(), sizeof header);
    const auto sectionAt = [&](quint64 index) -> std::optional<Elf64_Shdr> {
        const quint64 at = header.e_shoff + index * header.e_shentsize;
        if (header.e_shentsize != sizeof(Elf64_Shdr) ||
            at + sizeof(Elf64_Shdr) > quint64(elf.size()))
            return std::nullopt;
        Elf64_Shdr s;
        std::memcpy(&s, elf.constData() + at, sizeof s);
        return s;
    };
    const std::optional<Elf64_Shdr> names = sectionAt(header.e_shstrndx);
    if (!names)
        return std::nullopt;
    for (quint64 i = 0; i < header.e_shnum; ++i) {
        const std::optional<Elf64_Shdr> s = sectionAt(i);
        if (!s || names->sh_offset + s->sh_name >= quint64(elf.size()))
            return std::nullopt;
        if (std::strcmp(elf.constData() + names->sh_offset + s->sh_name, section) != 0)
            continue;
        // The tools read it as notes only when its type says so.
        if (s->sh_type != SHT_NOTE || s->sh_offset + s->sh_size > quint64(elf.size()))
            return std::nullopt;
        QList<QByteArray> found;
        const QByteArray body = elf.mid(qsizetype(s->sh_offset), qsizetype(s->sh_size));
        const auto padded = [](quint32 n) { return qsizetype((n + 3) & ~3u); };
        for (qsizetype pos = 0; pos + 12 <= body.size();) {
            const quint32 nameSize = le32(body, pos), descSize = le32(body, pos + 4);
            const quint32 noteType = le32(body, pos + 8);
            const qsizetype nameAt = pos + 12, descAt = nameAt + padded(nameSize);
            if (descAt + padded(descSize) > body.size())
                return std::nullopt;
            if (body.mid(nameAt, nameSize) == owner + '\0' && noteType == type)
                found.append(body.mid(descAt, descSize));
            pos = descAt + padded(descSize);
        }
        return found;
    }
    return std::nullopt;
}

// What the program writes for the arguments, with the input given.
QByteArray outputOf(const char* program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QString::fromUtf8(program), args);
    if (!p.waitForStarted(10000))
        return "the program did not start";
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return "the program did not finish";
    return p.readAllStandardOutput();
}

// The version as the place states it.
QByteArray statedVersion(const QString& place) {
    if (place == QLatin1String("project") || place == QLatin1String("file version")) {
        const QString build =
            QString::fromUtf8(readFile(QStringLiteral(GLIMT_SOURCE_DIR "/CMakeLists.txt")));
        const QRegularExpression declared(
            place == QLatin1String("project")
                ? QStringLiteral("\\bproject\\(\\s*Glimt\\s+VERSION\\s+([0-9.]+)")
                : QStringLiteral("\\bset\\(\\s*GLIMT_FILE_VERSION\\s+\"([0-9.]+)\""));
        return declared.match(build).captured(1).toUtf8();
    }
    if (place == QLatin1String("glimt --version") || place == QLatin1String("--version")) {
        const bool check = place == QLatin1String("--version");
        const QByteArray name = check ? "glimt-check " : "Glimt ";
        const QByteArray out =
            outputOf(check ? GLIMT_CHECK : GLIMT_BINARY, {QStringLiteral("--version")});
        return out.startsWith(name) && out.endsWith('\n') ? out.mid(name.size()).chopped(1) : out;
    }
    if (place == QLatin1String("sarif")) {
        const QByteArray log =
            outputOf(GLIMT_CHECK, {QStringLiteral("--format=sarif"), QStringLiteral("-")}, "x\n");
        return QJsonDocument::fromJson(log)["runs"][0]["tool"]["driver"]["version"]
            .toString()
            .toUtf8();
    }
    // AppStream lists a component's releases newest first.
    QFile metainfo(
        QStringLiteral(GLIMT_SOURCE_DIR "/resources/desktop/" GLIMT_DESKTOP_ID ".metainfo.xml"));
    if (!metainfo.open(QIODevice::ReadOnly))
        return "no metainfo";
    QXmlStreamReader xml(&metainfo);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"release")
            return xml.attributes().value(QLatin1String("version")).toUtf8();
    return "no release";
}

} // namespace

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void iconHoldsEverySize() {
        const QIcon icon = platform::applicationIcon();
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](QSize a, QSize b) { return a.width() > b.width(); });
        QCOMPARE(sizes,
                 (QList<QSize>{{256, 256}, {128, 128}, {48, 48}, {32, 32}, {24, 24}, {16, 16}}));
    }

    void iconImage_data() {
        QTest::addColumn<int>("size");
        for (int size : {256, 128, 48, 32, 24, 16})
            QTest::addRow("%d", size) << size;
    }

    // Each size drawn for itself, square, 8 bits for each of red, green, blue and alpha, with a
    // transparent background around the emblem's rounded corners.
    void iconImage() {
        QFETCH(int, size);
        const QString path = QStringLiteral(":/glimt/icons/glimt-%1.png").arg(size);
        const QByteArray png = readFile(path);
        QVERIFY2(png.startsWith(kPngSignature), qPrintable(path));
        // IHDR: width, height, bit depth, colour type (6 is RGBA).
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), quint32(size));
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), quint32(size));
        QCOMPARE(int(png[24]), 8);
        QCOMPARE(int(png[25]), 6);
        const QImage image = QImage::fromData(png, "PNG");
        QCOMPARE(image.size(), QSize(size, size));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        QCOMPARE(platform::applicationIcon().pixmap(QSize(size, size)).size(), QSize(size, size));
    }

    // The .ico holds the same six images: the 256 one as a PNG file, the others as 32-bit
    // bitmaps, each where the directory says.
    void icoFile() {
        const QByteArray ico = readFile(QStringLiteral(GLIMT_SOURCE_DIR "/resources/glimt.ico"));
        QVERIFY(ico.size() > 6);
        QCOMPARE(le16(ico, 0), quint16(0));
        QCOMPARE(le16(ico, 2), quint16(1));
        QCOMPARE(le16(ico, 4), quint16(6));
        QList<int> sizes;
        for (int i = 0; i < 6; ++i) {
            const qsizetype entry = 6 + 16 * i;
            QVERIFY(entry + 16 <= ico.size());
            const int width = uchar(ico[entry]) == 0 ? 256 : uchar(ico[entry]);
            const int height = uchar(ico[entry + 1]) == 0 ? 256 : uchar(ico[entry + 1]);
            QCOMPARE(height, width);
            QCOMPARE(le16(ico, entry + 4), quint16(1));  // planes
            QCOMPARE(le16(ico, entry + 6), quint16(32)); // bits per pixel
            const quint32 bytes = le32(ico, entry + 8), at = le32(ico, entry + 12);
            QVERIFY(quint64(at) + bytes <= quint64(ico.size()));
            const QByteArray image = ico.mid(at, bytes);
            if (width == 256) {
                QVERIFY(image.startsWith(kPngSignature));
                QCOMPARE(QImage::fromData(image, "PNG").size(), QSize(256, 256));
            } else {
                QCOMPARE(le32(image, 0), quint32(40)); // BITMAPINFOHEADER
                QCOMPARE(le32(image, 4), quint32(width));
                QCOMPARE(le32(image, 8), quint32(2 * width)); // colour and mask
                QCOMPARE(le16(image, 14), quint16(32));
            }
            sizes.append(width);
        }
        QCOMPARE(sizes, (QList<int>{256, 128, 48, 32, 24, 16}));
    }

    // The versions the executable carries are the ones every other place states: the build's
    // declaration, its own --version, glimt-check's and its SARIF log, the desktop's metainfo. Each
    // is read where it is written, as its own reader would read it.
    void everyPlaceStatesTheExecutablesVersion_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<quint32>("type");
        QTest::newRow("project() of the build") << "project" << quint32(3);
        QTest::newRow("the file version of the build") << "file version" << quint32(1);
        QTest::newRow("glimt --version") << "glimt --version" << quint32(3);
        QTest::newRow("glimt-check --version") << "--version" << quint32(3);
        QTest::newRow("glimt-check's SARIF driver") << "sarif" << quint32(3);
        QTest::newRow("the metainfo's latest release") << "metainfo" << quint32(3);
    }

    void everyPlaceStatesTheExecutablesVersion() {
        QFETCH(QString, place);
        QFETCH(quint32, type);
        const auto found =
            notes(readFile(QStringLiteral(GLIMT_BINARY)), ".note.glimt.version", "Glimt", type);
        QVERIFY2(found && found->size() == 1, "no version note in " GLIMT_BINARY);
        QVERIFY(found->first().endsWith('\0'));
        QCOMPARE(statedVersion(place), found->first().chopped(1));
    }

    void versionsReadBackFromTheExecutable_data() {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("file version") << quint32(1) << QByteArray("0.0.1.2");
        QTest::newRow("product version") << quint32(3) << QByteArray("0.1.2");
    }

    void versionsReadBackFromTheExecutable() {
        QFETCH(quint32, type);
        QFETCH(QByteArray, version);
        const QByteArray binary = readFile(QStringLiteral(GLIMT_BINARY));
        QVERIFY2(!binary.isEmpty(), GLIMT_BINARY);
        const auto found = notes(binary, ".note.glimt.version", "Glimt", type);
        QVERIFY2(found.has_value(), "no note section .note.glimt.version");
        QCOMPARE(found->size(), 1);
        QCOMPARE(found->first(), version + '\0');
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
