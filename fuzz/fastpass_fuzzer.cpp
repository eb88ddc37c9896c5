// The editor's own highlighting pass (platform::RichEdit::highlightPass, one scan of its code
// page copy) against the walk over glimt::Editor that it stands in for (core's highlightPass,
// one character at a time through the selection), on two editors given the same text and the
// same earlier colours: every colour, the selection, the text and the modified flag must come
// out the same. The first byte chooses the modes and whether the text is repeated into lines
// long enough to be cut by soft breaks; the next ones place earlier colours.
//     ./fastpass_fuzzer -max_total_time=600 corpus-work fuzz/corpus/fastpass

#include "QtOffscreen.h"
#include "core/Highlighter.h"
#include "platform/RichEdit.h"

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kColourings = 4;

// The same colour put on the same stretch of both editors, the way a user's earlier pass or an
// edit between passes leaves them.
void colourStretch(glimt::Editor& editor, int start, int length, glimt::Colour colour) {
    editor.setSelStart(start);
    editor.setSelLength(length);
    editor.setSelColor(colour);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + 3 * kColourings)
        return 0;
    const bool eng = data[0] & 1;
    const bool rus = data[0] & 2;
    const bool earlierPass = data[0] & 4;
    const bool longLines = data[0] & 8;
    const uint8_t* const stretches = data + 1;
    std::string text(reinterpret_cast<const char*>(data + 1 + 3 * kColourings),
                     size - 1 - 3 * kColourings);
    if (longLines) {
        const std::string once = text;
        while (!once.empty() && text.size() < 40000)
            text += once;
    }
    {
        platform::RichEdit fast;
        platform::RichEdit walked;
        fast.setText(text);
        walked.setText(text);
        const int length = walked.textLength();
        for (std::size_t i = 0; i < kColourings && length > 0; ++i) {
            const uint8_t* s = stretches + 3 * i;
            const int start = int(s[0] * std::size_t(length) / 256);
            const int span = int(s[1]) - 128;
            const glimt::Colour colour{s[2], uint8_t(255 - s[2]), 0};
            colourStretch(fast, start, span, colour);
            colourStretch(walked, start, span, colour);
        }
        if (earlierPass) {
            glimt::highlightPass(fast, !eng, !rus);
            glimt::highlightPass(walked, !eng, !rus);
        }
        fast.setModified(data[0] & 16);
        walked.setModified(data[0] & 16);

        if (!fast.highlightPass(eng, rus))
            __builtin_trap();
        glimt::highlightPass(walked, eng, rus);

        if (fast.textLength() != length || fast.text() != walked.text())
            __builtin_trap();
        for (int pos = 0; pos < length; ++pos)
            if (fast.colourAt(pos) != walked.colourAt(pos))
                __builtin_trap();
        if (fast.selStart() != walked.selStart() || fast.selLength() != walked.selLength() ||
            fast.selText() != walked.selText())
            __builtin_trap();
        if (fast.isModified() != walked.isModified())
            __builtin_trap();
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
