#pragma once

#include <QStringView>

#include <cstddef>
#include <string>
#include <vector>

class QTextDocument;

namespace platform {

// The document's text in code page 1251, one byte per Qt position, '\n' at each of Qt's line
// ends (the document's own closing block end included): what the walk reads one character at a
// time and what a save or the statistics read whole, without converting the document's UTF-16
// each time.
//
// A Qt line end is a line break of the text, or a soft break: a block end that only cuts a very
// long line into blocks Qt can lay out, which the text does not hold. The soft breaks are listed
// here by Qt position.
class CodePageMirror {
public:
    // Takes bytes made beside the document's text, soft breaks and all. In a document of code
    // page 1251 the line separator U+2028 is a line break too; in Unicode it is a character.
    void adopt(std::string bytes, std::vector<int> softBreaks, bool lineSeparatorBreaks);
    // Made from Unicode text with '\n' for each line end: a character the code page cannot hold
    // is '?', each half of a surrogate pair included; U+2028 is a line break where the text's
    // lines were gathered with it, else a character.
    void load(QStringView text, std::vector<int> softBreaks, bool lineSeparatorBreaks);
    // Whether U+2028 in the document is a line break rather than a character.
    bool lineSeparatorBreaks() const { return lineSeparatorBreaks_; }
    // Read back from the whole document, when a load ever disagrees with it.
    void rebuild(const QTextDocument& document);
    // A change of the document's content: from position, removed characters gave way to added.
    struct Change {
        int position = 0;
        int removed = 0;
        int added = 0;
    };
    // Follows a change as Qt reports it, and returns the part of it that changed text: Qt may
    // report a whole stretch of blocks for the first key typed into a new document.
    Change follow(const QTextDocument& document, int position, int removed, int added);

    std::size_t size() const { return bytes_.size(); }
    char at(int qtPos) const { return bytes_[std::size_t(qtPos)]; }
    const char* data() const { return bytes_.data(); }
    bool isSoft(int qtPos) const;
    // The number of soft breaks before a Qt position.
    int softBefore(int qtPos) const;
    const std::vector<int>& softBreaks() const { return soft_; }
    // The whole text with each line break as CR LF and no soft break; length is its length.
    std::string crlfText(std::size_t length) const;

private:
    void readBack(const QTextDocument& document, int from, int to);
    void reserveRoom();

    std::string bytes_ = std::string(1, '\n');
    std::vector<int> soft_;
    bool lineSeparatorBreaks_ = true;
};

} // namespace platform
