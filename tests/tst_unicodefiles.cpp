// Files in UTF-8 and UTF-16 opened through "Открыть" and written back through "Сохранить" and
// "Сохранить как ...": readable text, every character kept, and the file's own encoding, byte
// order mark and line breaks on writing. Files that only look like Unicode, and every file in
// code page 1251, keep the code page's behaviour.

#include "WindowFixture.h"
#include "core/Cp1251.h"
#include "core/TextEncoding.h"
#include "platform/DocumentStream.h"
#include "platform/DocumentText.h"
#include "platform/editor/Chunk.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>

#include <algorithm>

using fixture::bytesOf;
using fixture::put;

namespace {

const QString kSaveQuestion =
    QStringLiteral("В кодировке файла нет некоторых символов документа. Сохранить файл в UTF-8?");

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

QByteArray withBom(const QByteArray& bom, const QByteArray& bytes) {
    return bom + bytes;
}

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (const QChar c : text) {
        const ushort u = c.unicode();
        out += char(bigEndian ? u >> 8 : u & 0xFF);
        out += char(bigEndian ? u & 0xFF : u >> 8);
    }
    return out;
}

QByteArray cp1251(const QString& text) {
    return QByteArray::fromStdString(platform::toCodePage(text));
}

// What a code page 1251 document shows of bytes: each byte its character, each line break one.
QString shownAsCodePage(const QByteArray& bytes) {
    const std::u16string units = glimt::cp1251::decode(platform::bytesView(bytes));
    QString text(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray withCrLf(QByteArray bytes) {
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bytes.replace("\n", "\r\n");
    return bytes;
}

// A stretch of a document: its characters, what code page 1251 writes of them ('?' for each one
// it lacks, CR LF for a line break), and whether it is typed into the loaded text instead of
// loaded with it.
struct Part {
    QString text;
    QByteArray codePage;
    bool typed = false;
};
using Parts = QList<Part>;

Part repeated(const QString& text, const QByteArray& codePage, qsizetype times,
              bool typed = false) {
    return {text.repeated(times), codePage.repeated(times), typed};
}

constexpr auto kChunk = qsizetype(platform::editor::kChunkTarget);

// The bytes of a save streamed a window of the document at a time, read twice over as a write
// that starts again reads them; with the size the stream said it would have.
struct Streamed {
    std::string bytes;
    std::string again;
    std::uint64_t size = 0;
};
Streamed streamed(const platform::RichEdit& edit, const glimt::DocumentFormat& format,
                  std::int64_t window) {
    platform::DocumentStream stream(edit, format, window);
    Streamed out;
    out.size = stream.size();
    for (std::string* pass : {&out.bytes, &out.again}) {
        stream.rewind();
        std::string_view piece;
        while (stream.next(piece) && !piece.empty())
            pass->append(piece);
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Parts)

namespace {

const QString kRussian = QStringLiteral("Привет, мир!\nВторая строка\n");
const QString kOutside = QStringLiteral("Ελληνικά 中文 😀 ё\u2028Ω\n\u00A0x");

// Typing as a keyboard layout would: each string one key press, a character outside the Basic
// Multilingual Plane included.
void press(QWidget* widget, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &up);
}

void commitFromInputMethod(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Text dragged from another program and dropped at the end of the document.
void drop(platform::RichEdit& edit, const QString& text) {
    QMimeData data;
    data.setText(text);
    // Where the end of the text is drawn: the caret's place once it is there.
    const auto end = edit.document().length();
    edit.setSelection(end, end, true);
    const QPoint at = edit.caretRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &dropped);
}

} // namespace

class TestUnicodeFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> w;

    // The document's characters, each line break as LF.
    QString shown() const { return w->edit().unitText(); }

private slots:
    void init() {
        w = std::make_unique<fixture::Window>();
        QVERIFY(w->dir.isValid());
    }
    void cleanup() { w.reset(); }

    // The bytes a save writes, made from the document's chunks, are those of its whole text
    // encoded at once, wherever the chunks end and whichever of them are narrow or wide.
    void documentBytesAsTheWholeText_data() {
        QTest::addColumn<Parts>("parts");
        const QString lone = QString(QChar(0xD83D));
        const QString pair = QStringLiteral("😀");
        QTest::newRow("empty") << Parts{};
        QTest::newRow("narrow chunks")
            << Parts{repeated("Ёж и x\n", "\xA8\xE6 \xE8 x\r\n", kChunk)};
        QTest::newRow("wide chunks") << Parts{repeated("中ж\n", "?\xE6\r\n", kChunk)};
        QTest::newRow("a break ending a chunk")
            << Parts{repeated("a", "a", kChunk - 1), {"\n\n", "\r\n\r\n"}, {"ё", "\xB8"}};
        QTest::newRow("a pair ending a chunk")
            << Parts{repeated("中", "?", kChunk - 1), {pair, "?"}, {"ж", "\xE6"}};
        QTest::newRow("a pair starting a chunk")
            << Parts{repeated("中", "?", kChunk), {pair + pair, "??"}, {"ж", "\xE6"}};
        QTest::newRow("a lone half ending a wide chunk before a narrow one") << Parts{
            repeated("中", "?", kChunk - 1), {lone, "?"}, repeated("ж\n", "\xE6\r\n", kChunk)};
        QTest::newRow("a lone half ending the text")
            << Parts{repeated("€№", "\x88\xB9", kChunk), {lone, "?"}};
        QTest::newRow("lone halves and pairs mixed")
            << Parts{{QString(QChar(0xDE00)) + lone + pair + lone + "x" + QChar(0xDC00), "????x?"}};
        QTest::newRow("typed into narrow chunks")
            << Parts{repeated("ab\n", "ab\r\n", kChunk / 3 + 5),
                     {pair + "中", "??", true},
                     repeated("cd\n", "cd\r\n", kChunk / 3 * 2),
                     {"ΩЯ\n", "?\xDF\r\n", true},
                     repeated("ef", "ef", kChunk)};
        QTest::newRow("typed at a chunk end") << Parts{repeated("q", "q", kChunk),
                                                       {pair + "\n", "?\r\n", true},
                                                       repeated("й", "\xE9", kChunk)};
        QTest::newRow("code page text typed into a wide chunk before narrow ones")
            << Parts{repeated("中", "?", kChunk + 7),
                     {"ab\nё", "ab\r\n\xB8", true},
                     repeated("Ω", "?", 9),
                     repeated("ы\n", "\xFB\r\n", kChunk)};
        // Enough for a window's chunks to be shared among threads.
        QTest::newRow("narrow and wide chunks on several threads")
            << Parts{repeated("Ёж и x\nabcdefgh ", "\xA8\xE6 \xE8 x\r\nabcdefgh ", 40000),
                     {pair + "中", "??", true},
                     repeated(pair + "ж\n", "?\xE6\r\n", 200000),
                     repeated("plain ascii text\n", "plain ascii text\r\n", 20000)};
    }

    void documentBytesAsTheWholeText() {
        QFETCH(Parts, parts);
        platform::RichEdit edit;
        QString loaded;
        for (const Part& part : parts)
            if (!part.typed)
                loaded += part.text;
        edit.setUnicodeText(loaded);
        QString text;
        QByteArray codePage;
        for (const Part& part : parts) {
            if (part.typed) {
                edit.setSelStart(int(text.size() + text.count(u'\n')));
                edit.setSelLength(0);
                edit.insertText(part.text);
            }
            text += part.text;
            codePage += part.codePage;
        }
        QCOMPARE(edit.unitText(), text);
        // Typing outside the code page into narrow chunks, or within it into wide ones, leaves
        // chunks of both kinds side by side.
        bool wide = false;
        bool narrow = false;
        const platform::editor::TextDocument& doc = edit.document();
        doc.forEachPiece(0, doc.length(), [&](const platform::editor::TextDocument::Piece& piece) {
            wide = wide || !piece.units.empty();
            narrow = narrow || !piece.bytes.empty();
            return true;
        });
        if (std::any_of(parts.begin(), parts.end(), [](const Part& part) { return part.typed; }))
            QVERIFY(wide && narrow);

        // Streamed, the same bytes: with windows that end after every unit, every second and
        // every third (between the halves of pairs, after line breaks, inside and at the ends of
        // chunks), just past a chunk, over a few threads' shares, and the save's own. The
        // smallest, whose ends fall alike in every format, are tried in one format of each
        // encoding, on the texts of a few chunks.
        const std::vector<std::int64_t> windows{kChunk + 1, std::int64_t(3) << 18,
                                                platform::DocumentStream::kWindow};
        const bool fewChunks = text.size() < 8 * kChunk;
        const auto sameStreamed = [&](const glimt::DocumentFormat& format,
                                      const std::string& whole) {
            std::vector<std::int64_t> tried = windows;
            if (fewChunks && format.lineBreak == glimt::LineBreak::CrLf &&
                !format.text.byteOrderMark)
                tried.insert(tried.end(), {1, 2, 3});
            for (const std::int64_t window : tried) {
                const Streamed s = streamed(edit, format, window);
                if (s.bytes != whole || s.again != whole || s.size != whole.size())
                    return QStringLiteral("window %1: %2 bytes, %3 again, %4 said, %5 whole")
                        .arg(window)
                        .arg(s.bytes.size())
                        .arg(s.again.size())
                        .arg(s.size)
                        .arg(whole.size());
            }
            return QString();
        };

        using glimt::Encoding;
        for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE})
            for (const bool mark : {false, true})
                for (const glimt::LineBreak kind :
                     {glimt::LineBreak::CrLf, glimt::LineBreak::Lf, glimt::LineBreak::Cr}) {
                    const glimt::DocumentFormat format{{encoding, mark}, kind};
                    const std::string whole =
                        glimt::encodeUnicode(platform::unitsView(text), format.text, u'\n', kind);
                    const QString which = QStringLiteral("encoding %1, mark %2, line break %3")
                                              .arg(int(encoding))
                                              .arg(mark)
                                              .arg(int(kind));
                    QVERIFY2(platform::documentBytes(edit, format) == whole, qPrintable(which));
                    const QString wrong = sameStreamed(format, whole);
                    QVERIFY2(wrong.isEmpty(), qPrintable(which + ", streamed, " + wrong));
                }
        QCOMPARE(QByteArray::fromStdString(platform::documentBytes(edit, {})), codePage);
        const QString wrong = sameStreamed({}, codePage.toStdString());
        QVERIFY2(wrong.isEmpty(), qPrintable("code page, streamed, " + wrong));
    }

    // Opened, shown, edited in no way, and saved over itself.
    void openAndSave_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("saved");

        const QByteArray bom8("\xEF\xBB\xBF");
        const QString crlf = QString(kRussian).replace(u'\n', QStringLiteral("\r\n"));
        const QString cr = QString(kRussian).replace(u'\n', u'\r');
        const auto same = [](const char* name, const QByteArray& file, const QString& shown) {
            QTest::newRow(name) << file << shown << file;
        };
        same("utf-8 lf", utf8(kRussian), kRussian);
        same("utf-8 crlf", utf8(crlf), kRussian);
        same("utf-8 cr", utf8(cr), kRussian);
        same("utf-8 bom lf", withBom(bom8, utf8(kRussian)), kRussian);
        same("utf-8 bom crlf", withBom(bom8, utf8(crlf)), kRussian);
        same("utf-8 bom alone", bom8, QString());
        same("utf-8 no final break", utf8(QStringLiteral("ёж\nёж")), QStringLiteral("ёж\nёж"));
        same("utf-8 empty lines", utf8(QStringLiteral("\n\nж\n\n")), QStringLiteral("\n\nж\n\n"));
        same("utf-8 outside the code page", utf8(kOutside), kOutside);
        same("utf-8 bom twice", withBom(bom8, withBom(bom8, utf8(QStringLiteral("я")))),
             QStringLiteral("\uFEFFя"));
        same("utf-16 le crlf", utf16(crlf, false), kRussian);
        same("utf-16 be lf", utf16(kRussian, true), kRussian);
        same("utf-16 le outside the code page", utf16(kOutside, false), kOutside);
        same("utf-16 be bom alone", utf16(QString(), true), QString());
        same("utf-16 le NUL", utf16(QStringLiteral("a\0b"), false), QStringLiteral("a\0b"));

        // A file that mixed its line breaks is written with the kind of its first one.
        QTest::newRow("utf-8 mixed, lf first")
            << utf8(QStringLiteral("а\nб\r\nв\rг")) << QStringLiteral("а\nб\nв\nг")
            << utf8(QStringLiteral("а\nб\nв\nг"));
        QTest::newRow("utf-16 be mixed, crlf first")
            << utf16(QStringLiteral("а\r\nб\nв\r"), true) << QStringLiteral("а\nб\nв\n")
            << utf16(QStringLiteral("а\r\nб\r\nв\r\n"), true);

        // Everything else is code page 1251: every byte kept, each line break written as CR LF.
        const auto codePage = [](const char* name, const QByteArray& file) {
            QTest::newRow(name) << file << shownAsCodePage(file) << withCrLf(file);
        };
        codePage("ascii alone", QByteArray("plain text\nsecond line\n"));
        codePage("cp1251 privet", cp1251(QStringLiteral("Привет")));
        codePage("cp1251 prose",
                 cp1251(QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей "
                                       "чаю!\n«Ёлки» — 2024 г., №5.\n")));
        codePage("cp1251 two-letter words",
                 cp1251(QStringLiteral("он ты мы до по за из на ко же ли бы")));
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        codePage("all bytes", all);
        codePage("utf-8 then a bad byte", utf8(QStringLiteral("Привет\n")) + "\xFF\n");
        codePage("utf-8 cut in a sequence", utf8(QStringLiteral("Привет")).chopped(1));
        codePage("utf-8 bom then a bad byte", withBom(bom8, QByteArray("ok \xE0\n")));
        codePage("utf-8 overlong", QByteArray("\xC0\xAF\n"));
        codePage("utf-16 odd length", utf16(QStringLiteral("ab\n"), false).chopped(1));
        codePage("utf-16 lone high surrogate", utf16(QStringLiteral("\n"), true) + "\xD8\x3D");
        codePage("utf-16 lone low surrogate",
                 utf16(QStringLiteral("x"), false) + QByteArray("\x00\xDC", 2));
        // Characters that Qt's document takes for its own block and frame marks.
        codePage("utf-8 paragraph separator", utf8(QStringLiteral("а\u2029б")));
        // Before line breaks of its own: those are not kept either.
        codePage("utf-8 paragraph separator, then lf line breaks",
                 utf8(QStringLiteral("а\u2029б\nв\n")));
        codePage("utf-8 noncharacter U+FDD0", utf8(QStringLiteral("а\uFDD0б")));
    }

    void openAndSave() {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        QFETCH(QByteArray, saved);
        const QString path = w->at("file.txt");
        QVERIFY(put(path, file));
        w->open(path);
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(this->shown(), shown);
        w->save();
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(bytesOf(path).toHex(' '), saved.toHex(' '));
    }

    void saveAsKeepsTheEncoding() {
        const QByteArray file = utf16(QStringLiteral("Ω и 😀\nвторая"), true);
        const QString path = w->at("in.txt");
        QVERIFY(put(path, file));
        w->open(path);
        const QString copy = w->at("copy.txt");
        w->shell.dialogs.push_back(fixture::confirm(copy));
        w->click("N11");
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(bytesOf(copy).toHex(' '), file.toHex(' '));
    }

    // After a Unicode document, a code page file and a new window's document are in the code
    // page again.
    void theCodePageComesBackWithItsFiles() {
        const QString unicodeFile = w->at("u.txt");
        QVERIFY(put(unicodeFile, utf8(QStringLiteral("ж\n"))));
        w->open(unicodeFile);
        const QString plain = w->at("plain.txt");
        QVERIFY(put(plain, QByteArray("x\n")));
        w->open(plain);
        w->edit().selectAllText();
        QGuiApplication::clipboard()->setText(QStringLiteral("Ωж\n"));
        w->edit().pasteFromClipboard();
        w->save();
        QCOMPARE(bytesOf(plain), QByteArray("?\xE6\r\n"));

        w->open(unicodeFile);
        w.reset();
        w = std::make_unique<fixture::Window>();
        QGuiApplication::clipboard()->setText(QStringLiteral("Ωж\n"));
        w->edit().pasteFromClipboard();
        const QString fresh = w->at("new.txt");
        w->shell.dialogs.push_back(fixture::confirm(fresh));
        w->click("N10");
        QCOMPARE(bytesOf(fresh), QByteArray("?\xE6\r\n"));
    }

    // Every way text enters the document, each with characters outside the code page.
    // A code page document keeps them too, and its save asks whether to write UTF-8 instead of a
    // "?" for each.
    void enteredTextIsKept_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("utf8Chosen");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("utf-8 document")
            << utf8(QStringLiteral("ж\n")) << false
            << utf8(QStringLiteral("ж\nα中😀ё🙂Ω\n🦊ß\u00A0\uFFFD\uFFFD"));
        QTest::newRow("utf-16 le document")
            << utf16(QStringLiteral("ж\r\n"), false) << false
            << utf16(QStringLiteral("ж\r\nα中😀ё🙂Ω\r\n🦊ß\u00A0\uFFFD\uFFFD"), false);
        QTest::newRow("code page document, the code page kept")
            << QByteArray("x\n") << false << QByteArray("x\r\n???\xB8??\r\n??\xA0??");
        QTest::newRow("code page document, UTF-8 chosen")
            << QByteArray("x\n") << true
            << utf8(QStringLiteral("x\r\nα中😀ё🙂Ω\r\n🦊ß\u00A0\uFFFD\uFFFD"));
    }

    void enteredTextIsKept() {
        QFETCH(QByteArray, file);
        QFETCH(bool, utf8Chosen);
        QFETCH(QByteArray, saved);
        const QString path = w->at("typed.txt");
        QVERIFY(put(path, file));
        w->open(path);
        w->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->form1.get()));
        platform::RichEdit& edit = w->edit();
        edit.setFocus();
        QTRY_VERIFY(edit.hasFocus());
        edit.setSelStart(edit.textLength());
        edit.flush();
        press(&edit, QStringLiteral("α"));
        press(&edit, QStringLiteral("中"));
        press(&edit, QStringLiteral("😀"));
        commitFromInputMethod(&edit, QStringLiteral("ё🙂"));
        QGuiApplication::clipboard()->setText(QStringLiteral("Ω\r\n🦊"));
        w->click("N20");
        drop(edit, QStringLiteral("ß\u00A0"));
        // A lone half of a pair, as a broken input method might send, is no character to keep,
        // nor one Qt's document would take for a frame mark and so for a new line.
        press(&edit, QString(QChar(0xD83D)));
        commitFromInputMethod(&edit, QString(QChar(0xFDD0)));
        const bool codePage = DocumentFileFormat.text.encoding == glimt::Encoding::Cp1251;
        w->shell.answers.push_back(utf8Chosen ? platform::Answer::Yes : platform::Answer::No);
        w->save();
        QCOMPARE(w->messages(), codePage ? QStringList{kSaveQuestion} : QStringList());
        if (codePage)
            QCOMPARE(w->shell.messages.front().caption, QString("Подтвердите сохранение"));
        QCOMPARE(bytesOf(path).toHex(' '), saved.toHex(' '));
        // The answer holds for the document from now on: the next save asks nothing.
        w->shell.messages.clear();
        w->save();
        QCOMPARE(w->messages(),
                 codePage && !utf8Chosen ? QStringList{kSaveQuestion} : QStringList());
        QCOMPARE(bytesOf(path).toHex(' '), saved.toHex(' '));
    }

    // A code page document that holds only what the code page can is saved as ever, unasked,
    // even after a character outside it came and went.
    void codePageTextIsSavedUnasked() {
        const QString path = w->at("plain.txt");
        QVERIFY(put(path, QByteArray("x\n")));
        w->open(path);
        w->edit().setSelStart(w->edit().textLength());
        QGuiApplication::clipboard()->setText(QStringLiteral("😀"));
        w->edit().pasteFromClipboard();
        w->edit().setSelStart(w->edit().textLength() - 2);
        w->edit().setSelLength(2);
        w->edit().cutToClipboard();
        w->save();
        QCOMPARE(w->messages(), QStringList());
        QCOMPARE(bytesOf(path), QByteArray("x\r\n"));
    }
};

QTEST_MAIN(TestUnicodeFiles)
#include "tst_unicodefiles.moc"
