/*
 * Holds a document's text as one byte per Qt position and keeps it in step with the edits.
 * adopt(), load() or rebuild() fills the bytes; after that follow() patches them edit by edit,
 * shifting the tail and fetching only the added stretch from the document through readBack(). The
 * soft break list has to stay sorted, as the lookups, follow() and crlfText() search or walk it in
 * order. An edit's positions count on the earlier edits having been followed.
 */
#include "CodePageMirror.h"

#include "core/Cp1251.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t kRoom = std::size_t(1) << 16;

} // namespace

void CodePageMirror::adopt(std::string bytes, std::vector<int> softBreaks,
                           bool lineSeparatorBreaks) {
    bytes_ = std::move(bytes);
    reserveRoom();
    soft_ = std::move(softBreaks);
    lineSeparatorBreaks_ = lineSeparatorBreaks;
}

void CodePageMirror::load(QStringView text, std::vector<int> softBreaks, bool lineSeparatorBreaks) {
    // The extra byte stands for the closing block end: "ab" takes three bytes, the last being
    // '\n'.
    bytes_.resize(std::size_t(text.size()) + 1);
    char* b = bytes_.data();
    for (const QChar c : text) {
        const int byte = glimt::cp1251::fromUnicode(c.unicode());
        const bool lineEnd = lineSeparatorBreaks && c == QChar::LineSeparator;
        *b++ = lineEnd ? '\n' : byte < 0 ? '?' : char(byte);
    }
    *b = '\n';
    reserveRoom();
    soft_ = std::move(softBreaks);
    lineSeparatorBreaks_ = lineSeparatorBreaks;
}

void CodePageMirror::reserveRoom() {
    // Room for typing: the first key press then moves no more than the text after it.
    bytes_.reserve(bytes_.size() + kRoom);
}

bool CodePageMirror::isSoft(int qtPos) const {
    return std::binary_search(soft_.begin(), soft_.end(), qtPos);
}

int CodePageMirror::softBefore(int qtPos) const {
    if (soft_.empty())
        return 0;
    // Strictly before: with soft breaks at 10 and 20, position 20 gives 1 and position 21 gives 2.
    return int(std::lower_bound(soft_.begin(), soft_.end(), qtPos) - soft_.begin());
}

void CodePageMirror::rebuild(const QTextDocument& document) {
    bytes_.assign(std::size_t(document.characterCount()), '\n');
    soft_.clear();
    readBack(document, 0, document.characterCount());
}

CodePageMirror::Change CodePageMirror::follow(const QTextDocument& document, int position,
                                              int removed, int added) {
    const auto count = std::size_t(document.characterCount());
    const auto from = std::size_t(position);
    // The first test also keeps the unsigned subtraction in the second from wrapping below zero.
    if (from + std::size_t(removed) > bytes_.size() ||
        bytes_.size() - std::size_t(removed) + std::size_t(added) != count) {
        rebuild(document);
        return {position, removed, added};
    }
    const std::string old = bytes_.substr(from, std::size_t(removed));
    // Soft breaks in the removed text go with it; those after it move with the text.
    const auto first = std::lower_bound(soft_.begin(), soft_.end(), position);
    // A break right at the end of the removed text stays: with position 5, removed 3 and added 1,
    // breaks at 5 to 7 go and one at 8 moves to 6.
    const auto last = std::lower_bound(first, soft_.end(), position + removed);
    for (auto it = soft_.erase(first, last); it != soft_.end(); ++it)
        *it += added - removed;
    if (removed > added)
        bytes_.erase(from + std::size_t(added), std::size_t(removed - added));
    else if (added > removed)
        bytes_.insert(from + std::size_t(removed), std::size_t(added - removed), '\n');
    readBack(document, position, position + added);
    // What stayed the same at either end of the stretch is no change.
    const char* now = bytes_.data() + from;
    int same = 0;
    while (same < removed && same < added && old[std::size_t(same)] == now[same])
        ++same;
    // The tail may only use what the common start left, so no character counts twice: "aa" grown
    // to "aaa" has a start of 2 and no tail, and comes out as 0 removed and 1 added at position +
    // 2.
    int tail = 0;
    while (tail < removed - same && tail < added - same &&
           old[std::size_t(removed - 1 - tail)] == now[added - 1 - tail])
        ++tail;
    return {position + same, removed - same - tail, added - same - tail};
}

void CodePageMirror::readBack(const QTextDocument& document, int from, int to) {
    // The document's last character is its closing block end, which no cursor can select.
    const int selectable = std::min(to, document.characterCount() - 1);
    if (from < selectable) {
        QTextCursor cursor(const_cast<QTextDocument*>(&document));
        cursor.setPosition(from);
        cursor.setPosition(selectable, QTextCursor::KeepAnchor);
        const QString text = cursor.selectedText();
        char* b = bytes_.data() + from;
        const qsizetype n = std::min<qsizetype>(text.size(), selectable - from);
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = text[i].unicode();
            // Selected text gives block ends as U+2029, soft ones included; only the soft break
            // list tells those apart.
            const bool lineEnd = u == QChar::ParagraphSeparator ||
                                 (lineSeparatorBreaks_ && u == QChar::LineSeparator);
            const int byte = glimt::cp1251::fromUnicode(u);
            *b++ = lineEnd ? '\n' : byte < 0 ? '?' : char(byte);
        }
    }
    for (int pos = std::max(from, selectable); pos < to; ++pos)
        bytes_[std::size_t(pos)] = '\n';
}

std::string CodePageMirror::crlfText(std::size_t length) const {
    // length must be the size less the closing block end and the soft breaks, plus one for each
    // real line break, as the writes below rely on it: "a\nb\n" without soft breaks needs 4.
    std::string out(length, '\0');
    char* o = out.data();
    // Everything but the document's own last block end, each line break as CR LF.
    const char* from = bytes_.data();
    const char* const end = bytes_.data() + bytes_.size() - 1;
    auto soft = soft_.begin();
    while (from < end) {
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', std::size_t(end - from)));
        const char* const stop = lf ? lf : end;
        o = std::copy(from, stop, o);
        if (!lf)
            break;
        const int at = int(lf - bytes_.data());
        while (soft != soft_.end() && *soft < at)
            ++soft;
        if (soft == soft_.end() || *soft != at) {
            *o++ = '\r';
            *o++ = '\n';
        }
        from = lf + 1;
    }
    return out;
}

} // namespace platform
