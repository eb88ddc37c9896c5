#include "Highlighter.h"
#include "LookAlikes.h"

#include <array>

namespace glimt {

void colourLookAlikes(Editor& editor, std::span<const unsigned char> set, Colour colour) {
    // Asked once per character of the document: a look-up, not a search of the set.
    std::array<bool, 256> inSet{};
    for (const unsigned char c : set)
        inSet[c] = true;
    const int length = static_cast<int>(editor.text().size());
    for (int k = 1; k <= length; ++k) {
        editor.setSelStart(k);
        const int start = editor.selStart();
        // The far end lands on k - 1 whatever start came back as: where the control moved the
        // start (off the middle of a line break), the selection is not one character and
        // cannot match.
        editor.setSelLength(k - start - 1);
        const std::string selected = editor.selText();
        if (selected.size() != 1)
            continue;
        if (inSet[static_cast<unsigned char>(selected.front())])
            editor.setSelColor(colour);
    }
}

void highlightPass(Editor& editor, bool engChecked, bool rusChecked) {
    if (engChecked)
        colourLookAlikes(editor, LatinLookAlikes, Red);
    if (rusChecked)
        colourLookAlikes(editor, CyrillicLookAlikes, Blue);
}

} // namespace glimt
