/*
 * Converts between byte offsets in UTF-8 text and line and character positions counted in the
 * client's unit. A document keeps a sorted list of its line starts, the first one 0, so a lookup
 * finds the line in that list and walks only that line, lead byte by lead byte. An edit patches
 * the list instead of scanning the whole text again. PositionWalk remembers how far it has
 * counted, so the place it holds is no longer valid once the document is edited.
 */
#include "LspText.h"

#include <algorithm>

namespace glimt::lsp {

namespace {

bool isStart(std::string_view t, std::size_t p) {
    if (p == 0)
        return true;
    // In "a\r\nb" place 2 starts no line, because the LF belongs to the CR before it, while place
    // 3 does.
    const char before = t[p - 1];
    return before == '\n' || (before == '\r' && (p == t.size() || t[p] != '\n'));
}

} // namespace

std::uint32_t unitsOf(unsigned char lead, PositionEncoding e, std::size_t& bytes) {
    bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    switch (e) {
    case PositionEncoding::Utf8:
        return static_cast<std::uint32_t>(bytes);
    case PositionEncoding::Utf16:
        return bytes == 4 ? 2 : 1;
    case PositionEncoding::Utf32:
        break;
    }
    return 1;
}

TextDocument::TextDocument(std::string text) : text_(std::move(text)) {
    starts_.push_back(0);
    // Runs up to the size itself, so that "a\n" gets the starts 0 and 2, the second an empty last
    // line.
    for (std::size_t p = 1; p <= text_.size(); ++p)
        if (isStart(text_, p))
            starts_.push_back(p);
}

std::size_t TextDocument::lineOf(std::size_t offset) const {
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                    starts_.begin()) -
           1;
}

std::size_t TextDocument::contentEnd(std::size_t line) const {
    if (line + 1 >= starts_.size())
        return text_.size();
    std::size_t end = starts_[line + 1];
    if (end > 0 && text_[end - 1] == '\n')
        --end;
    // Comparing with the line's start keeps a text that begins with LF from being read before its
    // first byte.
    if (end > starts_[line] && text_[end - 1] == '\r')
        --end;
    return end;
}

std::size_t TextDocument::offsetOf(Position p, PositionEncoding e) const {
    if (p.line >= starts_.size())
        return text_.size();
    std::size_t at = starts_[p.line];
    const std::size_t end = contentEnd(p.line);
    std::uint32_t units = 0;
    while (at < end && units < p.character) {
        std::size_t bytes = 0;
        const std::uint32_t u = unitsOf(static_cast<unsigned char>(text_[at]), e, bytes);
        // Character 1 on a four-byte code point in UTF-16 stops here, since 0 + 2 > 1, and at
        // stays on the code point's start.
        if (units + u > p.character)
            break;
        units += u;
        at += bytes;
    }
    // A code point cut short at the end of the line would carry at past it.
    return std::min(at, end);
}

Position TextDocument::positionOf(std::size_t offset, PositionEncoding e) const {
    offset = std::min(offset, text_.size());
    const std::size_t line = lineOf(offset);
    std::size_t at = starts_[line];
    std::uint32_t units = 0;
    while (at < offset) {
        std::size_t bytes = 0;
        units += unitsOf(static_cast<unsigned char>(text_[at]), e, bytes);
        at += bytes;
    }
    return {static_cast<std::uint32_t>(line), units};
}

void TextDocument::replace(std::size_t begin, std::size_t end, std::string_view with) {
    // The line starts up to the one before begin stay; those after the old end move by the
    // change in length (whether a place starts a line depends on the byte before it and, after a
    // CR, on its own); the ones between are found again.
    const std::size_t keep = begin == 0 ? 0 : lineOf(begin - 1);
    std::vector<std::size_t> after;
    for (std::size_t i = keep + 1; i < starts_.size(); ++i)
        if (starts_[i] > end + 1)
            after.push_back(starts_[i] - end);
    text_.replace(begin, end - begin, with);
    const std::size_t newEnd = begin + with.size();
    starts_.resize(keep + 1);
    // One place past the new text is looked at too, since a CR now beside other text may have
    // become a break: taking the LF out of "a\r\nb" turns the starts 0 and 3 into 0 and 2.
    const std::size_t scanTo = std::min(newEnd + 1, text_.size());
    for (std::size_t p = starts_[keep] + 1; p <= scanTo; ++p)
        if (isStart(text_, p))
            starts_.push_back(p);
    for (const std::size_t rel : after)
        starts_.push_back(newEnd + rel);
}

Position PositionWalk::at(std::size_t offset) {
    if (offset < offset_) {
        offset_ = 0;
        p_ = {};
    }
    const std::string& t = doc_.text();
    offset = std::min(offset, t.size());
    while (offset_ < offset) {
        const char c = t[offset_];
        // The CR of a CR LF is not a break here but counts as a character, as in positionOf; the
        // LF then ends the line.
        if (c == '\n' || (c == '\r' && (offset_ + 1 >= t.size() || t[offset_ + 1] != '\n'))) {
            ++offset_;
            ++p_.line;
            p_.character = 0;
            continue;
        }
        std::size_t bytes = 0;
        p_.character += unitsOf(static_cast<unsigned char>(c), e_, bytes);
        offset_ += bytes;
    }
    return p_;
}

} // namespace glimt::lsp
