#include "WordCount.h"

namespace glimt {

namespace {

// Bit 0: word separator; bit 1: white space.
constexpr std::array<unsigned char, 256> makeClasses() {
    std::array<unsigned char, 256> classes{};
    for (unsigned char c : WordSeparators)
        classes[c] |= 1;
    for (unsigned char c : {9, 10, 13, 32, 0xA0})
        classes[c] |= 2;
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = makeClasses();

} // namespace

TextStatistics textStatistics(std::string_view text) {
    TextStatistics stats;
    // A word is counted at its last character: a non-separator followed by a separator or by
    // the end of the text.
    bool inWord = false;
    for (const char ch : text) {
        const unsigned char cls = kClasses[static_cast<unsigned char>(ch)];
        const bool separator = cls & 1;
        stats.words += inWord && separator;
        inWord = !separator;
        stats.nonSpace += !(cls & 2);
    }
    stats.words += inWord;
    return stats;
}

TextStatistics textStatistics(std::u16string_view text) {
    TextStatistics stats;
    bool inWord = false;
    for (const char16_t u : text) {
        // Every separator and space is below U+0100, where the code page's own classes agree
        // with Unicode: its only space above ASCII, 0xA0, is U+00A0.
        const unsigned char cls = u < 0x100 ? kClasses[u] : 0;
        const bool separator = cls & 1;
        stats.words += inWord && separator;
        inWord = !separator;
        const bool secondHalf = u >= 0xDC00 && u <= 0xDFFF;
        stats.nonSpace += !(cls & 2) && !secondHalf;
    }
    stats.words += inWord;
    return stats;
}

void StatisticsCounter::add(std::string_view text) {
    // Counted as words begin, a non-separator after a separator, so that a piece's end needs
    // nothing but whether it ended inside a word. Plain counters in the loop: it runs over the
    // whole of a large document.
    if (!started_ && !text.empty()) {
        started_ = true;
        startsInWord_ = !(kClasses[static_cast<unsigned char>(text.front())] & 1);
    }
    long long starts = 0;
    long long spaces = 0;
    unsigned inWord = inWord_;
    for (const char ch : text) {
        const unsigned cls = kClasses[static_cast<unsigned char>(ch)];
        const unsigned word = ~cls & 1;
        starts += word & ~inWord;
        inWord = word;
        spaces += cls >> 1;
    }
    stats_.words += starts;
    stats_.nonSpace += (long long)text.size() - spaces;
    inWord_ = inWord;
}

void StatisticsCounter::add(std::u16string_view text) {
    if (!started_ && !text.empty()) {
        started_ = true;
        const char16_t u = text.front();
        startsInWord_ = !((u < 0x100 ? kClasses[u] : 0) & 1);
    }
    long long starts = 0;
    long long notCounted = 0;
    unsigned inWord = inWord_;
    for (const char16_t u : text) {
        const unsigned cls = u < 0x100 ? kClasses[u] : 0;
        const unsigned word = ~cls & 1;
        starts += word & ~inWord;
        inWord = word;
        // A character beyond the plane counts once: its second half is left out.
        notCounted += (cls >> 1) | unsigned(u >= 0xDC00 && u <= 0xDFFF);
    }
    stats_.words += starts;
    stats_.nonSpace += (long long)text.size() - notCounted;
    inWord_ = inWord;
}

TextStatistics StatisticsCounter::total() const {
    return stats_;
}

void StatisticsCounter::join(const StatisticsCounter& next) {
    if (!next.started_)
        return;
    // A word that runs on across the cut began here, not where next began.
    stats_.words += next.stats_.words - (inWord_ && next.startsInWord_ ? 1 : 0);
    stats_.nonSpace += next.stats_.nonSpace;
    if (!started_) {
        started_ = true;
        startsInWord_ = next.startsInWord_;
    }
    inWord_ = next.inWord_;
}

long long countWords(std::string_view text) {
    return textStatistics(text).words;
}

long long countNonSpace(std::string_view text) {
    return textStatistics(text).nonSpace;
}

} // namespace glimt
