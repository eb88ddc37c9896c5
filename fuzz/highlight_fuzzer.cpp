// The highlighting pass over random text, in the real document editor and in the plain-string
// model of it, against the coloured positions worked out directly: a character is coloured
// exactly when the mode is on and the character is in that mode's set, red for the Latin set and
// blue for the Cyrillic one; line breaks never are. The first byte chooses the modes.
//     ./highlight_fuzzer -max_total_time=600 corpus-work fuzz/corpus/highlight

#include "LineBreaks.h"
#include "QtOffscreen.h"
#include "core/Highlighter.h"
#include "core/LookAlikes.h"
#include "platform/RichEdit.h"
#include "tests/ModelEditor.h"

#include <QColor>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace glimt;

namespace {

bool inSet(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

// The sets written out again as text, so that a wrong table in LookAlikes.h shows.
const std::string_view kLatin("AaBCcEeHIiKklMmnOoPpTuXxy");
const std::string_view kCyrillic("\xC0\xE0\xC2\xD1\xF1\xC5\xE5\xCD\xCA\xEA\xCC\xEC\xCE\xEE\xD0\xF0"
                                 "\xD2\xD5\xF5\xD3\xF3");

std::vector<std::optional<Colour>> expectedColours(std::string_view text, bool eng, bool rus) {
    std::vector<std::optional<Colour>> out(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (eng && inSet(kLatin, text[i]))
            out[i] = Red;
        if (rus && inSet(kCyrillic, text[i]))
            out[i] = Blue;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool eng = data[0] & 1;
    const bool rus = data[0] & 2;
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

    // The model takes the bytes as they are, lone CR and LF included.
    ModelEditor model{std::string(raw)};
    highlightPass(model, eng, rus);
    const auto modelWanted = expectedColours(raw, eng, rus);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto found = model.colours.find(int(i));
        const std::optional<Colour> got =
            found == model.colours.end() ? std::nullopt : std::optional(found->second);
        if (got != modelWanted[i])
            __builtin_trap();
    }
    if (model.colours.size() > raw.size())
        __builtin_trap();

    const std::string text = withCrLf(raw);
    const auto wanted = expectedColours(text, eng, rus);
    {
        platform::RichEdit edit;
        edit.setText(raw);
        if (edit.text() != text)
            __builtin_trap();
        highlightPass(edit, eng, rus);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const QColor got = edit.colourAt(int(i));
            const QColor want =
                !wanted[i] ? QColor() : QColor(wanted[i]->r, wanted[i]->g, wanted[i]->b);
            if (got != want)
                __builtin_trap();
        }
        // Colours never reach the text, nor mark it changed.
        if (edit.text() != text || edit.isModified())
            __builtin_trap();
        // The walk ends on its last step: the last character, or the whole of a final line break.
        if ((eng || rus) && !text.empty()) {
            const std::string last = text.substr(text.size() - (text.back() == '\n' ? 2 : 1));
            if (edit.selText() != last)
                __builtin_trap();
        }
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}
