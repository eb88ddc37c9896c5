// The highlighting pass from "Выделить" pressed to colours painted, against a plain table scan of
// the same bytes (the floor) and a naive walk that colours through Qt's text cursor (the toy).
#include "MixedText.h"
#include "core/Highlighter.h"
#include "platform/RichEdit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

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

std::unique_ptr<platform::RichEdit> shownEditor(const std::string& text) {
    auto edit = std::make_unique<platform::RichEdit>();
    edit->resize(480, 240);
    edit->setText(text);
    edit->show();
    QCoreApplication::processEvents();
    return edit;
}

void BM_Pass(benchmark::State& state) {
    const bool eng = state.range(1) == 0;
    const std::string text = bench::mixedText(std::size_t(state.range(0)));
    auto edit = shownEditor(text);
    for (auto _ : state) {
        glimt::highlightPass(*edit, eng, !eng);
        edit->flush();
        edit->viewport()->repaint();
        state.PauseTiming();
        edit->setText(text);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel(eng ? "Eng" : "Rus");
}

// The floor: one look-up per byte in a 256-entry table, nothing else.
void BM_TableScan(benchmark::State& state) {
    const std::string text = bench::mixedText(std::size_t(state.range(0)));
    std::array<unsigned char, 256> table{};
    for (unsigned char c : glimt::LatinLookAlikes)
        table[c] = 1;
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const char c : text)
            hits += table[static_cast<unsigned char>(c)];
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_NaiveWalk(benchmark::State& state) {
    const std::string text = bench::mixedText(std::size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QPlainTextEdit edit;
        edit.resize(480, 240);
        QString content = QString::fromLatin1(text.data(), qsizetype(text.size()));
        content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        edit.setPlainText(content);
        edit.show();
        QCoreApplication::processEvents();
        NaiveEditor naive(edit);
        state.ResumeTiming();
        glimt::highlightPass(naive, true, false);
        edit.viewport()->repaint();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Pass)
    ->ArgsProduct({{100 * KiB, 1 * MiB, 10 * MiB}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_TableScan)->Arg(100 * KiB)->Arg(1 * MiB)->Arg(10 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveWalk)->Arg(100 * KiB)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
