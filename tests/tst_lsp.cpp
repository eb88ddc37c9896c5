// glimt-check's language server: the framing of the byte stream, the positions in each encoding,
// the protocol's answers to good and bad messages (read back with Qt's JSON parser, not the
// server's), the checks' timing on a clock of the test's own, and the program on real pipes.
#include "cli/LspFraming.h"
#include "cli/LspServer.h"
#include "cli/LspText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace glimt::lsp;
using namespace std::chrono_literals;

namespace {

// The length is the body's size in bytes of UTF-8, as the header demands, not in characters: a
// body holding one Cyrillic letter counts two for it.
QByteArray framed(const QByteArray& body) {
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// What a reader makes of input fed in pieces of size piece (0: all at once): "M:body" for a
// message, "bad" for a header it could not read.
QStringList readAll(const QByteArray& input, int piece, std::size_t maxBody) {
    // The limit goes to the reader, not to this function: a body longer than maxBody comes out as
    // "bad" like an unreadable header does.
    FrameReader reader(maxBody);
    QStringList events;
    std::string body, problem;
    // For piece 0 the step is one more than the input's size, so the loop below runs once and
    // takes the whole input. The extra one also keeps the step above zero for an empty input,
    // where a step of zero would loop for ever.
    const int step = piece ? piece : int(input.size()) + 1;
    // The bound is inclusive, so an input whose size is a multiple of the step ends with an empty
    // piece: 6 bytes in threes are fed as 3, 3 and 0. Feeding nothing must produce no event of its
    // own.
    for (int at = 0; at <= input.size(); at += step) {
        const QByteArray part = input.mid(at, step);
        reader.feed(std::string_view(part.constData(), std::size_t(part.size())));
        // One piece can complete several messages, so the reader is drained until it asks for more
        // before the next piece goes in. A bad header does not end the draining: what follows it
        // has to be read too.
        for (FrameReader::Status s;
             (s = reader.next(body, problem)) != FrameReader::Status::NeedMore;)
            events << (s == FrameReader::Status::Message ? "M:" + QString::fromStdString(body)
                                                         : QStringLiteral("bad"));
    }
    // Asked only after the last piece, when bytes still waiting for the rest of their frame mean
    // that the input was cut short.
    if (reader.partial())
        events << "partial";
    return events;
}

// A server on the test's clock: every message it sends is kept, parsed by Qt.
struct Session {
    // A clock that starts at zero and moves only when a test moves it. The server is handed this
    // time with each call, so the timing tests wait for nothing and give the same result on a slow
    // machine.
    Clock::time_point now{};
    // Declared before the server, whose callback appends to it: members are built in this order
    // and destroyed in the reverse one, so the list outlives the server that writes to it.
    QList<QJsonObject> sent;
    // The callback holds this session's address, so a Session must stay where it was built and not
    // be copied or moved. A failed check in here returns from the callback alone: the failure is
    // recorded, the message is left out of the list, and the test function goes on.
    Server server{[this](std::string body) {
        QJsonParseError e{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body), &e);
        QVERIFY2(e.error == QJsonParseError::NoError && doc.isObject(), body.c_str());
        sent << doc.object();
    }};

    // Takes the bytes as they are, which lets a test send broken JSON or a message without its
    // version. The answers are in the list when this returns, as the server calls back during
    // receive.
    void send(const QByteArray& body) { server.receive(body.toStdString(), now); }
    // Adds the version member to a copy of the message, so that the tests built from objects need
    // not name it.
    void send(const QJsonObject& message) {
        QJsonObject m = message;
        m["jsonrpc"] = "2.0";
        send(QJsonDocument(m).toJson(QJsonDocument::Compact));
    }
    // An answer is found again by its id, so the ids within one session must differ. Since
    // initialize() takes id 1, later requests start from 2.
    void request(int id, const QString& method, const QJsonObject& params = {}) {
        send(QJsonObject{{"id", id}, {"method", method}, {"params", params}});
    }
    void notify(const QString& method, const QJsonObject& params = {}) {
        send(QJsonObject{{"method", method}, {"params", params}});
    }
    // Brings the server to the state where it serves documents, then drops what it said on the
    // way, so that a test sees only the effects of its own messages. A test that needs the answer
    // to the handshake has to send the request itself.
    void initialize(const QJsonObject& params = {}) {
        request(1, "initialize", params);
        notify("initialized");
        sent.clear();
    }
    // The document starts at version 1; changes sent afterwards carry a higher one.
    void open(const QString& text, const QString& uri = "file:///t.txt") {
        notify(
            "textDocument/didOpen",
            {{"textDocument",
              QJsonObject{{"uri", uri}, {"languageId", "text"}, {"version", 1}, {"text", text}}}});
    }
    // The clock moves first, then the server is told: a check due exactly at the new time is run
    // by this call.
    void advance(std::chrono::milliseconds by) {
        now += by;
        server.runDue(now);
    }
    // The messages of method sent so far, which are then forgotten.
    QList<QJsonObject> take(const QString& method) {
        // Splits the list in one pass and keeps the order of both halves. Because the taken
        // messages are gone, a second call returns only what was sent since the first.
        QList<QJsonObject> out, rest;
        for (const QJsonObject& m : sent)
            (m["method"].toString() == method ? out : rest) << m;
        sent = rest;
        return out;
    }
    // An answer is told from a request or notification by its lack of a method. With no such
    // answer the result is an empty object, whose members read as undefined, so a comparison
    // against an expected value then fails instead of crashing.
    QJsonObject answer(int id) const {
        for (const QJsonObject& m : sent)
            if (!m.contains("method") && m["id"] == id)
                return m;
        return {};
    }
};

QJsonObject position(int line, int character) {
    return {{"line", line}, {"character", character}};
}

// Covers one line only, with the end exclusive as the protocol has it: range(0, 1, 2) is the
// single character at 1, and range(0, 1, 1) is a bare cursor.
QJsonObject range(int line, int from, int to) {
    return {{"start", position(line, from)}, {"end", position(line, to)}};
}

// "line:start-end code" for each diagnostic of a publishDiagnostics notification.
QStringList placesOf(const QJsonObject& publish) {
    // The end's line is not written out, so a diagnostic that ran over a line break would show
    // only in its columns. A missing number reads as 0.
    QStringList out;
    for (const QJsonValue& v : publish["params"]["diagnostics"].toArray()) {
        const QJsonObject d = v.toObject();
        out << QString("%1:%2-%3 %4")
                   .arg(d["range"]["start"]["line"].toInt())
                   .arg(d["range"]["start"]["character"].toInt())
                   .arg(d["range"]["end"]["character"].toInt())
                   .arg(d["code"].toString());
    }
    return out;
}

} // namespace

