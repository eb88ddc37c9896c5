#include "Highlighter.h"

#include <algorithm>

namespace glimt {

void colourLookAlikes(Editor& editor, std::span<const unsigned char> set, Colour colour) {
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
        const auto c = static_cast<unsigned char>(selected.front());
        if (std::find(set.begin(), set.end(), c) != set.end())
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
