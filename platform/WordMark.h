#pragma once

#include <QColor>
#include <QString>

namespace platform {

// A word the word engine reports, underlined in the editor: [pos, pos + length) in the editor's
// positions (each line break counted as CR LF).
struct WordMark {
    int pos = 0;
    int length = 0;
    int end() const { return pos + length; }
    friend bool operator==(const WordMark&, const WordMark&) = default;
};

// A stretch of the editor's text and what takes its place, for fixing letters.
struct LetterReplacement {
    int pos = 0;
    int length = 0;
    QString text;
};

// The wavy underline's colour: apart from the pass's red (255, 0, 0) and blue (0, 0, 255) in hue,
// and dark enough to read on the light page (5.1:1 against white).
inline QColor markColour() {
    return QColor(0, 128, 0);
}

} // namespace platform
