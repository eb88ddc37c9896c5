// A file read a piece at a time (files::readFileInPieces): the pieces make the file's bytes in
// order, as readFile gives them whole; the sink can stop the reading or have it start again from
// the first byte; the same refusals as readFile, before any piece is handed over.

#include "FileBytes.h"
#include "files/Read.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include <sys/stat.h>

using filebytes::nameOf;
using filebytes::put;

namespace {

// Keeps every reading's bytes; stops after stopAfter pieces, starts again once after again.
class Pieces final : public files::PieceSink {
public:
    // Compared with taken, which is at least 1 by then, so the default -1 matches no piece and the
    // sink keeps asking for more.
    int stopAfter = -1;
    int againAfter = -1;
    bool againAtEnd = false;
    std::vector<std::string> readings;
    std::vector<std::uint64_t> stated;
    // Counts pieces over the whole life of the sink. begin does not reset it, so stopAfter and
    // againAfter are positions in the run, not in one reading.
    int taken = 0;
    int ends = 0;

    // Has to come before take and once per reading: take appends to readings.back(), which is
    // undefined while the vector is empty.
    void begin(std::uint64_t size) override {
        readings.emplace_back();
        stated.push_back(size);
    }
    Next take(std::string_view piece) override {
        readings.back().append(piece);
        ++taken;
        // Looked at before againAfter, so a stop wins if both name the same piece.
        if (taken == stopAfter)
            return Next::Stop;
        if (taken == againAfter)
            return Next::FromStart;
        return Next::More;
    }
    Next end() override {
        ++ends;
        // ends == 1 limits the request to the first end; without it the sink would ask for a new
        // reading each time and the run would not finish.
        if (againAtEnd && ends == 1)
            return Next::FromStart;
        return Next::More;
    }
};

QByteArray pattern(qsizetype size) {
    QByteArray out(size, '\0');
    // i * 7 repeats every 256 bytes and i / 251 shifts it by one every 251, so blocks at round
    // offsets differ: byte 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1. A piece lost, doubled or out
    // of order then shows in the comparison.
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char((i * 7 + i / 251) & 0xFF);
    return out;
}

} // namespace

class TestFilePieces : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Reads with default limits and drops the identity. stopped may be null, as it is in the
    // refusal tests.
    bool read(const QString& path, Pieces& sink, files::Failure& failure, bool* stopped = nullptr) {
        files::FileIdentity seen;
        return files::readFileInPieces(nameOf(path).toStdString(), {}, sink, seen, failure,
                                       stopped);
    }

