// What the About and Statistics windows have in common, one table keyed by the window: each is
// made hidden at the place and size of its design, shown modally from the main window's menu,
// gives the focus only to its "Закрыть", hides (and is not destroyed) however it is closed, and
// keeps above its minimum size.
#include "WindowFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct Design {
    const char* window; // the row's key
    const char* entry;  // its main menu entry
    const char* title;
    QRect outer; // left, top, width, height of the frame
    QSize minimum;
};

const Design kDesigns[] = {
    // Designed 192 high, above its minimum of 190.
    {"About", "N26", "О программе", QRect(474, 276, 350, 192), QSize(350, 190)},
    {"Statistics", "N16", "Статистика", QRect(486, 293, 340, 145), QSize(340, 145)},
};

const Design& designOf(const QString& window) {
    for (const Design& d : kDesigns)
        if (window == QLatin1String(d.window))
            return d;
    qFatal("no window %s", qPrintable(window));
}

void addWindowRows() {
    QTest::addColumn<QString>("window");
    for (const Design& d : kDesigns)
        QTest::newRow(d.window) << QString::fromLatin1(d.window);
}

} // namespace

class TestModalWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;

    platform::Form& form(const QString& window) const {
        if (window == QLatin1String("About"))
            return *fx->form2;
        return *fx->form3;
    }

    // Shows the window through its menu entry and ends the showing with closeIt.
    fixture::ModalShowing showThroughTheMenu(const QString& window,
                                             const std::function<void()>& closeIt) {
        fixture::ModalShowing seen;
        fixture::showModally(
            seen, form(window), designOf(window).entry, [] {}, closeIt);
        return seen;
    }

private slots:
    void init() {
        fx = std::make_unique<fixture::Window>();
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
    }

    void cleanup() { fx.reset(); }

    void windowAsGiven_data() { addWindowRows(); }

    void windowAsGiven() {
        QFETCH(QString, window);
        const Design& design = designOf(window);
        platform::Form& f = form(window);
        QCOMPARE(f.windowTitle(), QString::fromUtf8(design.title));
        QCOMPARE(f.outerLeft(), design.outer.left());
        QCOMPARE(f.outerTop(), design.outer.top());
        QCOMPARE(f.outerWidth(), design.outer.width());
        QCOMPARE(f.outerHeight(), design.outer.height());
        QVERIFY(!f.isVisible());
        const Qt::WindowFlags flags = f.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(f.font().pointSize(), 8);
    }

    void onlyCloseTakesTheFocus_data() { addWindowRows(); }

    // Besides "Закрыть", only the About window's address, which Tab reaches and a click does not.
    void onlyCloseTakesTheFocus() {
        QFETCH(QString, window);
        auto* button = fixture::part<QPushButton>(form(window), "Button1");
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        for (QWidget* widget : form(window).findChildren<QWidget*>()) {
            if (widget == button)
                continue;
            const bool link = widget->inherits("platform::LinkLabel");
            QVERIFY2(widget->focusPolicy() == (link ? Qt::TabFocus : Qt::NoFocus),
                     qPrintable(widget->objectName()));
        }
    }

    void closingHidesAndEndsTheShowing_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("closing");
        for (const Design& d : kDesigns)
            for (const auto& [name, closing] : fixture::kClosings)
                QTest::addRow("%s, %s", d.window, name)
                    << QString::fromLatin1(d.window) << QString::fromLatin1(closing);
    }

    void closingHidesAndEndsTheShowing() {
        QFETCH(QString, window);
        QFETCH(QString, closing);
        platform::Form& f = form(window);
        QSignalSpy hidden(&f, &platform::Form::hidden);
        const fixture::ModalShowing seen =
            showThroughTheMenu(window, [&] { fixture::closeBy(f, closing); });
        QVERIFY(seen.ran);
        QVERIFY(seen.modal);
        QVERIFY(seen.focusOnClose);
        QVERIFY(seen.hiddenByClosing);
        QCOMPARE(hidden.count(), 1);
        QVERIFY(!f.isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        // Hidden, not destroyed: it shows again.
        const fixture::ModalShowing again = showThroughTheMenu(window, [&] {
            QTest::mouseClick(fixture::part<QPushButton>(f, "Button1"), Qt::LeftButton);
        });
        QVERIFY(again.modal);
        QVERIFY(again.hiddenByClosing);
        QCOMPARE(hidden.count(), 2);
        QVERIFY(fx->shell.messages.isEmpty());
    }

    void minimumSize_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("outer");
        const auto row = [](const char* window, const char* name, QSize asked, QSize outer) {
            QTest::addRow("%s, %s", window, name) << QString::fromLatin1(window) << asked << outer;
        };
        row("About", "larger", QSize(500, 300), QSize(500, 300));
        row("About", "exactly the minimum", QSize(350, 190), QSize(350, 190));
        // The minimum is below the designed height, not at it.
        row("About", "one pixel lower than designed", QSize(350, 191), QSize(350, 191));
        row("About", "narrower and lower", QSize(200, 100), QSize(350, 190));
        row("About", "one pixel under each way", QSize(349, 189), QSize(350, 190));
        row("Statistics", "larger", QSize(400, 200), QSize(400, 200));
        row("Statistics", "exactly the minimum", QSize(340, 145), QSize(340, 145));
        row("Statistics", "narrower and lower", QSize(200, 100), QSize(340, 145));
        row("Statistics", "one pixel under each way", QSize(339, 144), QSize(340, 145));
    }

    void minimumSize() {
        QFETCH(QString, window);
        QFETCH(QSize, asked);
        QFETCH(QSize, outer);
        platform::Form& f = form(window);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.setOuterWidth(asked.width());
        f.setOuterHeight(asked.height());
        QTRY_COMPARE(QSize(f.outerWidth(), f.outerHeight()), outer);
        QVERIFY(f.frameGeometry().width() >= designOf(window).minimum.width());
        QVERIFY(f.frameGeometry().height() >= designOf(window).minimum.height());
        f.hide();
    }
};

QTEST_MAIN(TestModalWindows)
#include "tst_modalwindows.moc"
