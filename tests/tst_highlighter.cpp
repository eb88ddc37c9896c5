#include "core/Highlighter.h"

#include <QTest>

#include <algorithm>
#include <map>

using namespace glimt;

namespace {

// An editor over a plain byte string, placing positions as the real control does: one between
// CR and LF goes back before the CR, one past the end goes to the end.
class ModelEditor : public Editor {
public:
    explicit ModelEditor(std::string text) : text_(std::move(text)) {}

    std::string text() const override { return text_; }
    void setSelStart(int pos) override { anchor_ = active_ = place(pos); }
    int selStart() const override { return std::min(anchor_, active_); }
    void setSelLength(int length) override {
        const int start = selStart();
        anchor_ = start;
        active_ = place(start + length);
    }
    std::string selText() const override {
        const int from = std::min(anchor_, active_);
        return text_.substr(std::size_t(from), std::size_t(std::abs(active_ - anchor_)));
    }
    void setSelColor(Colour colour) override {
        for (int i = std::min(anchor_, active_); i < std::max(anchor_, active_); ++i)
            colours[i] = colour;
    }

    std::map<int, Colour> colours;
    int anchor_ = 0, active_ = 0;

private:
    int place(int pos) const {
        pos = std::clamp(pos, 0, int(text_.size()));
        if (pos > 0 && pos < int(text_.size()) && text_[pos - 1] == '\r' && text_[pos] == '\n')
            --pos;
        return pos;
    }
    std::string text_;
};

} // namespace

class TestHighlighter : public QObject {
    Q_OBJECT

private slots:
    void everyByteColouredExactlyWhenInTheModesSet_data() {
        QTest::addColumn<bool>("eng");
        QTest::newRow("Eng") << true;
        QTest::newRow("Rus") << false;
    }

    void everyByteColouredExactlyWhenInTheModesSet() {
        QFETCH(bool, eng);
        std::string all;
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all += char(b);
        ModelEditor editor(all);
        highlightPass(editor, eng, !eng);
        const auto& set = eng ? std::span<const unsigned char>(LatinLookAlikes)
                              : std::span<const unsigned char>(CyrillicLookAlikes);
        for (int i = 0; i < int(all.size()); ++i) {
            const bool inSet =
                std::find(set.begin(), set.end(), static_cast<unsigned char>(all[i])) != set.end();
            QCOMPARE(editor.colours.count(i) == 1, inSet);
            if (inSet)
                QVERIFY(editor.colours[i] == (eng ? Red : Blue));
        }
    }

    void lineBreaksAreVisitedButNeverMatch() {
        ModelEditor editor("a\r\nb\r\n\r\nc");
        highlightPass(editor, true, false);
        QCOMPARE(editor.colours.size(), std::size_t(2)); // "a" and "c"; "b" is not in the set
        QVERIFY(editor.colours.count(0));
        QVERIFY(editor.colours.count(8));
    }

    void selectionEndsOnTheLastCharacter() {
        ModelEditor editor("xyz");
        highlightPass(editor, true, false);
        QCOMPARE(editor.selStart(), 2);
        QCOMPARE(editor.selText(), std::string("z"));
    }

    void noModeCheckedColoursNothing() {
        ModelEditor editor("Cat");
        highlightPass(editor, false, false);
        QVERIFY(editor.colours.empty());
    }
};

QTEST_APPLESS_MAIN(TestHighlighter)
#include "tst_highlighter.moc"
