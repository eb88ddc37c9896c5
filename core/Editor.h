#pragma once

#include "Colour.h"

#include <string>

namespace glimt {

// What the highlighting walk needs of an editor control. Positions count characters of the
// document text, each line break being the two characters CR LF.
class Editor {
public:
    virtual ~Editor() = default;

    // The whole text in code page 1251, line breaks as CR LF.
    virtual std::string text() const = 0;
    // Collapses the selection at pos, without scrolling.
    virtual void setSelStart(int pos) = 0;
    virtual int selStart() const = 0;
    // Moves the far end of the selection to selStart() + length (negative selects backwards),
    // then scrolls the caret into view.
    virtual void setSelLength(int length) = 0;
    // The selected text in code page 1251, line breaks as CR LF.
    virtual std::string selText() const = 0;
    // Changes only the colour of the selected characters.
    virtual void setSelColor(Colour colour) = 0;
};

} // namespace glimt
