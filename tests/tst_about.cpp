/*
 * Tests the about window, form2, from its designed layout to its behaviour while it runs modally.
 * Some tests inspect the widgets directly, while others open the window through the menu and act
 * on it from callbacks that run while it is up. What those callbacks see is copied into a Seen or
 * a local variable and checked after the window has closed. The fixture's shell records the
 * addresses opened and the messages shown, so the tests can tell what the program asked for.
 */
#include "WindowFixture.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "platform/Application.h"
#include "platform/JpegPicture.h"
#include "platform/LinkLabel.h"

#include "GlimtConfig.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// What the window showed while it was up.
struct Seen : fixture::ModalShowing {
    // Starts as false, so a window that never came up cannot pass for one that showed its picture.
    bool pictureShown = false;
    QString credit;
};

// Ends the whole run with qFatal on failure: QVERIFY cannot be used in a function that returns a
// value, and going on with empty data would make the damaged-picture rows meaningless.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Offset of the frame header (SOF0 to SOF2) of a JPEG, or -1.
qsizetype frameHeader(const QByteArray& jpeg) {
    // Walks from segment to segment, starting behind the two-byte start marker. Each segment is
    // FF, a marker byte, then a big-endian length that counts its own two bytes but not the
    // marker. A segment at 2 with length 16 therefore leads to 2 + 2 + 16 = 20.
    qsizetype pos = 2;
    // The four bytes read below must exist, and a byte other than FF means that the walk has lost
    // the chain of segments.
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const uchar marker = uchar(jpeg[pos + 1]);
        if (marker >= 0xC0 && marker <= 0xC2)
            return pos;
        pos += 2 + ((uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]));
    }
    return -1;
}

// Ranges instead of exact colours, because JPEG compression and scaling shift the values: (230,
// 40, 30) passes, (255, 128, 128) does not.
bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool isBlue(QRgb p) {
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}

} // namespace

// Qt Test calls init and cleanup around each test function and each of its data rows, so every row
// gets a fresh window and a changed picture source cannot reach the next one. The functions ending
// in _data run before init, when there is no fixture yet, so they must not touch fx.
class TestAbout : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;

    template <class T> T* part(const char* name) { return fixture::part<T>(*fx->form2, name); }

    // Shows the window modally through "О программе", lets `look` act on it while it is up,
    // then closes it with `closeIt`; should that not end the showing, the window is hidden so
    // that a failure cannot leave the test waiting in the modal loop.
    Seen showThroughTheMenu(const std::function<void()>& look,
                            const std::function<void()>& closeIt) {
        Seen seen;
        fixture::showModally(
            seen, *fx->form2, "N26",
            [&] {
                // Read here, while the window is up and before look can change anything; the
                // picture is decoded only for a showing.
                seen.pictureShown = !part<QLabel>("Image1")->pixmap().isNull();
                seen.credit = part<QLabel>("Label1")->text();
                look();
            },
            closeIt);
        return seen;
    }

    // Goes through the button with a mouse click instead of hiding the window directly, so the
    // button's own handling is tested too.
    void clickClose() { QTest::mouseClick(part<QPushButton>("Button1"), Qt::LeftButton); }

