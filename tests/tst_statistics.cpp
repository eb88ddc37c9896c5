#include "WindowFixture.h"
#include "forms/Unit1.h"
#include "forms/Unit3.h"
#include "platform/Application.h"
#include "platform/RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// What the window showed while it was up.
struct Seen : fixture::ModalShowing {
    QString words;
    QString nonSpace;
    QRect wordsGeometry;
    QRect nonSpaceGeometry;
};

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;

    template <class T> T* part(const char* name) { return fixture::part<T>(*fx->form3, name); }

    void setDocument(const QString& text, bool unicode = false) {
        if (unicode) {
            Form1->editor().setUnicodeText(text);
            return;
        }
        Form1->editor().setText(platform::toCodePage(text));
    }

    // Shows the window modally through "Статистика", looks at it once it is up, and always
    // closes it again with the given closing so that a failed look cannot leave the test
    // waiting in the modal loop.
    Seen showThroughTheMenu(const std::function<void()>& closeIt) {
        Seen seen;
        fixture::showModally(
            seen, *fx->form3, "N16",
            [&] {
                seen.words = part<QLabel>("Label5")->text();
                seen.nonSpace = part<QLabel>("Label7")->text();
                seen.wordsGeometry = part<QLabel>("Label5")->geometry();
                seen.nonSpaceGeometry = part<QLabel>("Label7")->geometry();
            },
            closeIt);
        return seen;
    }

    void clickClose() { QTest::mouseClick(part<QPushButton>("Button1"), Qt::LeftButton); }