private slots:
    void piecesMakeTheWholeFile_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        // 786449 bytes: the odd 17 leave a short tail after the round part.
        QTest::newRow("a few pieces and a bit") << qsizetype(3 * 256 * 1024 + 17);
        QTest::newRow("several megabytes") << qsizetype(5 * 1024 * 1024);
    }

    void piecesMakeTheWholeFile() {
        QFETCH(qsizetype, size);
        const QString path = dir.filePath(QStringLiteral("whole"));
        const QByteArray bytes = pattern(size);
        QVERIFY(put(path, bytes));
        Pieces sink;
        files::Failure failure;
        // Starts as the wrong answer, so the check below also proves that the call sets it.
        bool stopped = true;
        QVERIFY(read(path, sink, failure, &stopped));
        QVERIFY(!stopped);
        // Holds for the empty file too: one begin stating size 0, an empty reading and one end.
        QCOMPARE(sink.readings.size(), std::size_t(1));
        QCOMPARE(sink.stated.front(), std::uint64_t(size));
        QVERIFY(sink.readings.front() == bytes.toStdString());
        QCOMPARE(sink.ends, 1);
    }

    void theSinkStopsOrStartsAgain_data() {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("againAfter");
        QTest::addColumn<bool>("againAtEnd");
        QTest::addColumn<bool>("stops");
        QTest::addColumn<int>("readings");
        QTest::newRow("stopped after the first piece") << 1 << -1 << false << true << 1;
        QTest::newRow("again after the second piece") << -1 << 2 << false << false << 2;
        QTest::newRow("again at the end") << -1 << -1 << true << false << 2;
        // Piece 1 asks for a new start, so pieces 2 and 3 are the first two of the second reading,
        // and the stop falls on 3.
        QTest::newRow("again, then stopped") << 3 << 1 << false << true << 2;
    }

    void theSinkStopsOrStartsAgain() {
        QFETCH(int, stopAfter);
        QFETCH(int, againAfter);
        QFETCH(bool, againAtEnd);
        QFETCH(bool, stops);
        QFETCH(int, readings);
        const QString path = dir.filePath(QStringLiteral("again"));
        // Has to be longer than two pieces: the last row stops after two pieces of its second
        // reading, which must still be shorter than the file.
        const QByteArray bytes = pattern(2 * 1024 * 1024);
        QVERIFY(put(path, bytes));
        Pieces sink;
        sink.stopAfter = stopAfter;
        sink.againAfter = againAfter;
        sink.againAtEnd = againAtEnd;
        files::Failure failure;
        bool stopped = !stops;
        // A stop asked for by the sink counts as success; only stopped tells it from a full
        // reading.
        QVERIFY(read(path, sink, failure, &stopped));
        QCOMPARE(stopped, stops);
        QCOMPARE(int(sink.readings.size()), readings);
        // Every reading starts at the first byte; one not stopped holds the whole file.
        for (const std::string& r : sink.readings)
            QVERIFY(bytes.startsWith(QByteArray::fromStdString(r)));
        if (!stops)
            QVERIFY(sink.readings.back() == bytes.toStdString());
        else
            QVERIFY(sink.readings.back().size() < std::size_t(bytes.size()));
    }

    void whatReadFileRefusesIsRefusedBeforeAnyPiece_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("a folder") << QStringLiteral("folder")
                                  << int(files::Failure::Kind::NotRegular);
        QTest::newRow("a pipe") << QStringLiteral("fifo") << int(files::Failure::Kind::NotRegular);
        QTest::newRow("nothing there")
            << QStringLiteral("missing") << int(files::Failure::Kind::System);
    }

    void whatReadFileRefusesIsRefusedBeforeAnyPiece() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder")));
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        // The folder is shared by the rows, and mkfifo fails on a name that exists, so the pipe is
        // made once.
        if (!QFile::exists(fifo))
            QVERIFY(::mkfifo(nameOf(fifo).constData(), 0666) == 0);
        Pieces sink;
        files::Failure failure;
        // The pipe has no writer, so a plain blocking open of it for reading would hang here
        // instead of failing.
        QVERIFY(!read(dir.filePath(name), sink, failure));
        QCOMPARE(int(failure.kind), kind);
        QCOMPARE(sink.taken, 0);
        QCOMPARE(sink.ends, 0);
    }

    void aFileOverTheLimitIsRefusedBeforeAnyPiece() {
        const QString path = dir.filePath(QStringLiteral("large"));
        QVERIFY(put(path, pattern(1000)));
        files::ReadLimits limits;
        // One byte under the file's size, the nearest limit that must refuse it.
        limits.maxBytes = 999;
        Pieces sink;
        files::FileIdentity seen;
        files::Failure failure;
        QVERIFY(!files::readFileInPieces(nameOf(path).toStdString(), limits, sink, seen, failure));
        QCOMPARE(int(failure.kind), int(files::Failure::Kind::TooLarge));
        QCOMPARE(sink.taken, 0);
        limits.maxBytes = 1000;
        // maxBytes now equals the size, and room answers false for it, since 1000 < 1000 does not
        // hold.
        limits.room = [](std::uint64_t size) { return size < 1000; };
        QVERIFY(!files::readFileInPieces(nameOf(path).toStdString(), limits, sink, seen, failure));
        QCOMPARE(int(failure.kind), int(files::Failure::Kind::TooLarge));
        // The sink served both calls, so a count of 0 covers the two refusals.
        QCOMPARE(sink.taken, 0);
    }
};

QTEST_APPLESS_MAIN(TestFilePieces)
#include "tst_filepieces.moc"
