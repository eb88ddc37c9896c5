// One character typed into a highlighted document, from the key press to the paint that shows it,
// at the end of the document and in its middle. The baseline is the same key typed into the same
// window holding an empty document.
#include "Measure.h"
#include "MixedText.h"
#include "Suite.h"
#include "Windows.h"

#include <QTest>

namespace bench {

namespace {

// The caret placed and scrolled into view as a click there would leave it, the window idle.
void placeCaret(platform::RichEdit& edit, int pos) {
    edit.setSelStart(pos);
    edit.setSelLength(0);
    edit.flush();
    QCoreApplication::processEvents();
}

double typeOne(platform::RichEdit& edit) {
    return timed([&] {
        QTest::keyClick(&edit, Qt::Key_X);
        QCoreApplication::processEvents();
    });
}

void typing(benchmark::State& state, bool middle) {
    Windows big;
    big.chooseMode(true);
    big.showMain();
    platform::RichEdit& edit = big.editor();
    edit.setText(mixedText(std::size_t(state.range(0))));
    QCoreApplication::processEvents();
    big.form1.Button1Click();
    edit.flush();
    QCoreApplication::processEvents();
    big.form1.activateWindow();
    edit.setFocus();

    Windows empty;
    empty.showMain();
    platform::RichEdit& blank = empty.editor();
    alternate(
        state,
        [&] {
            big.form1.activateWindow();
            edit.setFocus();
            placeCaret(edit, middle ? edit.textLength() / 2 : edit.textLength());
            return typeOne(edit);
        },
        [&] {
            empty.form1.activateWindow();
            blank.setFocus();
            placeCaret(blank, blank.textLength());
            return typeOne(blank);
        });
}

} // namespace

void registerTypingBenchmarks() {
    registerSizes(
        "typing.end", [](benchmark::State& s) { typing(s, false); }, 30, 30, 20);
    registerSizes(
        "typing.middle", [](benchmark::State& s) { typing(s, true); }, 30, 30, 20);
}

} // namespace bench
