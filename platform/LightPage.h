#pragma once

class QWidget;

namespace platform {

// Keeps a text control's page light with dark text, as the highlighter's colours need: pure red
// on a dark desktop's page would stand at under 3:1 against it, pure blue barely above 1:1. While
// the palette in force is a light one, the control follows it unchanged; while it is dark, the
// control takes a white page and black text, on which red stands at 4:1 and blue above 8:1.
void keepLightPage(QWidget& control);

} // namespace platform