private slots:
    void init() {
        fx = std::make_unique<fixture::Window>();
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
    }

    void cleanup() { fx.reset(); }

    void designAsGiven_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("GroupBox1")
            << "GroupBox1" << QRect(11, 8, 305, 57) << "Статистика по документу";
        QTest::newRow("Label4") << "Label4" << QRect(8, 16, 95, 13) << "Количество слов - ";
        QTest::newRow("Label5") << "Label5" << QRect(200, 16, 6, 13) << "0";
        QTest::newRow("Label6") << "Label6" << QRect(8, 32, 193, 13)
                                << "Количество символов без пробелов - ";
        QTest::newRow("Label7") << "Label7" << QRect(200, 32, 6, 13) << "0";
        QTest::newRow("Button1") << "Button1" << QRect(128, 72, 75, 25) << "Закрыть";
    }

    void designAsGiven() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        auto* widget = fx->form3->findChild<QWidget*>(name);
        QVERIFY(widget);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // Labels take the size of their text, whatever font stands in for the designed one;
            // the figures' column may move right of the captions (figuresBesideTheirCaptions).
            QCOMPARE(label->y(), geometry.y());
            if (label->text() == QLatin1String("0")) {
                // A figure is sized to its text when the window shows.
                QVERIFY(label->x() >= geometry.x());
            } else {
                QCOMPARE(label->x(), geometry.x());
                QVERIFY(label->width() >=
                        QFontMetrics(label->font()).boundingRect(label->text()).width());
            }
        } else {
            QCOMPARE(widget->geometry(), geometry);
        }
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            QCOMPARE(box->title(), caption);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), caption);
        else
            QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), caption);
        if (name.startsWith(QLatin1String("Label")))
            QCOMPARE(widget->parentWidget()->objectName(), QStringLiteral("GroupBox1"));
        QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(widget->font().pointSize(), 8);
    }

    void figuresOfTheDocument_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("nonSpace");
        QTest::addColumn<bool>("unicode");
        // clang-format off
        QTest::newRow("empty") << "" << "0" << "0" << false;
        QTest::newRow("three blanks") << "   " << "0" << "0" << false;
        QTest::newRow("two words joined by a comma and a blank") << "abc, def" << "2" << "7" << false;
        // The editor hands its line breaks over as CR LF: neither counts as a character.
        QTest::newRow("two lines of two letters") << "ab\ncd" << "2" << "4" << false;
        QTest::newRow("mixed alphabets") << "Привет, world! Ёж-ёж don't\nстрока 2" << "7" << "30" << false;
        // A Unicode document counts by the same rule, and what the code page cannot hold belongs
        // to a word; a character beyond the Basic Multilingual Plane counts once.
        QTest::newRow("unicode empty") << "" << "0" << "0" << true;
        QTest::newRow("unicode mixed alphabets") << "Привет, world! Ёж-ёж don't\r\nстрока 2" << "7" << "30" << true;
        QTest::newRow("unicode outside the code page") << "中文?αβ 😀!x\u00A0y" << "4" << "9" << true;
        // Their second halves: U+DF3F, U+DFE0, U+DF00, U+DFFF and U+DF7A.
        QTest::newRow("unicode outside the plane, second halves from U+DF00 up") << "🌿🏠 \U00010300-\U000103FF\u00A0🍺" << "3" << "6" << true;
        // The same text in a code page document holds "?" for them, a separator.
        QTest::newRow("code page outside the code page") << "中文?αβ 😀!x\u00A0y" << "1" << "10" << false;
        // clang-format on
    }

    void figuresOfTheDocument() {
        QFETCH(QString, document);
        QFETCH(QString, words);
        QFETCH(QString, nonSpace);
        QFETCH(bool, unicode);
        setDocument(document, unicode);
        const Seen seen = showThroughTheMenu([this] { clickClose(); });
        QVERIFY(seen.ran);
        QVERIFY(seen.modal);
        QCOMPARE(seen.words, words);
        QCOMPARE(seen.nonSpace, nonSpace);
        QVERIFY(seen.focusOnClose);
        QVERIFY(seen.hiddenByClosing);
        QVERIFY(!fx->form3->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(fx->shell.messages.isEmpty());
    }

    void figuresBesideTheirCaptions_data() {
        QTest::addColumn<QString>("document");
        QTest::newRow("empty") << "";
        QTest::newRow("six-figure counts") << QStringLiteral("a ").repeated(123456);
    }

    // Each caption is drawn whole and its figure stands right of it, after the caption's closing
    // blank, in one column with the other figure and inside the group box.
    void figuresBesideTheirCaptions() {
        QFETCH(QString, document);
        setDocument(document);
        const Seen seen = showThroughTheMenu([this] { clickClose(); });
        QVERIFY(seen.ran);
        auto* box = part<QGroupBox>("GroupBox1");
        const std::pair<const char*, QRect> pairs[] = {{"Label4", seen.wordsGeometry},
                                                       {"Label6", seen.nonSpaceGeometry}};
        for (const auto& [name, figure] : pairs) {
            auto* caption = part<QLabel>(name);
            const QFontMetrics metrics(caption->font());
            const QString text = caption->text();
            QVERIFY2(caption->width() >= metrics.boundingRect(text).width(), name);
            QVERIFY2(figure.left() >= caption->x() + metrics.horizontalAdvance(text),
                     qPrintable(QStringLiteral("%1 ends at %2, its figure starts at %3")
                                    .arg(QLatin1String(name))
                                    .arg(caption->x() + metrics.horizontalAdvance(text))
                                    .arg(figure.left())));
            QVERIFY(figure.right() < box->contentsRect().right());
        }
        QCOMPARE(seen.wordsGeometry.left(), seen.nonSpaceGeometry.left());
    }

    void figuresGrowToTheRight() {
        setDocument(QStringLiteral("a ").repeated(123456));
        const Seen seen = showThroughTheMenu([this] { clickClose(); });
        QCOMPARE(seen.words, QStringLiteral("123456"));
        QCOMPARE(seen.nonSpace, QStringLiteral("123456"));
        const QFontMetrics metrics(part<QLabel>("Label5")->font());
        for (const QRect& geometry : {seen.wordsGeometry, seen.nonSpaceGeometry}) {
            QVERIFY(geometry.x() >= 200);
            QVERIFY2(geometry.width() >= metrics.horizontalAdvance(QStringLiteral("123456")),
                     qPrintable(QString::number(geometry.width())));
        }
        QCOMPARE(seen.wordsGeometry.y(), 16);
        QCOMPARE(seen.nonSpaceGeometry.y(), 32);
    }

    // Documents of many chunks, against core's count of the whole text as the editor hands it
    // over (code page with CR LF, or UTF-16 with CR LF): the pattern's length moves where the
    // chunks' ends fall among its words, and the edits leave chunks of other sizes behind, one
    // of them holding characters the code page cannot.
    void figuresOfALargeDocumentAreCoresCount_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<int>("length");
        const QString prose = QStringLiteral("Слово, word-word; ещё: раз?\r\n\tконец.\u00A0x ");
        const QString wide = QStringLiteral("中文 \U0001F600x, αβ\nж ");
        for (const bool unicode : {false, true}) {
            const char* kind = unicode ? "unicode" : "code page";
            QTest::addRow("%s, prose", kind) << prose << unicode << 300000;
            QTest::addRow("%s, prose and a letter", kind) << prose + u'q' << unicode << 300000;
            QTest::addRow("%s, long words", kind)
                << QStringLiteral("abcdefghij").repeated(7) + u' ' << unicode << 300000;
            QTest::addRow("%s, outside the code page", kind) << wide << unicode << 300000;
            // Large enough to be counted on several threads at once.
            QTest::addRow("%s, prose, many chunks", kind) << prose << unicode << 3000000;
        }
    }

    void figuresOfALargeDocumentAreCoresCount() {
        QFETCH(QString, pattern);
        QFETCH(bool, unicode);
        QFETCH(int, length);
        setDocument(pattern.repeated(length / int(pattern.size())), unicode);
        platform::RichEdit& edit = Form1->editor();
        QVERIFY(edit.document().length() > 5 * 32768);
        edit.setSelStart(70000);
        edit.insertText(QStringLiteral("x\u4E2D, y"));
        edit.setSelStart(140001);
        edit.setSelLength(25000);
        edit.insertText(QStringLiteral("z"));
        const glimt::TextStatistics whole =
            unicode ? glimt::textStatistics(edit.unicodeText(glimt::LineBreak::CrLf))
                    : glimt::textStatistics(edit.text());
        const Seen seen = showThroughTheMenu([this] { clickClose(); });
        QCOMPARE(seen.words, QString::number(whole.words));
        QCOMPARE(seen.nonSpace, QString::number(whole.nonSpace));
    }

    void countedAfreshEachShowing() {
        setDocument(QStringLiteral("one two"));
        const Seen first = showThroughTheMenu([this] { clickClose(); });
        QCOMPARE(first.words, QStringLiteral("2"));
        QCOMPARE(first.nonSpace, QStringLiteral("6"));

        setDocument(QStringLiteral("one two three, four\nfive"));
        const Seen second = showThroughTheMenu([this] { clickClose(); });
        QVERIFY(second.ran);
        QCOMPARE(second.words, QStringLiteral("5"));
        QCOMPARE(second.nonSpace, QStringLiteral("20"));
        QVERIFY(second.focusOnClose);
    }

    // The window counts when it is shown by any route, not only from the menu.
    void countsWhenShownDirectly() {
        setDocument(QStringLiteral("один два три"));
        QString words;
        fixture::whenModalUp(this, [&](QWidget*) {
            words = part<QLabel>("Label5")->text();
            fx->form3->close();
        });
        Form3->showModal();
        QCOMPARE(words, QStringLiteral("3"));
        QCOMPARE(part<QLabel>("Label7")->text(), QStringLiteral("10"));
        QVERIFY(!fx->form3->isVisible());
    }
};

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
