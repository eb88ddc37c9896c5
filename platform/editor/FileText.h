#pragma once

#include "TextLoader.h"
#include "core/TextEncoding.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::editor {

// A file's text made as its bytes come, piece by piece, with its format found on the way: the one
// glimt::detectFormat finds from the whole bytes (a byte order mark names UTF-8 or UTF-16; without
// one, well-formed UTF-8 holding a multi-byte sequence is UTF-8; anything else is code page 1251),
// and code page 1251 too for a Unicode text holding one of the given units. Where the bytes turn
// out to be the code page only after a Unicode text was begun (a bad sequence late in the file,
// one of those units), add() or finish() asks for the bytes again from the first: the code page
// text is made of them then.
class FileText {
public:
    explicit FileText(std::u16string_view codePageFor = {});
    ~FileText();
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    enum class Next {
        More,     // the next piece
        FromStart // the bytes again, from the first, to be read as the code page
    };
    Next add(std::string_view piece);
    // After the last piece: More when the text is whole.
    Next finish();

    // The format, once finish() said More.
    glimt::DocumentFormat format() const;
    // The text made so far; a TextDocument takes it whole with setLoaded().
    TextLoader& text() { return *loader_; }
    // Whether a text is begun at all (the first bytes may wait for the ones that decide it).
    bool begun() const { return loader_ != nullptr; }

private:
    void begin(bool last);
    Next toCodePage();

    std::u16string codePageFor_;
    std::string head_; // the first bytes, until they say which mark the file has
    std::unique_ptr<TextLoader> loader_;
    bool codePage_ = false;
};

} // namespace platform::editor