// The tests of the protocol drive a Server inside this process through a Session of their own, so
// no state passes from one row to the next. Those whose names begin with program start the built
// glimt-check instead and see only its pipes and its exit status.
class TestLsp : public QObject {
    Q_OBJECT

private slots:
    void framing_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("maxBody");
        QTest::addColumn<QStringList>("events");
        // The message a is put after each bad frame below: that it comes out whole proves that the
        // reader found the start of the next header again.
        const QByteArray a = framed("{\"a\":1}"), b = framed("[]");
        QTest::newRow("one message") << a << 1000 << QStringList{"M:{\"a\":1}"};
        QTest::newRow("two messages back to back")
            << a + b << 1000 << QStringList{"M:{\"a\":1}", "M:[]"};
        // A length of zero is a complete message, not a wait for more: the event carries an empty
        // body.
        QTest::newRow("an empty body")
            << QByteArray("Content-Length: 0\r\n\r\n") << 1000 << QStringList{"M:"};
        QTest::newRow("header names in any case, blanks around the value")
            << QByteArray("content-LENGTH:   2  \r\n\r\n[]") << 1000 << QStringList{"M:[]"};
        QTest::newRow("a Content-Type of UTF-8")
            << QByteArray("Content-Length: 2\r\nContent-Type: application/vscode-jsonrpc; "
                          "charset=utf-8\r\n\r\n[]")
            << 1000 << QStringList{"M:[]"};
        QTest::newRow("the older charset name utf8")
            << QByteArray("Content-Type: application/vscode-jsonrpc; charset=utf8\r\n"
                          "Content-Length: 2\r\n\r\n[]")
            << 1000 << QStringList{"M:[]"};
        // The length is readable even though the charset is refused, so exactly its 2 bytes are
        // passed over and the next header starts right after them.
        QTest::newRow("another charset: its body passed over")
            << QByteArray("Content-Length: 2\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\n"
                          "[]") +
                   a
            << 1000 << QStringList{"bad", "M:{\"a\":1}"};
        // With no length the reader cannot know where the body ends and has to look for the next
        // header. The lost body gives no event of its own, only the one "bad".
        QTest::newRow("no Content-Length: up to the next header passed over")
            << QByteArray("Content-Type: x\r\n\r\n{\"lost\":1}") + a << 1000
            << QStringList{"bad", "M:{\"a\":1}"};
        QTest::newRow("a length that is no number")
            << QByteArray("Content-Length: two\r\n\r\n[]") + a << 1000
            << QStringList{"bad", "M:{\"a\":1}"};
        QTest::newRow("a negative length") << QByteArray("Content-Length: -2\r\n\r\n[]") + a << 1000
                                           << QStringList{"bad", "M:{\"a\":1}"};
        // 23 digits, where the largest 64-bit number has 20. A conversion that wrapped round would
        // give some other length and swallow part of the next message.
        QTest::newRow("a length past 64 bits")
            << QByteArray("Content-Length: 99999999999999999999999\r\n\r\n[]") + a << 1000
            << QStringList{"bad", "M:{\"a\":1}"};
        QTest::newRow("a line without a colon")
            << QByteArray("Content-Length: 2\r\nnonsense\r\n\r\n[]") + a << 1000
            << QStringList{"bad", "M:{\"a\":1}"};
        // The 5000 bytes arrive over many feeds when the input is cut in pieces, yet they must
        // give a single "bad", and their number still has to be counted down to find the next
        // header.
        QTest::newRow("a body above the limit, skipped unread")
            << framed(QByteArray(5000, 'x')) + a << 1000 << QStringList{"bad", "M:{\"a\":1}"};
        // The limit on bodies does not help here, as no length is ever read: the reader must give
        // up on the header by itself. The good header begins in the middle of a line, straight
        // after the last h, and must still be found.
        QTest::newRow("a header that never ends")
            << QByteArray(70000, 'h') + a << 1000 << QStringList{"bad", "M:{\"a\":1}"};
        // The first message comes out although the second never does; the 3 bytes of the 9
        // announced are reported as partial, not as a message.
        QTest::newRow("cut short in the body")
            << a + "Content-Length: 9\r\n\r\n[1," << 1000 << QStringList{"M:{\"a\":1}", "partial"};
        QTest::newRow("cut short in the header")
            << a + "Content-Len" << 1000 << QStringList{"M:{\"a\":1}", "partial"};
    }
    void framing() {
        QFETCH(QByteArray, input);
        QFETCH(int, maxBody);
        QFETCH(QStringList, events);
        // All at once, a byte at a time and in pieces that cut the header's end in two.
        for (const int piece : {0, 1, 3, 7})
            QCOMPARE(readAll(input, piece, std::size_t(maxBody)), events);
    }

    void positions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset"); // bytes of UTF-8
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("utf16");
        QTest::addColumn<int>("utf32");
        QTest::addColumn<int>("utf8");
        QTest::newRow("ASCII") << "abc" << 2 << 0 << 2 << 2 << 2;
        // The first letter takes two bytes in UTF-8 and one unit in the other two encodings, so
        // byte 2 is character 1 there and character 2 in UTF-8.
        QTest::newRow("after Cyrillic") << "мoлоко" << 2 << 0 << 1 << 1 << 2;
        // The one character that tells the three encodings apart: four bytes in UTF-8, a surrogate
        // pair of two units in UTF-16, one code point in UTF-32.
        QTest::newRow("after an emoji") << "😀a" << 4 << 0 << 2 << 1 << 4;
        QTest::newRow("second line after LF") << "ab\ncd" << 4 << 1 << 1 << 1 << 1;
        QTest::newRow("second line after CR LF") << "ab\r\ncd" << 5 << 1 << 1 << 1 << 1;
        QTest::newRow("second line after a lone CR") << "ab\rcd" << 4 << 1 << 1 << 1 << 1;
        QTest::newRow("an empty line between") << "a\n\nя" << 3 << 2 << 0 << 0 << 0;
        QTest::newRow("the end of the text") << "я\n" << 3 << 1 << 0 << 0 << 0;
    }
    void positions() {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, line);
        QFETCH(int, utf16);
        QFETCH(int, utf32);
        QFETCH(int, utf8);
        // One document serves the three encodings: the encoding is given with each question and is
        // not a property of the text.
        const TextDocument doc(text.toStdString());
        const std::pair<PositionEncoding, int> each[] = {{PositionEncoding::Utf16, utf16},
                                                         {PositionEncoding::Utf32, utf32},
                                                         {PositionEncoding::Utf8, utf8}};
        for (const auto& [e, character] : each) {
            const Position p{std::uint32_t(line), std::uint32_t(character)};
            // Both directions are checked with the same pair, so an offset turned into a position
            // and back returns to where it was.
            QCOMPARE(doc.positionOf(std::size_t(offset), e), p);
            QCOMPARE(doc.offsetOf(p, e), std::size_t(offset));
            // The walk is another way to the same position and must agree with positionOf. It is
            // bound to one encoding, so each encoding gets a new one.
            PositionWalk walk(doc, e);
            QCOMPARE(walk.at(std::size_t(offset)), p);
        }
    }

    void positionsOutOfRange_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("character");
        QTest::addColumn<int>("offset");
        // A line's end is the place before its break: character 9 of "ab" gives byte 2, in front
        // of the CR, not byte 4 behind the LF.
        QTest::newRow("past the end of a line: its end") << "ab\r\ncd" << 0 << 9 << 2;
        QTest::newRow("past the last line: the text's end") << "ab\ncd" << 7 << 0 << 5;
        // The pair fills UTF-16 characters 1 and 2, so character 2 lies between its halves. The
        // answer is byte 1, where the emoji starts: any place inside its four bytes would cut the
        // UTF-8 in two.
        QTest::newRow("half a surrogate pair: the pair's start") << "a😀b" << 0 << 2 << 1;
    }
    void positionsOutOfRange() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, character);
        QFETCH(int, offset);
        const TextDocument doc(text.toStdString());
        QCOMPARE(
            doc.offsetOf({std::uint32_t(line), std::uint32_t(character)}, PositionEncoding::Utf16),
            std::size_t(offset));
    }

    void edits_data() {
        QTest::addColumn<QByteArray>("text");
        // Begin and end are byte offsets into the text before the edit, the end exclusive; equal
        // ones insert without removing anything.
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<QByteArray>("with");
        QTest::addColumn<int>("lines");
        QTest::newRow("a line break typed")
            << QByteArray("ab\ncd") << 1 << 1 << QByteArray("\n") << 3;
        QTest::newRow("lines joined") << QByteArray("a\nb\nc") << 1 << 3 << QByteArray("") << 2;
        // Leaves "a\rb": the CR is a break by itself, so the count stays at 2 although half of the
        // break is gone.
        QTest::newRow("the LF of CR LF deleted")
            << QByteArray("a\r\nb") << 2 << 3 << QByteArray() << 2;
        // Gives "a\r\nb". The break in front of the edit changes its length from one byte to two,
        // so the start of the second line moves from 2 to 3 without a line being added.
        QTest::newRow("an LF after a CR makes one break")
            << QByteArray("a\rb") << 2 << 2 << QByteArray("\n") << 2;
        // Gives "a\r\nb" again, this time with the old break behind the edit: the inserted CR must
        // join it and not start a line of its own.
        QTest::newRow("a CR before an LF makes one break")
            << QByteArray("a\nb") << 1 << 1 << QByteArray("\r") << 2;
        // Gives "a\rx\nb": one break becomes two, and the x is a line of its own between them.
        QTest::newRow("text between CR and LF splits them")
            << QByteArray("a\r\nb") << 2 << 2 << QByteArray("x") << 3;
        QTest::newRow("at the start") << QByteArray("a\nb") << 0 << 0 << QByteArray("\n\n") << 4;
        QTest::newRow("at the end") << QByteArray("a\nb") << 3 << 3 << QByteArray("\r") << 3;
        QTest::newRow("all replaced") << QByteArray("a\nb\nc") << 0 << 5 << QByteArray("x") << 1;
        // One byte is replaced by the four of two Cyrillic letters, so no break is touched but the
        // third line's start has to move by 3, from byte 10 to byte 13.
        QTest::newRow("far from the breaks")
            << QByteArray("aaaa\nbbbb\ncccc") << 6 << 7 << QByteArray("яя") << 3;
    }
    void edits() {
        QFETCH(QByteArray, text);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(QByteArray, with);
        QFETCH(int, lines);
        TextDocument doc(text.toStdString());
        doc.replace(std::size_t(begin), std::size_t(end), with.toStdString());
        std::string expected = text.toStdString();
        // std::string wants a length where the document's replace wants an end.
        expected.replace(std::size_t(begin), std::size_t(end - begin), with.toStdString());
        QCOMPARE(QByteArray::fromStdString(doc.text()), QByteArray::fromStdString(expected));
        QCOMPARE(int(doc.lineCount()), lines);
        // Every place as a document read afresh from the same text has it.
        const TextDocument fresh(expected);
        // The count of lines alone would miss a line start that is off by a byte. Asking about
        // every offset, the end of the text included, shows whether the starts carried over from
        // before the edit equal those of a fresh read.
        for (std::size_t at = 0; at <= expected.size(); ++at)
            QCOMPARE(doc.positionOf(at, PositionEncoding::Utf8),
                     fresh.positionOf(at, PositionEncoding::Utf8));
    }

    void protocolErrors_data();
    // The earlier messages of a row only bring the server into the state in question; the last
    // answer alone is judged. That is why a row can begin with a successful initialize and still
    // expect an error.
    void protocolErrors() {
        QFETCH(QList<QByteArray>, messages);
        QFETCH(int, code);
        QFETCH(QJsonValue, id);
        Session s;
        for (const QByteArray& m : messages)
            s.send(m);
        // Stops the test here when the server kept silent, since taking the last element of an
        // empty list is not allowed.
        QVERIFY(!s.sent.isEmpty());
        const QJsonObject last = s.sent.last();
        QCOMPARE(last["jsonrpc"].toString(), QString("2.0"));
        // A null id and a missing one are different values in Qt's JSON classes: a row expecting
        // null passes only if the answer really carries "id": null.
        QCOMPARE(last["id"], id);
        if (code == 0) {
            QVERIFY(last.contains("result"));
        } else {
            QCOMPARE(last["error"]["code"].toInt(), code);
            QVERIFY(!last["error"]["message"].toString().isEmpty());
        }
        // An error answers one message and does not end the session: the server is expected to go
        // on reading.
        QVERIFY(!s.server.exited());
    }

    void quietMessages_data();
    // These messages ask for no answer, so whatever the server has to say goes to the client's
    // log. Once the log messages are taken out, nothing at all may be left.
    void quietMessages() {
        QFETCH(QByteArray, message);
        QFETCH(int, logged);
        Session s;
        s.initialize();
        s.send(message);
        QCOMPARE(s.take("window/logMessage").size(), logged);
        QVERIFY(s.sent.isEmpty());
    }

    void exitStatus_data() {
        QTest::addColumn<bool>("shutdownFirst");
        QTest::addColumn<int>("status");
        QTest::newRow("shutdown, then exit") << true << 0;
        QTest::newRow("exit without shutdown") << false << 1;
    }
    void exitStatus() {
        QFETCH(bool, shutdownFirst);
        QFETCH(int, status);
        Session s;
        s.initialize();
        if (shutdownFirst)
            s.request(2, "shutdown");
        // Shutdown only prepares the end: the server must stay until the exit notification, which
        // also decides the status.
        QVERIFY(!s.server.exited());
        s.notify("exit");
        QVERIFY(s.server.exited());
        QCOMPARE(s.server.exitStatus(), status);
    }

    void positionEncoding_data() {
        QTest::addColumn<QJsonObject>("capabilities");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("older"); // the result's offsetEncoding; empty: none
        QTest::addColumn<int>("character"); // of the intruder after "😀 м"
        // Wraps a list of encodings in the place where a client announces them, in its order of
        // preference.
        const auto general = [](QJsonArray offered) {
            return QJsonObject{{"general", QJsonObject{{"positionEncodings", offered}}}};
        };
        QTest::newRow("none offered: UTF-16") << QJsonObject() << "utf-16"
                                              << "" << 4;
        QTest::newRow("UTF-32 first") << general({"utf-32", "utf-16"}) << "utf-32"
                                      << "" << 3;
        QTest::newRow("UTF-8 alone") << general({"utf-8"}) << "utf-8"
                                     << "" << 7;
        // UTF-8 is offered as well, but the client's order decides, not a preference of the
        // server's.
        QTest::newRow("UTF-16 preferred") << general({"utf-16", "utf-8"}) << "utf-16"
                                          << "" << 4;
        QTest::newRow("an unknown one passed over") << general({"latin-1", "utf-8"}) << "utf-8"
                                                    << "" << 7;
        // Here the choice is repeated in the result's own offsetEncoding, where a client using
        // this older extension looks for it.
        QTest::newRow("the older offsetEncoding")
            << QJsonObject{{"offsetEncoding", QJsonArray{"utf-8", "utf-16"}}} << "utf-8"
            << "utf-8" << 7;
        // With both lists present the newer one decides, and the older member then stays out of
        // the result: a client must not be told two encodings.
        QJsonObject both = general({"utf-32"});
        both["offsetEncoding"] = QJsonArray{"utf-8"};
        QTest::newRow("positionEncodings before offsetEncoding") << both << "utf-32"
                                                                 << "" << 3;
    }
    void positionEncoding() {
        QFETCH(QJsonObject, capabilities);
        QFETCH(QString, chosen);
        QFETCH(QString, older);
        QFETCH(int, character);
        Session s;
        // Sent by hand because initialize() throws the answer away, and the answer is what is
        // examined here.
        s.request(1, "initialize", {{"capabilities", capabilities}});
        const QJsonObject result = s.answer(1)["result"].toObject();
        QCOMPARE(result["capabilities"]["positionEncoding"].toString(), chosen);
        QCOMPARE(result["offsetEncoding"].toString(), older);
        // 2 is the protocol's value for incremental changes: the client sends edited ranges, not
        // the whole text each time.
        QCOMPARE(result["capabilities"]["textDocumentSync"]["change"].toInt(), 2);
        s.notify("initialized");
        s.open("😀 мaма");
        const auto published = s.take("textDocument/publishDiagnostics");
        QCOMPARE(published.size(), 1);
        // Before the Latin letter stand an emoji, a space and a Cyrillic letter: 2 + 1 + 1 = 4
        // units in UTF-16, 1 + 1 + 1 = 3 in UTF-32, 4 + 1 + 2 = 7 in UTF-8. The letter itself
        // takes one unit in each, hence the end at one more.
        QCOMPARE(placesOf(published[0]),
                 QStringList{QString("0:%1-%2 mixed").arg(character).arg(character + 1)});
    }

    void diagnostics() {
        Session s;
        s.initialize();
        // A Latin letter in a Cyrillic word on the first line and a Cyrillic one in an English
        // word on the second, after a CR LF. Opening publishes at once: the clock is not moved
        // before the result is taken.
        s.open("Купил мoлоко.\r\nThe cat sаt.");
        const auto published = s.take("textDocument/publishDiagnostics");
        QCOMPARE(published.size(), 1);
        const QJsonObject params = published[0]["params"].toObject();
        QCOMPARE(params["uri"].toString(), QString("file:///t.txt"));
        QCOMPARE(params["version"].toInt(), 1);
        QCOMPARE(placesOf(published[0]), (QStringList{"0:7-8 mixed", "1:9-10 mixed"}));
        const QJsonObject d = params["diagnostics"][0].toObject();
        // 2 is a warning in the protocol's scale.
        QCOMPARE(d["severity"].toInt(), 2);
        QCOMPARE(d["source"].toString(), QString("glimt"));
        QCOMPARE(d["message"].toString(),
                 QString("Latin \"o\" (U+006F) in Cyrillic word \"мoлоко\" → \"молоко\""));
        s.sent.clear();
        // A client keeps showing the last diagnostics it was given for a file, so closing has to
        // publish an empty list to take them off the screen.
        s.notify("textDocument/didClose",
                 {{"textDocument", QJsonObject{{"uri", "file:///t.txt"}}}});
        const auto cleared = s.take("textDocument/publishDiagnostics");
        QCOMPARE(cleared.size(), 1);
        QVERIFY(cleared[0]["params"]["diagnostics"].toArray().isEmpty());
    }

    void changes_data() {
        QTest::addColumn<QJsonArray>("changes");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("the intruder fixed in place")
            << QJsonArray{QJsonObject{{"range", range(0, 1, 2)}, {"text", "о"}}} << QStringList();
        QTest::newRow("a line typed above")
            << QJsonArray{QJsonObject{{"range", range(0, 0, 0)}, {"text", "Я\r\n"}}}
            << QStringList{"1:1-2 mixed"};
        // The first edit gives "ой мoре", and character 3 of the second counts in that result: "ой
        // дa мoре", with Latin letters at 4 and 7. Applied to the original text, the second edit
        // would land inside the word.
        QTest::newRow("two edits in order, the second on the first's result")
            << QJsonArray{QJsonObject{{"range", range(0, 0, 0)}, {"text", "ой "}},
                          QJsonObject{{"range", range(0, 3, 3)}, {"text", "дa "}}}
            << QStringList{"0:4-5 mixed", "0:7-8 mixed"};
        // A change without a range replaces everything.
        QTest::newRow("the whole text")
            << QJsonArray{QJsonObject{{"text", "мaма\nмама"}}} << QStringList{"0:1-2 mixed"};
    }
    void changes() {
        QFETCH(QJsonArray, changes);
        QFETCH(QStringList, places);
        Session s;
        s.initialize();
        s.open("мoре");
        // Drops what opening published, so that the single publication expected below can only be
        // that of the change.
        s.sent.clear();
        s.notify("textDocument/didChange",
                 {{"textDocument", QJsonObject{{"uri", "file:///t.txt"}, {"version", 2}}},
                  {"contentChanges", changes}});
        // A change alone publishes nothing; its check waits until the quiet time has passed.
        QVERIFY(s.take("textDocument/publishDiagnostics").isEmpty());
        s.advance(Server::QuietTime);
        const auto published = s.take("textDocument/publishDiagnostics");
        QCOMPARE(published.size(), 1);
        // The version goes back with the diagnostics, so the client can tell which state of the
        // text they belong to.
        QCOMPARE(published[0]["params"]["version"].toInt(), 2);
        QCOMPARE(placesOf(published[0]), places);
    }

    void debounce_data() {
        QTest::addColumn<QList<int>>("edits");  // ms after the start, one key each
        QTest::addColumn<QList<int>>("checks"); // ms after the start of each publish
        QTest::newRow("one key: checked once the quiet time passed")
            << QList<int>{0} << QList<int>{100};
        // Each key puts the check off again: the last one at 90 plus the quiet 100 ms makes 190.
        QTest::newRow("a burst: one check after the last key")
            << QList<int>{0, 30, 60, 90} << QList<int>{190};
        QTest::newRow("two bursts: two checks")
            << QList<int>{0, 20, 300, 320} << QList<int>{120, 420};
        // Keys 60 ms apart never leave 100 ms of quiet, so the upper limit acts. It runs from the
        // first unchecked key: 0 + 500 = 500, then the key at 540 gives 1040. The key at 1080 is
        // the last, and quiet brings its check at 1180, well before the limit.
        QTest::newRow("typing on and on: a check at most every 500 ms")
            << QList<int>{0,   60,  120, 180, 240, 300, 360, 420,  480, 540,
                          600, 660, 720, 780, 840, 900, 960, 1020, 1080}
            << QList<int>{500, 1040, 1180};
    }
    void debounce() {
        QFETCH(QList<int>, edits);
        QFETCH(QList<int>, checks);
        Session s;
        s.initialize();
        s.open("мoре");
        s.sent.clear();
        const Clock::time_point start = s.now;
        QList<int> seen;
        int next = 0;
        // Steps of 10 ms, of which the times in the table are multiples, so a check is seen at the
        // very moment it falls due. The run goes on to 2000 to catch a check too many after the
        // last one expected.
        for (int ms = 0; ms <= 2000; ms += 10) {
            s.now = start + std::chrono::milliseconds(ms);
            // Due checks run before the key of the same moment is typed, as that key would put the
            // check off.
            s.server.runDue(s.now);
            if (!s.take("textDocument/publishDiagnostics").isEmpty())
                seen << ms;
            if (next < edits.size() && edits[next] == ms) {
                // Each key is one letter inserted at character 4, the end of the word as it was
                // opened. The version grows with the time and starts at 2, above the 1 the
                // document was opened with.
                s.notify(
                    "textDocument/didChange",
                    {{"textDocument", QJsonObject{{"uri", "file:///t.txt"}, {"version", ms + 2}}},
                     {"contentChanges",
                      QJsonArray{QJsonObject{{"range", range(0, 4, 4)}, {"text", "a"}}}}});
                ++next;
            }
            // Whatever a due check published was taken above, so anything found here would have
            // been published by the key itself.
            QVERIFY(s.take("textDocument/publishDiagnostics").isEmpty());
            // The next check must lie in the future once the due ones have run. A loop that sleeps
            // until that time would otherwise wake at once, again and again.
            if (s.server.nextCheck())
                QVERIFY(*s.server.nextCheck() > s.now);
        }
        QCOMPARE(seen, checks);
    }

    void codeActions_data() {
        QTest::addColumn<QJsonObject>("range");
        QTest::addColumn<QJsonValue>("only");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("edits"); // "line:start-end text" of each action's edits
        // The number in the last title counts words, not letters: the document has three Latin
        // letters in two words.
        const QStringList three{"Replace \"a\" with \"а\"", "Fix the word \"мaмa\" → \"мама\"",
                                "Fix every word in the document (2)"};
        // The fix of the whole document carries its edits as one action, in the order of the text,
        // and each in positions of the text before the edits.
        const QStringList edits{"0:1-2 а", "0:0-4 мама", "0:1-2 а 0:3-4 а 1:9-10 о"};
        QTest::newRow("the cursor on the letter")
            << range(0, 1, 1) << QJsonValue() << three << edits;
        // The place after a letter still belongs to it: a cursor at 2 touches the finding at 1-2,
        // as it does for someone who has just typed the letter.
        QTest::newRow("the cursor just after it")
            << range(0, 2, 2) << QJsonValue() << three << edits;
        // Two findings lie in one word, so each letter gets its own fix but the fix of the word is
        // offered once.
        QTest::newRow("a range over the word: both letters")
            << range(0, 0, 4) << QJsonValue()
            << QStringList{three[0], three[1], "Replace \"a\" with \"а\"", three[2]}
            << QStringList{edits[0], edits[1], "0:3-4 а", edits[2]};
        QTest::newRow("quick fixes asked for")
            << range(0, 1, 1) << QJsonValue(QJsonArray{"quickfix"}) << three << edits;
        // A client that asks for other kinds gets an empty list, which is still an answer and not
        // an error.
        QTest::newRow("other kinds only") << range(0, 1, 1) << QJsonValue(QJsonArray{"refactor"})
                                          << QStringList() << QStringList();
        QTest::newRow("the cursor away from the findings")
            << range(1, 0, 0) << QJsonValue() << QStringList() << QStringList();
    }
    void codeActions() {
        QFETCH(QJsonObject, range);
        QFETCH(QJsonValue, only);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, edits);
        Session s;
        s.initialize();
        s.open("мaмa мыла\nраму из дoма");
        // The client's list of diagnostics is sent empty although there are findings: the actions
        // have to come from what the server knows of the text.
        QJsonObject context{{"diagnostics", QJsonArray()}};
        if (!only.isUndefined())
            context["only"] = only;
        s.request(2, "textDocument/codeAction",
                  {{"textDocument", QJsonObject{{"uri", "file:///t.txt"}}},
                   {"range", range},
                   {"context", context}});
        QStringList gotTitles, gotEdits;
        for (const QJsonValue& v : s.answer(2)["result"].toArray()) {
            const QJsonObject a = v.toObject();
            QCOMPARE(a["kind"].toString(), QString("quickfix"));
            gotTitles << a["title"].toString();
            QStringList e;
            // This client has not said that it takes versioned edits, so the edits come in the
            // plain form, a map from the document's address to its list.
            for (const QJsonValue& ev : a["edit"]["changes"]["file:///t.txt"].toArray())
                e << QString("%1:%2-%3 %4")
                         .arg(ev["range"]["start"]["line"].toInt())
                         .arg(ev["range"]["start"]["character"].toInt())
                         .arg(ev["range"]["end"]["character"].toInt())
                         .arg(ev["newText"].toString());
            gotEdits << e.join(' ');
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotEdits, edits);
    }

    void codeActionsOnTheNewestText() {
        // The client may ask for the actions before the check of its last edit is due: they are
        // made from the text as it is, with the client's version, for a client that takes
        // versioned edits.
        Session s;
        s.initialize(
            {{"capabilities",
              QJsonObject{{"workspace", QJsonObject{{"workspaceEdit",
                                                     QJsonObject{{"documentChanges", true}}}}}}}});
        s.open("мoре");
        // The text becomes "Я мoре", so the Latin letter moves from 1 to 3. The clock is not moved
        // afterwards, and the check of this edit has not run when the actions are asked for.
        s.notify("textDocument/didChange",
                 {{"textDocument", QJsonObject{{"uri", "file:///t.txt"}, {"version", 7}}},
                  {"contentChanges",
                   QJsonArray{QJsonObject{{"range", range(0, 0, 0)}, {"text", "Я "}}}}});
        // The context is left out altogether, and the quick fixes are offered all the same.
        s.request(
            2, "textDocument/codeAction",
            {{"textDocument", QJsonObject{{"uri", "file:///t.txt"}}}, {"range", range(0, 3, 3)}});
        const QJsonArray actions = s.answer(2)["result"].toArray();
        QCOMPARE(actions.size(), 3);
        const QJsonObject change = actions[0]["edit"]["documentChanges"][0].toObject();
        // The version is that of the last change, not of the opening: with it the client can
        // refuse an edit made for a text that has changed since.
        QCOMPARE(change["textDocument"]["version"].toInt(), 7);
        QCOMPARE(change["edits"][0]["range"].toObject(), range(0, 3, 4));
        QCOMPARE(change["edits"][0]["newText"].toString(), QString("о"));
    }

    void settings_data() {
        QTest::addColumn<QJsonObject>("initializationOptions");
        QTest::addColumn<QJsonObject>("configuration"); // empty: none sent
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<int>("logged");
        const QStringList words{"0:1-2 mixed"};
        // In "мoре ok" the Latin letters stand at 1, 5 and 6. This mode reports each of them, also
        // in the wholly Latin word, where the mode for words has nothing to say.
        const QStringList eng{"0:1-2 look-alike", "0:5-6 look-alike", "0:6-7 look-alike"};
        // The other way round: the Cyrillic letters at 0, 2 and 3 are reported and the Latin ones
        // pass.
        const QStringList rus{"0:0-1 look-alike", "0:2-3 look-alike", "0:3-4 look-alike"};
        QTest::newRow("words by default") << QJsonObject() << QJsonObject() << words << 0;
        QTest::newRow("eng from the initialization options")
            << QJsonObject{{"mode", "eng"}} << QJsonObject() << eng << 0;
        QTest::newRow("rus from the client's settings")
            << QJsonObject()
            << QJsonObject{{"settings", QJsonObject{{"glimt", QJsonObject{{"mode", "rus"}}}}}}
            << rus << 0;
        // The settings win over the options given at initialization, are accepted without the
        // "glimt" member around them, and the mode's name may be in another case.
        QTest::newRow("the settings' own section, not wrapped")
            << QJsonObject{{"mode", "rus"}}
            << QJsonObject{{"settings", QJsonObject{{"mode", "Eng"}}}} << eng << 0;
        QTest::newRow("an unknown mode: said, and the mode stays")
            << QJsonObject{{"mode", "eng"}}
            << QJsonObject{{"settings", QJsonObject{{"mode", "latin"}}}} << eng << 1;
    }
    void settings() {
        QFETCH(QJsonObject, initializationOptions);
        QFETCH(QJsonObject, configuration);
        QFETCH(QStringList, places);
        QFETCH(int, logged);
        Session s;
        s.initialize({{"initializationOptions", initializationOptions}});
        s.open("мoре ok");
        if (!configuration.isEmpty()) {
            // Opening has already published under the first settings; without this the test would
            // count two publications instead of one.
            s.sent.clear();
            s.notify("workspace/didChangeConfiguration", configuration);
            // New settings are applied without the quiet time: moving the clock by nothing is
            // enough to run the check. It runs after a refused mode too, and then repeats the old
            // findings.
            s.advance(0ms);
        }
        QCOMPARE(s.take("window/logMessage").size(), logged);
        const auto published = s.take("textDocument/publishDiagnostics");
        QCOMPARE(published.size(), 1);
        QCOMPARE(placesOf(published.last()), places);
    }

    void language_data() {
        QTest::addColumn<QJsonObject>("initializationOptions");
        QTest::addColumn<QJsonObject>("settings"); // empty: no didChangeConfiguration
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("logged");
        // "місто" is Ukrainian: its "і" is no letter of Russian, where a Latin "i" has no twin.
        const QString ukrainian = "Latin \"i\" (U+0069) in Cyrillic word \"мiсто\" → \"місто\"";
        // Under Russian the finding remains but the message offers no replacement, as there is no
        // Russian letter to put in the place of the Latin one.
        const QString russian = "Latin \"i\" (U+0069) in Cyrillic word \"мiсто\": no safe fix";
        QTest::newRow("told by the letters") << QJsonObject() << QJsonObject() << russian << 0;
        QTest::newRow("Ukrainian from the initialization options")
            << QJsonObject{{"language", "uk"}} << QJsonObject() << ukrainian << 0;
        QTest::newRow("Ukrainian from the client's settings")
            << QJsonObject() << QJsonObject{{"glimt", QJsonObject{{"language", "uk"}}}} << ukrainian
            << 0;
        QTest::newRow("back to auto")
            << QJsonObject{{"language", "uk"}} << QJsonObject{{"language", "auto"}} << russian << 0;
        QTest::newRow("English is no Cyrillic language: said, and the language stays")
            << QJsonObject{{"language", "uk"}} << QJsonObject{{"language", "en"}} << ukrainian << 1;
        // A value of the wrong type is handled like an unknown name: one line in the log, and the
        // language remains what it was.
        QTest::newRow("a number") << QJsonObject() << QJsonObject{{"language", 7}} << russian << 1;
    }
    void language() {
        QFETCH(QJsonObject, initializationOptions);
        QFETCH(QJsonObject, settings);
        QFETCH(QString, message);
        QFETCH(int, logged);
        Session s;
        s.initialize({{"initializationOptions", initializationOptions}});
        s.open("Це мiсто.");
        if (!settings.isEmpty()) {
            s.notify("workspace/didChangeConfiguration", {{"settings", settings}});
            s.advance(0ms);
        }
        QCOMPARE(s.take("window/logMessage").size(), logged);
        const auto published = s.take("textDocument/publishDiagnostics");
        // Unlike in settings(), what opening published is kept in the list, so there may be two
        // publications; the last one shows the language in force.
        QVERIFY(!published.isEmpty());
        QCOMPARE(published.last()["params"]["diagnostics"][0]["message"].toString(), message);
    }

    void wholeWordFixes() {
        // A word typed wholly in the other alphabet is turned only when its own fix is chosen:
        // no fix of one letter (which would make it a mixed word), none in the document's fix.
        Session s;
        s.initialize();
        // The lone "c" at 6 is Latin and stands where a Russian word should be; the "o" at 18 is a
        // Latin letter inside a Cyrillic word.
        s.open("Купил c чехлом и мoлоко.");
        // Each call needs an id of its own, since earlier answers stay in the session's list and
        // the first match would be returned.
        const auto actionsAt = [&](int id, int character) {
            s.request(id, "textDocument/codeAction",
                      {{"textDocument", QJsonObject{{"uri", "file:///t.txt"}}},
                       {"range", range(0, character, character)}});
            QStringList titles;
            for (const QJsonValue& a : s.answer(id)["result"].toArray())
                titles << a["title"].toString();
            return titles;
        };
        // The document's fix says 1 even with the cursor on the "c": it counts the mixed word
        // further on and leaves this one out.
        QCOMPARE(actionsAt(2, 6),
                 (QStringList{"Fix the word \"c\" → \"с\"", "Fix every word in the document (1)"}));
        QCOMPARE(actionsAt(3, 18),
                 (QStringList{"Replace \"o\" with \"о\"", "Fix the word \"мoлоко\" → \"молоко\"",
                              "Fix every word in the document (1)"}));
    }

    void program_data();
    void program() {
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QList<int>, errorCodes);
        QProcess p;
        p.start(GLIMT_CHECK, {"--lsp"});
        QVERIFY(p.waitForStarted(10000));
        p.write(input);
        // Closing the pipe is how the program learns that its input has ended. The row without an
        // exit message relies on it to finish at all.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        const QByteArray out = p.readAllStandardOutput();
        QList<int> codes;
        FrameReader reader;
        reader.feed(std::string_view(out.constData(), std::size_t(out.size())));
        std::string body, problem;
        // Stops at the first thing that is not a whole message. A malformed frame in the program's
        // output would thus shorten the list and fail the comparison below.
        while (reader.next(body, problem) == FrameReader::Status::Message) {
            const QJsonObject m = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
            // Whatever has no error counts as 0, a notification included, so an unexpected message
            // makes the list too long and is noticed.
            codes << (m.contains("error") ? m["error"]["code"].toInt() : 0);
        }
        QVERIFY(!reader.partial());
        QCOMPARE(codes, errorCodes);
    }

    void programDefaults_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QJsonObject>("initializationOptions");
        QTest::addColumn<QStringList>("places");
        const QStringList words{"0:1-2 mixed"};
        const QStringList eng{"0:1-2 look-alike", "0:5-6 look-alike", "0:6-7 look-alike"};
        QTest::newRow("words") << QStringList{"--lsp"} << QJsonObject() << words;
        QTest::newRow("--mode=eng on the command line")
            << QStringList{"--lsp", "--mode=eng"} << QJsonObject() << eng;
        // What the editor sends is the more specific choice and wins. The arguments also stand in
        // the other order here, so their order is shown not to matter.
        QTest::newRow("the editor's setting over the command line")
            << QStringList{"--mode=eng", "--lsp"} << QJsonObject{{"mode", "words"}} << words;
    }
    void programDefaults() {
        QFETCH(QStringList, args);
        QFETCH(QJsonObject, initializationOptions);
        QFETCH(QStringList, places);
        const auto message = [](QJsonObject m) {
            m["jsonrpc"] = "2.0";
            return framed(QJsonDocument(m).toJson(QJsonDocument::Compact));
        };
        QProcess p;
        p.start(GLIMT_CHECK, args);
        QVERIFY(p.waitForStarted(10000));
        // The whole conversation is written at once, without waiting for answers: the program has
        // to take the messages one by one and publish the findings of the opened document before
        // it obeys the exit.
        p.write(
            message({{"id", 1},
                     {"method", "initialize"},
                     {"params", QJsonObject{{"initializationOptions", initializationOptions}}}}) +
            message({{"method", "textDocument/didOpen"},
                     {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "file:///t.txt"},
                                                                         {"languageId", "text"},
                                                                         {"version", 1},
                                                                         {"text", "мoре ok"}}}}}}) +
            message({{"id", 2}, {"method", "shutdown"}}) + message({{"method", "exit"}}));
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        FrameReader reader;
        reader.feed(std::string_view(out.constData(), std::size_t(out.size())));
        std::string body, problem;
        QList<QJsonObject> published;
        while (reader.next(body, problem) == FrameReader::Status::Message) {
            const QJsonObject m = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
            if (m["method"] == "textDocument/publishDiagnostics")
                published << m;
        }
        QCOMPARE(published.size(), 1);
        QCOMPARE(placesOf(published[0]), places);
    }

    void programWithoutDictionaries() {
        // Told to the editor's log, not to an error stream nobody reads.
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QProcess p;
        // Built on the present environment, so that the program keeps whatever else it needs to
        // start; only the folder of the dictionaries is changed, to an empty one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GLIMT_DICTIONARIES", empty.path());
        p.setProcessEnvironment(env);
        p.start(GLIMT_CHECK, {"--lsp"});
        QVERIFY(p.waitForStarted(10000));
        // The list includes the initialized notification, after which the server is free to send
        // messages of its own such as this one to the log.
        p.write(framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})") +
                framed(R"({"jsonrpc":"2.0","method":"initialized","params":{}})") +
                framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})") +
                framed(R"({"jsonrpc":"2.0","method":"exit"})"));
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        FrameReader reader;
        reader.feed(std::string_view(out.constData(), std::size_t(out.size())));
        std::string body, problem;
        QStringList logged;
        while (reader.next(body, problem) == FrameReader::Status::Message) {
            const QJsonObject m = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
            if (m["method"] == "window/logMessage")
                logged << QString::number(m["params"]["type"].toInt()) + " " +
                              m["params"]["message"].toString();
        }
        // The number in front is the protocol's message type, 2 for a warning. Comparing the whole
        // list also shows that the message is sent once.
        QCOMPARE(logged,
                 QStringList{"2 glimt-check: no spelling dictionaries (hunspell-en-us, "
                             "hunspell-ru): only words typed in two alphabets are reported"});
        QVERIFY(p.readAllStandardError().isEmpty());
    }

    void programWriteError() {
        // The client's end of the output is a full disk: said on the error stream, status 2.
        QProcess p;
        // On Linux, writes to this device fail with "no space left", which gives a write error
        // without filling a disk.
        p.setStandardOutputFile("/dev/full");
        p.start(GLIMT_CHECK, {"--lsp"});
        QVERIFY(p.waitForStarted(10000));
        // The input is left open on purpose: the program must end because its answer could not be
        // written, not because it ran out of input.
        p.write(framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY2(p.readAllStandardError().startsWith("glimt-check: write error: "), "no message");
    }
};

