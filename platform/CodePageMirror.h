#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <QStringView>

class QTextDocument;

namespace platform {

// The document's text in code page 1251, one byte per Qt position, '\n' at the end of each block
// (the document's own closing block end included): what the walk reads one character at a time
// and what a save or the statistics read whole, without converting the document's UTF-16 each
// time.
class CodePageMirror {
public:
    // Made from a file's bytes as they are loaded: CR LF, a lone CR and a lone LF each make one
    // block end. Whether it matches the document is for the caller to check with size().
    void load(std::string_view bytes);
    // Made from Unicode text with '\n' for each line break: a character the code page cannot hold
    // is '?', each half of a surrogate pair included.
    void load(QStringView text);
    // Read back from the whole document, when a load ever disagrees with it.
    void rebuild(const QTextDocument& document);
    // Follows a change of the document's content, as Qt reports it.
    void follow(const QTextDocument& document, int position, int removed, int added);

    std::size_t size() const { return bytes_.size(); }
    char at(int qtPos) const { return bytes_[std::size_t(qtPos)]; }
    // The whole text with each block end but the last as CR LF; length is that text's length.
    std::string crlfText(std::size_t length) const;

private:
    void readBack(const QTextDocument& document, int from, int to);

    std::string bytes_ = std::string(1, '\n');
};

} // namespace platform
