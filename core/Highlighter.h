#pragma once

#include "Editor.h"

#include <span>

namespace glimt {

enum class Mode { Eng, Rus };

// Walks the whole document one character at a time through the editor's selection and colours
// each character found in the set. It never removes a colour and leaves the selection on the
// last character visited.
void colourLookAlikes(Editor& editor, std::span<const unsigned char> set, Colour colour);

// One press of the highlight command: the Latin walk when "Eng" is checked, then the Cyrillic
// walk when "Rus" is checked.
void highlightPass(Editor& editor, bool engChecked, bool rusChecked);

} // namespace glimt