// The tables of raw messages, out of the class, where Qt's moc does not read them.
void TestLsp::protocolErrors_data() {
    // The codes are those of JSON-RPC: -32700 for text that cannot be parsed, -32600 for an
    // invalid request, -32601 for an unknown method, -32602 for bad params. The protocol adds
    // -32002 for a request that comes before initialize.
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<int>("code"); // of the last answer; 0: a result
    QTest::addColumn<QJsonValue>("id");
    using L = QList<QByteArray>;
    const QByteArray init = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})";
    const QByteArray shutdown = R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})";
    // When the text cannot be parsed there is no id to return, so the answer carries null; the
    // same holds below for ids of a type that is not allowed.
    QTest::newRow("not JSON") << L{"{\"jsonrpc\":"} << -32700 << QJsonValue();
    QTest::newRow("bytes that are not UTF-8")
        << L{"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xff\"}"} << -32700 << QJsonValue();
    // The bytes are plain ASCII and the escape is well formed, but half a pair stands for no
    // character and could not be written out again as UTF-8.
    QTest::newRow("half a surrogate pair")
        << L{R"({"jsonrpc":"2.0","id":1,"method":"\ud800"})"} << -32700 << QJsonValue();
    QTest::newRow("an array") << L{"[]"} << -32600 << QJsonValue();
    QTest::newRow("a number") << L{"42"} << -32600 << QJsonValue();
    // The request is invalid but its id is readable, and it is returned so that the client can
    // tell which request failed.
    QTest::newRow("no jsonrpc") << L{R"({"id":3,"method":"initialize"})"} << -32600
                                << QJsonValue(3);
    QTest::newRow("jsonrpc 1.0") << L{R"({"jsonrpc":"1.0","id":3,"method":"initialize"})"} << -32600
                                 << QJsonValue(3);
    QTest::newRow("an id that is an object")
        << L{R"({"jsonrpc":"2.0","id":{},"method":"initialize"})"} << -32600 << QJsonValue();
    QTest::newRow("an id that is a fraction")
        << L{R"({"jsonrpc":"2.0","id":1.5,"method":"initialize"})"} << -32600 << QJsonValue();
    QTest::newRow("a method that is a number")
        << L{R"({"jsonrpc":"2.0","id":"x","method":7})"} << -32600 << QJsonValue("x");
    QTest::newRow("no method") << L{R"({"jsonrpc":"2.0","id":4})"} << -32600 << QJsonValue(4);
    QTest::newRow("params that are a number")
        << L{R"({"jsonrpc":"2.0","id":4,"method":"initialize","params":3})"} << -32602
        << QJsonValue(4);
    QTest::newRow("a request before initialize")
        << L{R"({"jsonrpc":"2.0","id":4,"method":"textDocument/codeAction","params":{}})"} << -32002
        << QJsonValue(4);
    QTest::newRow("initialize") << L{init} << 0 << QJsonValue(1);
    // Both requests have id 1, and the second is the one judged. The first must have succeeded for
    // this error to arise.
    QTest::newRow("initialize twice") << L{init, init} << -32600 << QJsonValue(1);
    QTest::newRow("an unknown method")
        << L{init, R"({"jsonrpc":"2.0","id":"q","method":"textDocument/hover","params":{}})"}
        << -32601 << QJsonValue("q");
    QTest::newRow("a code action on a document not open")
        << L{init,
             R"({"jsonrpc":"2.0","id":5,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///n"},"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}}}})"}
        << -32602 << QJsonValue(5);
    QTest::newRow("a code action without params")
        << L{init, R"({"jsonrpc":"2.0","id":5,"method":"textDocument/codeAction"})"} << -32602
        << QJsonValue(5);
    // The document is opened first, so that the negative line is the only thing wrong with the
    // request.
    QTest::newRow("a negative line")
        << L{init,
             R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///n","version":1,"text":"x"}}})",
             R"({"jsonrpc":"2.0","id":6,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"file:///n"},"range":{"start":{"line":-1,"character":0},"end":{"line":0,"character":0}}}})"}
        << -32602 << QJsonValue(6);
    // The nesting is valid JSON, so it has to be read to its end and the method then found
    // unknown. A parser that calls itself for each bracket would run out of stack here.
    QTest::newRow("nested a million deep")
        << L{init, R"({"jsonrpc":"2.0","id":7,"method":"x","params":)" + QByteArray(1000000, '[') +
                       QByteArray(1000000, ']') + "}"}
        << -32601 << QJsonValue(7);
    QTest::newRow("shutdown") << L{init, shutdown} << 0 << QJsonValue(2);
    QTest::newRow("shutdown with null params")
        << L{init, R"({"jsonrpc":"2.0","id":2,"method":"shutdown","params":null})"} << 0
        << QJsonValue(2);
    // The empty params would be an error too, but the state is judged first: -32600, not -32602.
    QTest::newRow("a request after shutdown")
        << L{init, shutdown,
             R"({"jsonrpc":"2.0","id":8,"method":"textDocument/codeAction","params":{}})"}
        << -32600 << QJsonValue(8);
}

