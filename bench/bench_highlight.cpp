// The highlighting pass from "Выделить" pressed to colours painted, against a plain table scan of
// the same bytes (the floor) and a naive walk that colours through Qt's text cursor (the toy).
#include "Measure.h"
#include "MixedText.h"
#include "Suite.h"
#include "Windows.h"
#include "core/Highlighter.h"
#include "core/LookAlikes.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include <array>
#include <span>

namespace bench {

namespace {

// Each character selected through the widget's QTextCursor and coloured with mergeCharFormat:
// what the walk costs when the control keeps nothing aside. It counts in Qt's positions, one per
// line break, which only flatters it.
class NaiveEditor : public glimt::Editor {
public:
    explicit NaiveEditor(QPlainTextEdit& edit) : edit_(edit), cursor_(edit.document()) {}
    std::string text() const override {
        return std::string(std::size_t(edit_.document()->characterCount() - 1), ' ');
    }
    void setSelStart(int pos) override {
        cursor_.setPosition(pos);
        edit_.setTextCursor(cursor_);
    }
    int selStart() const override { return cursor_.selectionStart(); }
    void setSelLength(int length) override {
        cursor_.setPosition(cursor_.position() + length, QTextCursor::KeepAnchor);
        edit_.setTextCursor(cursor_);
        edit_.ensureCursorVisible();
    }
    std::string selText() const override {
        const QString s = cursor_.selectedText();
        return s.size() == 1 ? std::string(1, char(s.at(0).unicode() & 0xFF)) : std::string();
    }
    void setSelColor(glimt::Colour c) override {
        QTextCharFormat f;
        f.setForeground(QColor(c.r, c.g, c.b));
        cursor_.mergeCharFormat(f);
    }

private:
    QPlainTextEdit& edit_;
    QTextCursor cursor_;
};

// The walk's own cost: the least an editor can do for each call, over the bytes themselves. It
// never moves a start off the middle of a line break, which only flatters it. What the pass
// costs beyond this is the control's; this much is the five calls and one string per character
// that the walk makes whatever the editor.
class BareEditor : public glimt::Editor {
public:
    explicit BareEditor(const std::string& text) : text_(text) {}
    std::string text() const override { return text_; }
    void setSelStart(int pos) override { anchor_ = active_ = pos; }
    int selStart() const override { return std::min(anchor_, active_); }
    void setSelLength(int length) override { active_ = std::min(anchor_, active_) + length; }
    std::string selText() const override {
        const int from = std::min(anchor_, active_);
        return text_.substr(std::size_t(from), std::size_t(std::max(anchor_, active_) - from));
    }
    void setSelColor(glimt::Colour c) override { coloured_ += c.r; }
    long coloured() const { return coloured_; }

private:
    const std::string& text_;
    int anchor_ = 0;
    int active_ = 0;
    long coloured_ = 0;
};

// The floor: one look-up per byte in a 256-entry table, nothing else.
std::size_t tableScan(const std::string& text, std::span<const unsigned char> set) {
    std::array<unsigned char, 256> table{};
    for (unsigned char c : set)
        table[c] = 1;
    std::size_t hits = 0;
    for (const char c : text)
        hits += table[static_cast<unsigned char>(c)];
    return hits;
}

// One press of "Выделить" on a freshly loaded document, until the colours are on the screen.
double timedPass(Windows& w, const std::string& text) {
    platform::RichEdit& edit = w.editor();
    edit.setText(text);
    QCoreApplication::processEvents();
    return timed([&] {
        w.form1.Button1Click();
        edit.flush();
        edit.viewport()->repaint();
    });
}

void passAgainstScan(benchmark::State& state, bool eng) {
    const std::string text = mixedText(std::size_t(state.range(0)));
    Windows w;
    w.chooseMode(eng);
    w.showMain();
    const std::span<const unsigned char> set =
        eng ? std::span<const unsigned char>(glimt::LatinLookAlikes)
            : std::span<const unsigned char>(glimt::CyrillicLookAlikes);
    alternate(
        state, [&] { return timedPass(w, text); },
        [&] {
            return timed([&] {
                std::size_t hits = tableScan(text, set);
                benchmark::DoNotOptimize(hits);
            });
        });
}

void passAgainstBareWalk(benchmark::State& state) {
    const std::string text = mixedText(std::size_t(state.range(0)));
    Windows w;
    w.chooseMode(true);
    w.showMain();
    alternate(
        state, [&] { return timedPass(w, text); },
        [&] {
            BareEditor bare(text);
            const double seconds = timed([&] { glimt::highlightPass(bare, true, false); });
            benchmark::DoNotOptimize(bare.coloured());
            return seconds;
        });
}

double naiveWalk(const std::string& text) {
    QPlainTextEdit edit;
    edit.resize(480, 240);
    QString content = QString::fromLatin1(text.data(), qsizetype(text.size()));
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    edit.setPlainText(content);
    edit.show();
    QCoreApplication::processEvents();
    NaiveEditor naive(edit);
    return timed([&] {
        glimt::highlightPass(naive, true, false);
        edit.viewport()->repaint();
    });
}

// The naive walk takes seconds even at 100 KiB: it runs once, our pass five times around it.
void passAgainstNaive(benchmark::State& state) {
    const std::string text = mixedText(std::size_t(state.range(0)));
    Windows w;
    w.chooseMode(true);
    w.showMain();
    alternate(
        state,
        [&] {
            std::vector<double> runs;
            for (int i = 0; i < 5; ++i)
                runs.push_back(timedPass(w, text));
            return median(runs);
        },
        [&] { return naiveWalk(text); });
}

} // namespace

void registerHighlightBenchmarks() {
    registerSizes(
        "pass.eng", [](benchmark::State& s) { passAgainstScan(s, true); }, 20, 5, 3);
    registerSizes(
        "pass.rus", [](benchmark::State& s) { passAgainstScan(s, false); }, 20, 5, 3);
    registerSizes("pass.bare", passAgainstBareWalk, 10, 5, 3);
    benchmark::RegisterBenchmark("pass.naive", passAgainstNaive)
        ->Arg(100 * KiB)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace bench
