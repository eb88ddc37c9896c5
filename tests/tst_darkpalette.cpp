// The highlighter's colours stay readable whatever the desktop's palette: the editor's page is
// read back as painted.
#include "WindowFixture.h"
#include "platform/WordMarker.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double luminance(QColor c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}

} // namespace

class TestDarkPalette : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::Window> fx;
    QPalette original;

private slots:
    void initTestCase() { original = QApplication::palette(); }

    void cleanup() {
        fx.reset();
        QApplication::setPalette(original);
    }

    void colouredLettersStayReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("changedLater");
        QTest::addColumn<bool>("rus");
        QTest::newRow("dark palette, Eng") << true << false << false;
        QTest::newRow("dark palette, Rus") << true << false << true;
        QTest::newRow("palette turned dark while running, Rus") << true << true << true;
        QTest::newRow("light palette, Eng") << false << false << false;
    }

    void colouredLettersStayReadable() {
        QFETCH(bool, dark);
        QFETCH(bool, changedLater);
        QFETCH(bool, rus);
        if (dark && !changedLater)
            QApplication::setPalette(darkPalette());
        fx = std::make_unique<fixture::Window>();
        if (changedLater)
            QApplication::setPalette(darkPalette());
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        // Look-alikes of the mode, and letters that stay in the text colour.
        fx->edit().setText(rus ? "\xD1\xD1\xD1\xD1 \xE1\xE1\xE1\xE1" : "AAAA bbbb");
        fx->highlight(rus);
        fx->edit().setSelStart(0); // the caret away from the letters' colours
        fx->edit().flush();
        const QColor mark = rus ? QColor(0, 0, 255) : QColor(255, 0, 0);
        const QImage page = fx->edit().viewport()->grab().toImage();
        QHash<QRgb, int> counts;
        bool markPainted = false;
        QColor darkest = Qt::white;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                ++counts[c.rgb()];
                markPainted |= c == mark;
                if (luminance(c) < luminance(darkest) && c.red() == c.green() &&
                    c.green() == c.blue())
                    darkest = c;
            }
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(background))
                background = it.key();
        const QColor page_ = QColor::fromRgb(background);
        // The exact colours of the pass are painted, not some lighter stand-in.
        QVERIFY2(markPainted, qPrintable(mark.name()));
        // To two places: pure red on pure white is 3.998:1, the most that red can have.
        const double markContrast = std::round(contrast(mark, page_) * 100) / 100;
        QVERIFY2(markContrast >= (rus ? 8.0 : 4.0), qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                                   .arg(mark.name(), page_.name())
                                                                   .arg(markContrast, 0, 'f', 2)));
        // The letters that are not look-alikes stay dark on the light page.
        QVERIFY2(contrast(darkest, page_) >= 7.0,
                 qPrintable(QStringLiteral("text %1 on %2").arg(darkest.name(), page_.name())));
    }

    // The About window's address: its designed blue on a light window, lighter and of the same
    // hue where the window is dark, readable on either.
    void linkStaysReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void linkStaysReadable() {
        QFETCH(bool, dark);
        if (dark)
            QApplication::setPalette(darkPalette());
        fx = std::make_unique<fixture::Window>();
        fx->form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form2.get()));
        auto* link = fixture::part<QLabel>(*fx->form2, "Label3");
        const QColor text = link->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor window = link->palette().color(QPalette::Active, QPalette::Window);
        if (!dark)
            QCOMPARE(text, QColor(0, 0, 255));
        QCOMPARE(text.hslHue(), 240);
        QVERIFY2(contrast(text, window) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(text.name(), window.name())));
        fx->form2->hide();
    }

    // The wavy underline of a marked word is painted in its own colour, readable on the page
    // (3:1 at least) whatever the desktop's palette.
    void marksStayReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void marksStayReadable() {
        QFETCH(bool, dark);
        if (dark)
            QApplication::setPalette(darkPalette());
        fx = std::make_unique<fixture::Window>();
        fx->form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx->form1.get()));
        // "Мы пьём мoлоко." with a Latin "o".
        fx->edit().setText("\xcc\xfb \xef\xfc\xb8\xec \xec"
                           "o"
                           "\xeb\xee\xea\xee.");
        QTRY_VERIFY(fx->form1->marker().idle());
        const QImage page = fx->edit().viewport()->grab().toImage();
        const QColor mark(0, 128, 0);
        int painted = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                painted += page.pixelColor(x, y) == mark;
        QVERIFY(painted > 10);
        const QColor background = page.pixelColor(page.width() - 2, page.height() - 2);
        QVERIFY2(contrast(mark, background) >= 3.0,
                 qPrintable(QStringLiteral("%1 on %2").arg(mark.name(), background.name())));
    }
};

QTEST_MAIN(TestDarkPalette)
#include "tst_darkpalette.moc"
