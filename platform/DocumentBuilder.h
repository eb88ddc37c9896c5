#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

namespace platform {

// Answers, between the steps of a long piece of work, whether to go on; it is given the share
// of the work done, from 0 to 1. An empty one always goes on.
using Progress = std::function<bool(double done)>;

// A text as Qt's document is to hold it, with its code page mirror and soft breaks.
//
// Qt's document costs some microseconds and some hundred bytes for each block, and lays a block
// out whole however little of it shows: one block per line makes a large file slow to open, and
// one very long line makes a block too long to lay out at all. So short lines are gathered into
// blocks of about a thousand characters, joined by the line separator U+2028, which Qt lays out
// as a line break inside a block; and a line longer than Qt can lay out quickly is cut into
// blocks by soft breaks, preferably after a blank, which the text itself does not hold.
struct PreparedText {
    QString content;       // '\n' at each block end
    std::string mirror;    // one byte per Qt position, '\n' at every line end, closing one too
    std::vector<int> soft; // Qt positions of the soft breaks, ascending
};

// From code page 1251 bytes; CR LF, a lone CR and a lone LF each make one line break.
PreparedText prepareCodePage(std::string_view bytes);
// From Unicode text with '\n' for each line break, the mirror left for the caller to make. Lines
// are gathered only when asked: where the text holds U+2028 as a character of its own, the joins
// could not be told from it.
PreparedText prepareUnicode(QStringView text, bool gather);

// A new plain-text document holding text, made in steps apart from the one the editor shows, so
// that the editor's document stays as it was until the new one is whole. It takes the fonts and
// options of like. Null when progress said stop.
std::unique_ptr<QTextDocument> buildDocument(QStringView text, const QTextDocument& like,
                                             const Progress& progress);

} // namespace platform
