#pragma once

#include "Chunk.h"
#include "core/TextEncoding.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::editor {

class TextDocument;

// Makes a document's text from a file's bytes handed over in pieces cut anywhere: inside a UTF-8
// sequence or a UTF-16 unit, between the CR and the LF of a line break, between the halves of a
// surrogate pair. The text is the one the whole bytes decoded at once would give (each CR LF, lone
// CR and lone LF one '\n'), cut into chunks as TextDocument cuts it, and only the chunks are kept:
// the whole text never exists a second time beside them. A byte order mark the format has is
// skipped. The bytes are checked as they come: failed() tells, as soon as it is known, that they
// are not well-formed in the format (the rules of glimt::detectFormat), and the text made of them
// is then of no use.
class TextLoader {
public:
    // watched: units whose presence metWatched() tells, none by default.
    explicit TextLoader(glimt::TextFormat format, std::u16string_view watched = {});
    ~TextLoader();
    TextLoader(const TextLoader&) = delete;
    TextLoader& operator=(const TextLoader&) = delete;

    void add(std::string_view bytes);
    // Ends the text: what add() held back waiting for the next piece is settled.
    void finish();

    // Whether a watched unit came in the text so far.
    bool metWatched() const { return met_; }
    // Whether the bytes so far, or after finish() the whole of them, are not well-formed.
    bool failed() const { return failed_; }
    // Whether a UTF-8 sequence longer than one byte came.
    bool multiByte() const { return multiByte_; }
    glimt::TextFormat format() const { return format_; }
    // The kind of the text's first line break, CR LF for a text without one (after finish()).
    glimt::LineBreak firstLineBreak() const { return firstBreak_; }
    // The units made so far.
    std::size_t units() const { return made_ + narrowed_ + wide_.size(); }
    // The first units made so far, at most count of them: what shows of the text before the rest
    // comes.
    std::u16string start(std::size_t count) const;

private:
    friend class TextDocument;

    void addCodePage(std::string_view bytes);
    void addUtf8(std::string_view bytes);
    void addUtf16(std::string_view bytes);
    const unsigned char* passNarrow(const unsigned char* p, const unsigned char* end);
    void put(char16_t u);
    void putCharacter(char32_t c);
    void store(char16_t u);
    void cutNarrow();
    void cutWide();

    glimt::TextFormat format_;
    std::u16string watched_;
    std::size_t skip_ = 0; // bytes of the byte order mark still to pass over
    // The chunk being made: code page bytes while each of its units is one the code page holds,
    // else UTF-16 units.
    bool wideNow_ = false;
    std::unique_ptr<char[]> narrow_;
    std::size_t narrowed_ = 0;
    std::u16string wide_;
    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::size_t made_ = 0; // units in chunks_
    // A piece that ended inside a sequence: its bytes so far.
    unsigned char carry_[4] = {};
    std::size_t carried_ = 0;
    bool afterCr_ = false;
    enum class First { Unseen, AfterCr, Known } first_ = First::Unseen;
    glimt::LineBreak firstBreak_ = glimt::LineBreak::CrLf;
    bool met_ = false;
    bool failed_ = false;
    bool multiByte_ = false;
    bool highPending_ = false; // UTF-16: a high surrogate waits for its low one
    bool finished_ = false;
};

} // namespace platform::editor
