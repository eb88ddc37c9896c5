#pragma once

#include <QTextBlock>

class QTextDocument;

namespace platform {

// The editor's callers count each line break as the two characters CR LF; Qt's document counts
// it as one block end. This maps one count onto the other.
//
// Positions that fall between the CR and the LF of a line break are placed before the CR, at the
// end of the line's text; positions past the end are placed at the end.
//
// The walk asks for the same line several times per character, and for its neighbour next: the
// line last found is kept, and the answers that need nothing new are inline.
class PositionIndex {
public:
    // One block of the document with its first position in both counts.
    struct Line {
        QTextBlock block;
        int pos = 0;    // in CR LF positions
        int qtPos = 0;  // in Qt's positions
        int length = 0; // characters, without the line break
        bool last = true;
    };

    explicit PositionIndex(const QTextDocument* document) : doc_(document) {}

    void setDocument(const QTextDocument* document) {
        doc_ = document;
        invalidate();
    }
    // To be called on every change of the document's content.
    void invalidate() {
        length_ = -1;
        lineValid_ = false;
    }

    // The length of the text in CR LF positions.
    int length() const {
        if (length_ < 0)
            countLength();
        return length_;
    }
    const Line& lineAt(int pos) const {
        if (!lineValid_ || !contains(line_, pos))
            seekLine(pos);
        return line_;
    }
    // The line last found, if any: the colours of a walk land on it.
    const Line* current() const { return lineValid_ ? &line_ : nullptr; }

    // Qt's position for pos, and pos itself placed where the control can hold it.
    int toQt(int pos, int* placed = nullptr) const;
    int fromQt(int qtPos) const;

private:
    static bool contains(const Line& line, int pos) {
        return pos >= line.pos && (pos < line.pos + line.length + 2 || line.last);
    }
    static Line makeLine(const QTextBlock& block, int pos, int qtPos);
    void seekLine(int pos) const;
    void countLength() const;

    const QTextDocument* doc_;
    mutable int length_ = -1;
    mutable Line line_;
    mutable bool lineValid_ = false;
};

} // namespace platform