void TestLsp::quietMessages_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("logged"); // window/logMessage sent
    // It has an id but no method, so it is an answer. Answering an answer could go on for ever, so
    // the server lets it pass in silence.
    QTest::newRow("an answer from the client")
        << QByteArray(R"({"jsonrpc":"2.0","id":9,"result":null})") << 0;
    QTest::newRow("an unknown notification")
        << QByteArray(R"({"jsonrpc":"2.0","method":"$/progress","params":{}})") << 0;
    // An error in a notification has no request to be returned to; the log is the only place left
    // to tell it.
    QTest::newRow("didOpen without text")
        << QByteArray(
               R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a","version":1}}})")
        << 1;
    QTest::newRow("didChange of a document not open")
        << QByteArray(
               R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///z","version":2},"contentChanges":[]}})")
        << 1;
    QTest::newRow("a notification's params that are a string")
        << QByteArray(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":"x"})") << 1;
}

void TestLsp::program_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<int>>("errorCodes"); // of the answers, in order; 0: a result
    const QByteArray init = framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
    const QByteArray down = framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})");
    const QByteArray exit = framed(R"({"jsonrpc":"2.0","method":"exit"})");
    // Three messages but two answers: exit is a notification and gets none.
    QTest::newRow("shutdown and exit") << init + down + exit << 0 << QList<int>{0, 0};
    // The end of the input without a shutdown counts as an exit without one, with the same status
    // 1.
    QTest::newRow("the input ends without exit") << init << 1 << QList<int>{0};
    QTest::newRow("exit without shutdown") << init + exit << 1 << QList<int>{0};
    // Both the refused charset and the broken JSON are answered with a parse error. The 5 bytes of
    // "hello" are passed over by their length, and the messages after them are served as usual,
    // with status 0 at the end.
    QTest::newRow("garbage, a bad header and bad JSON answered, then served")
        << "Content-Length: 5\r\nContent-Type: text/plain; charset=latin1\r\n\r\nhello" +
               framed("{]") + init + down + exit
        << 0 << QList<int>{-32700, -32700, 0, 0};
}

// A core application without a window system: the tests start processes but show nothing, so they
// run without a display.
QTEST_GUILESS_MAIN(TestLsp)
#include "tst_lsp.moc"