private slots:
    void init() {
        fx = std::make_unique<fixture::Window>();
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
    }

    // Runs after a failed test as well, so no window is left over for the next one.
    void cleanup() { fx.reset(); }

    // Names, classes, rectangles and captions as designed. For the labels with text, only the
    // corner of the rectangle is compared.
    void designAsGiven_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        // clang-format off
        QTest::newRow("Image1") << "Image1" << "platform::JpegPicture" << QRect(8, 8, 105, 105) << "";
        QTest::newRow("Label1") << "Label1" << "QLabel" << QRect(120, 8, 128, 13)
                                << "Glimt — поиск похожих букв";
        QTest::newRow("Label4") << "Label4" << "QLabel" << QRect(120, 32, 70, 13) << "Версия - 0.1.2";
        QTest::newRow("Label2") << "Label2" << "QLabel" << QRect(120, 48, 193, 13)
                                << "Официальная страничка программы :";
        QTest::newRow("Label3") << "Label3" << "platform::LinkLabel" << QRect(120, 64, 194, 24)
                                << platform::homePage();
        QTest::newRow("Button1") << "Button1" << "QPushButton" << QRect(144, 120, 75, 25) << "Закрыть";
        // clang-format on
    }

    void designAsGiven() {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        auto* widget = fx->form2->findChild<QWidget*>(name);
        // Stops the test here when the name is not found, since the lines below dereference the
        // pointer.
        QVERIFY(widget);
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
        // The rectangles are relative to the parent, so they mean what the design means only if
        // the parent is the central widget.
        QCOMPARE(widget->parentWidget(), fx->form2->centralWidget());
        // The button and the picture have a fixed size, so their whole rectangle is compared; the
        // picture is the row with the empty caption.
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(widget->geometry(), geometry);
            QCOMPARE(button->text(), caption);
        } else if (caption.isEmpty()) {
            QCOMPARE(widget->geometry(), geometry);
            QVERIFY(qobject_cast<QLabel*>(widget)->text().isEmpty());
        } else {
            // A label keeps its designed corner and takes the size of its text, whatever font
            // stands in for the designed one: nothing of it is cut off.
            QCOMPARE(qobject_cast<QLabel*>(widget)->text(), caption);
            QCOMPARE(widget->pos(), geometry.topLeft());
            const QFontMetrics metrics(widget->font());
            QVERIFY2(widget->width() >= metrics.horizontalAdvance(caption),
                     qPrintable(QStringLiteral("%1 < %2")
                                    .arg(widget->width())
                                    .arg(metrics.horizontalAdvance(caption))));
            QVERIFY(widget->height() >= metrics.height());
        }
        QCOMPARE(widget->font().family(), QStringLiteral("MS Sans Serif"));
        // The link has a font size and underline of its own, which linkLooksLikeALink checks.
        if (name != QLatin1String("Label3")) {
            QCOMPARE(widget->font().pointSize(), 8);
            QVERIFY(!widget->font().underline());
        }
    }

    // The caption is fixed in the design; it has to follow the version the build gives.
    void versionCaptionIsTheProductVersion() {
        // Pins the number itself, so a new version fails here until the literal is changed. The
        // Label4 row of designAsGiven_data carries the same number and has to change along with
        // it.
        QCOMPARE(QStringLiteral(GLIMT_PRODUCT_VERSION), QStringLiteral("0.1.2"));
        QCOMPARE(part<QLabel>("Label4")->text(),
                 QStringLiteral("Версия - ") + QStringLiteral(GLIMT_PRODUCT_VERSION));
    }

    void linkLooksLikeALink() {
        auto* link = part<platform::LinkLabel>("Label3");
        QCOMPARE(link->text(), QStringLiteral(GLIMT_HOMEPAGE));
        QVERIFY(link->text().startsWith(QLatin1String("https://")));
        QCOMPARE(link->font().family(), QStringLiteral("MS Sans Serif"));
        // The link's size is set in pixels, unlike the 8 points of the other widgets.
        QCOMPARE(link->font().pixelSize(), 19);
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // Both groups matter: the inactive one is used for drawing when the window loses the
        // focus, and the link must stay blue then.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            QCOMPARE(link->palette().color(group, QPalette::WindowText), QColor(0, 0, 255));
        // Showing the window, which brings the window's font and style along, keeps all of it.
        fx->form2->show();
        // The checks are repeated only once the window is exposed, because a widget's style and
        // inherited font can be applied as late as the first showing.
        QVERIFY(QTest::qWaitForWindowExposed(fx->form2.get()));
        QCOMPARE(link->font().pixelSize(), 19);
        QVERIFY(link->font().underline());
        QCOMPARE(link->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
        fx->form2->hide();
    }

    // The emblem, decoded from the copy embedded in the program, fills the control: the Latin
    // letter red on the left, the Cyrillic one blue on the right, neither cut off.
    void pictureFillsTheControl() {
        // Decoded when the window first shows, not while the program starts.
        fx->form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form2.get()));
        auto* image = part<platform::JpegPicture>("Image1");
        QCOMPARE(image->source(), QStringLiteral(":/glimt/about.jpg"));
        QVERIFY2(image->error().isEmpty(), qPrintable(image->error()));
        // The decoded picture keeps its full size; only the pixmap made from it is scaled to the
        // control.
        QCOMPARE(image->picture().size(), QSize(256, 256));
        const QPixmap pixmap = image->pixmap();
        // Compared in device-independent units, because on a high-density screen the pixmap has
        // more real pixels than 105 by 105.
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(105, 105));
        const QImage shown = pixmap.toImage();
        const auto at = [&](int x, int y) {
            // A point of the 256-pixel picture, where the scaled one shows it.
            return shown.pixel(x * shown.width() / 256, y * shown.height() / 256);
        };
        // The sample points follow the pixmap's real size. With 105 pixels a side, (45, 185) is
        // read at 45 * 105 / 256 = 18 and 185 * 105 / 256 = 75; with 210 it is read at (36, 151).
        QVERIFY(isRed(at(45, 185)));   // the Latin letter's left leg
        QVERIFY(isRed(at(76, 70)));    // its apex
        QVERIFY(isBlue(at(211, 185))); // the Cyrillic letter's right leg
        QVERIFY(isBlue(at(180, 70)));  // its apex
        // A point between the two letters has neither colour, so they must stand apart.
        QVERIFY(!isRed(at(128, 100)) && !isBlue(at(128, 100)));
    }

    void shownThroughTheMenu() {
        const Seen seen = showThroughTheMenu([] {}, [this] { clickClose(); });
        QVERIFY(seen.ran);
        QVERIFY(seen.modal);
        QVERIFY(seen.focusOnClose);
        QVERIFY(seen.pictureShown);
        QCOMPARE(seen.credit, QStringLiteral("Glimt — поиск похожих букв"));
        QVERIFY(seen.hiddenByClosing);
        // No modal window may be left behind, or it would go on blocking input to the main window.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(fx->shell.messages.isEmpty());
        // Hidden, not destroyed: it shows again, with its picture.
        const Seen again = showThroughTheMenu([] {}, [this] { clickClose(); });
        QVERIFY(again.modal);
        QVERIFY(again.pictureShown);
    }

    // The rows are made from the embedded picture, each spoiled in one way. The intact row goes
    // through the same temporary file and proves that the others fail because of their content,
    // not because of the way they are loaded.
    void damagedPictureLeavesTheWindowWithoutIt_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("shown");
        const QByteArray about = readFile(QStringLiteral(":/glimt/about.jpg"));
        // A second QByteArray shares its data only until one is written to, so changing this copy
        // leaves about intact for the other rows.
        QByteArray scrambled = about;
        // Well inside the first scan's entropy-coded data.
        for (qsizetype i = about.size() / 3; i < about.size() / 3 + 64; ++i)
            scrambled[i] = char(0xFF - uchar(scrambled[i]) / 2);
        QByteArray huge = about;
        const qsizetype sof = frameHeader(about);
        // A result of -1 would make the writes below land at offsets 4 to 7, in the wrong segment.
        QVERIFY(sof > 0);
        // Height and width of 2000 each: four times the pixels the control will decode.
        huge[sof + 5] = char(2000 >> 8);
        // The frame header holds the marker at 0, the length at 2, the sample precision at 4, the
        // height at 5 and the width at 7, with high bytes first. 2000 is 0x07D0, so the bytes
        // written are 07 D0 twice.
        huge[sof + 6] = char(2000 & 0xFF);
        huge[sof + 7] = char(2000 >> 8);
        huge[sof + 8] = char(2000 & 0xFF);
        // clang-format off
        QTest::newRow("intact") << about << true;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("truncated at half") << about.left(about.size() / 2) << false;
        // Keeps the frame header, and so the size of the picture, but little or nothing of what
        // follows it.
        QTest::newRow("cut after the header") << about.left(sof + 20) << false;
        QTest::newRow("scan data scrambled") << scrambled << false;
        QTest::newRow("2000 by 2000 pixels") << huge << false;
        // A sound picture in another format: the control has to refuse it although Qt could read
        // it.
        QTest::newRow("a PNG") << readFile(QStringLiteral(":/glimt/icons/glimt-48.png")) << false;
        // clang-format on
    }

    void damagedPictureLeavesTheWindowWithoutIt() {
        QFETCH(QByteArray, content);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("picture.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        // Closing writes out what the file object still buffers, so the control reads the complete
        // content.
        file.close();
        auto* image = part<platform::JpegPicture>("Image1");
        image->setSource(path);
        // Both are asked before the window is shown, so the outcome for the new source must be
        // known without a showing. An error and a picture exclude each other.
        QCOMPARE(image->error().isEmpty(), shown);
        QCOMPARE(image->picture().isNull(), !shown);

        const Seen seen = showThroughTheMenu([] {}, [this] { clickClose(); });
        QVERIFY(seen.modal);
        // The rest of the window must work in the same way with or without the picture: credit,
        // focus, closing and no message box.
        QCOMPARE(seen.pictureShown, shown);
        QCOMPARE(seen.credit, QStringLiteral("Glimt — поиск похожих букв"));
        QVERIFY(seen.focusOnClose);
        QVERIFY(seen.hiddenByClosing);
        QVERIFY(fx->shell.messages.isEmpty());
    }

    void missingPictureLeavesTheWindowWithoutIt() {
        QTemporaryDir dir;
        auto* image = part<platform::JpegPicture>("Image1");
        // The directory has just been created and is empty, so the name cannot exist in it.
        image->setSource(dir.filePath(QStringLiteral("no such picture.jpg")));
        QVERIFY(!image->error().isEmpty());
        const Seen seen = showThroughTheMenu([] {}, [this] { clickClose(); });
        QVERIFY(seen.modal);
        QVERIFY(!seen.pictureShown);
        QVERIFY(seen.hiddenByClosing);
    }

    // Tab goes from "Закрыть" to the address, where Enter or Space opens it as a click does.
    void linkFromTheKeyboard_data() {
        // The main Enter key and the one on the keypad have different key codes in Qt, so each
        // needs its own row.
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void linkFromTheKeyboard() {
        QFETCH(int, key);
        bool reached = false;
        const Seen seen = showThroughTheMenu(
            [&] {
                // The keys go to the window, not to a chosen widget, so Qt hands them to whatever
                // has the focus. Sending Enter straight to the link would pass even if Tab never
                // reached it.
                QTest::keyClick(fx->form2->windowHandle(), Qt::Key_Tab);
                // The result is kept and checked after the showing: QVERIFY in here would only
                // return from the lambda, and the test would run on.
                reached = QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() == part<QLabel>("Label3"); }, 2000);
                QTest::keyClick(fx->form2->windowHandle(), Qt::Key(key));
            },
            [this] { clickClose(); });
        QVERIFY(seen.focusOnClose);
        QVERIFY(reached);
        // Comparing the whole list also catches an address opened twice by one key press.
        QCOMPARE(fx->shell.urls, QStringList{platform::homePage()});
        QVERIFY(seen.hiddenByClosing);
    }

    void linkOpensTheHomePage_data() {
        QTest::addColumn<bool>("browserOpens");
        QTest::newRow("the browser comes up") << true;
        QTest::newRow("no browser") << false;
    }

    void linkOpensTheHomePage() {
        QFETCH(bool, browserOpens);
        // Sets what the shell answers to the request. Both rows then go through the same checks,
        // so the window must behave alike in either case.
        fx->shell.urlOpens = browserOpens;
        bool stayedOpen = false;
        const Seen seen = showThroughTheMenu(
            [&] {
                QTest::mouseClick(part<QLabel>("Label3"), Qt::LeftButton, {}, QPoint(20, 12));
                // Taken right after the click, before closeIt runs, since afterwards the window is
                // hidden in any case.
                stayedOpen =
                    fx->form2->isVisible() && QApplication::activeModalWidget() == fx->form2.get();
            },
            [this] { clickClose(); });
        QVERIFY(seen.modal);
        QCOMPARE(fx->shell.urls, QStringList{platform::homePage()});
        QVERIFY(stayedOpen);
        // The result is not looked at: nothing is said when no browser came up.
        QVERIFY(fx->shell.messages.isEmpty());
        QVERIFY(seen.hiddenByClosing);
    }

    // Positions are relative to the link. (30, 10) is on it and (30, 60) is below its designed
    // height of 24.
    void clickIsPressAndReleaseOnTheLink_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("opened");
        QTest::newRow("left, released on the link") << Qt::LeftButton << QPoint(30, 10) << 1;
        QTest::newRow("left, released outside") << Qt::LeftButton << QPoint(30, 60) << 0;
        QTest::newRow("right button") << Qt::RightButton << QPoint(30, 10) << 0;
    }

    void clickIsPressAndReleaseOnTheLink() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, release);
        QFETCH(int, opened);
        fx->form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form2.get()));
        auto* link = part<platform::LinkLabel>("Label3");
        QSignalSpy clicks(link, &platform::LinkLabel::clicked);
        // Press and release are sent separately, because mouseClick does both at one point and
        // could not show a release elsewhere.
        QTest::mousePress(link, button, {}, QPoint(30, 10));
        // The press alone must do nothing; otherwise the user could not back out by moving off the
        // link before letting go.
        QCOMPARE(clicks.count(), 0);
        QTest::mouseRelease(link, button, {}, release);
        QCOMPARE(clicks.count(), opened);
        // The signal and the opening are checked separately, so a click that is announced but
        // opens nothing is noticed as well.
        QCOMPARE(fx->shell.urls.size(), opened);
        QVERIFY(fx->form2->isVisible());
        fx->form2->hide();
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
