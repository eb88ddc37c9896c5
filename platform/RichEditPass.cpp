// The highlighting pass inside the control. Its result is exactly that of the walk over
// glimt::Editor (core/Highlighter.h), which stays the reference: every character of the set
// coloured, no colour taken away, the selection left where the walk's last step leaves it and
// scrolled into view, the modified flag untouched. Instead of selecting each character in turn it
// lays the pass over the document's chunks, which keep it as it was asked (TextDocument's
// colourWhere): the colours it stands for are worked out where they are read.
#include "RichEdit.h"

#include "core/LookAlikes.h"

#include <algorithm>

namespace platform {

namespace {

// The stretch between two looks at the events.
constexpr editor::Pos kStep = 4 << 20;

template <std::size_t N> std::array<bool, 256> tableOf(const std::array<unsigned char, N>& set) {
    std::array<bool, 256> inSet{};
    for (const unsigned char c : set)
        inSet[c] = true;
    return inSet;
}

} // namespace

bool RichEdit::highlightPass(bool eng, bool rus, const Progress& progress) {
    const int walks = int(eng) + int(rus);
    int walk = 0;
    editor::TextDocument& doc = document();
    const auto colourAll = [&](const std::array<bool, 256>& inSet, glimt::Colour colour) {
        // A line break's '\n' is in no set, like the CR and the LF the walk visits there.
        const editor::Pos end = doc.length();
        for (editor::Pos from = 0; from < end;) {
            const editor::Pos to = std::min(end, from + kStep);
            doc.colourWhere(inSet, colour, from, to);
            from = to;
            coloursChanged();
            const double done = (walk + double(from) / double(end)) / walks;
            if (progress && from < end && !progress(done)) {
                // Stopped: the selection goes where the walk's step at this place leaves it.
                endWalkAt(int(doc.toCrlf(from)));
                return false;
            }
        }
        endWalkAt(textLength());
        ++walk;
        return true;
    };
    if (eng && !colourAll(tableOf(glimt::LatinLookAlikes), glimt::Red))
        return false;
    if (rus && !colourAll(tableOf(glimt::CyrillicLookAlikes), glimt::Blue))
        return false;
    return true;
}

void RichEdit::endWalkAt(int k) {
    // The walk's own step k, whose character is already coloured: an empty document has none.
    if (k <= 0)
        return;
    setSelStart(k);
    setSelLength(k - selStart() - 1);
}

} // namespace platform
