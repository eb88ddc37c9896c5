// Windows keep to the screen: where a window fits at its designed place it goes there, else it is
// moved, and shrunk no further than its minimum, just enough to lie on the screen's free area.
#include "WindowFixture.h"
#include "platform/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <memory>

class TestScreenFit : public QObject {
    Q_OBJECT

private slots:
    void fitWithin_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 640, 512); // 1280x1024 at scale 2
        QTest::newRow("fits: exactly where wanted")
            << QRect(10, 20, 300, 200) << screen << QSize(100, 100) << QRect(10, 20, 300, 200);
        QTest::newRow("fits to the last pixel")
            << QRect(140, 162, 500, 350) << screen << QSize() << QRect(140, 162, 500, 350);
        QTest::newRow("off the right and the bottom: moved")
            << QRect(400, 200, 510, 350) << screen << QSize(500, 350) << QRect(130, 162, 510, 350);
        QTest::newRow("off the left and the top: moved")
            << QRect(-50, -10, 300, 200) << screen << QSize() << QRect(0, 0, 300, 200);
        QTest::newRow("larger than the area: shrunk to it")
            << QRect(100, 100, 900, 600) << screen << QSize(500, 350) << QRect(0, 0, 640, 512);
        QTest::newRow("never below the minimum")
            << QRect(100, 100, 900, 600) << QRect(0, 0, 400, 300) << QSize(500, 350)
            << QRect(0, 0, 500, 350);
        QTest::newRow("an area below a panel") << QRect(10, 0, 300, 200) << QRect(0, 30, 640, 482)
                                               << QSize() << QRect(10, 30, 300, 200);
    }

    void fitWithin() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QFETCH(QRect, placed);
        QCOMPARE(platform::fitWithin(wanted, available, minimum), placed);
    }

    void windowsShownOnTheScreen_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("main window") << 1 << QSize(500, 350);
        QTest::newRow("About") << 2 << QSize(350, 190);
        QTest::newRow("Statistics") << 3 << QSize(340, 145);
    }

    // The test screen is smaller than the designs assume: each window is kept on it, as near its
    // designed place and size as it fits, and never below its minimum.
    void windowsShownOnTheScreen() {
        QFETCH(int, window);
        QFETCH(QSize, minimum);
        fixture::Window fx;
        platform::Form* form = window == 1   ? static_cast<platform::Form*>(fx.form1.get())
                               : window == 2 ? static_cast<platform::Form*>(fx.form2.get())
                                             : static_cast<platform::Form*>(fx.form3.get());
        const QRect designed(form->outerLeft(), form->outerTop(), form->outerWidth(),
                             form->outerHeight());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(!area.contains(designed), "the test screen must be too small for the design");
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QRect outer(form->outerLeft(), form->outerTop(), form->outerWidth(),
                          form->outerHeight());
        const QRect expected = platform::fitWithin(designed, area, minimum);
        QCOMPARE(outer, expected);
        // On each axis within the area, or where the minimum is larger, at the minimum from the
        // area's start.
        if (minimum.width() <= area.width())
            QVERIFY(outer.left() >= area.left() && outer.right() <= area.right());
        else
            QVERIFY(outer.width() == minimum.width() && outer.left() == area.left());
        if (minimum.height() <= area.height())
            QVERIFY(outer.top() >= area.top() && outer.bottom() <= area.bottom());
        else
            QVERIFY(outer.height() == minimum.height() && outer.top() == area.top());
        QCOMPARE(form->frameGeometry().topLeft(), outer.topLeft());
        form->hide();
    }
};

QTEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
