#pragma once

#include <array>
#include <string_view>

namespace glimt {

// The characters that end a word: tab, LF, CR, blank, and ! , - . : ; ?
inline constexpr std::array<unsigned char, 11> WordSeparators = {9,  10, 13, 32, 33, 44,
                                                                 45, 46, 58, 59, 63};

struct TextStatistics {
    long long words = 0;
    // Characters other than blank, tab, CR, LF and the no-break space (0xA0).
    long long nonSpace = 0;
};

// Over the document text in code page 1251: a word is a maximal run of characters that are not
// separators.
long long countWords(std::string_view text);
long long countNonSpace(std::string_view text);
TextStatistics textStatistics(std::string_view text);
// Over the text of a Unicode document, by the same rule: the separators and the spaces are the
// same characters, and every character that the code page cannot hold belongs to a word. A
// character outside the Basic Multilingual Plane counts once among the characters.
TextStatistics textStatistics(std::u16string_view text);

// The same figures for a text given in pieces, in order, as if it were one: a word may run on
// from one piece into the next. Code page pieces are counted by the code page's rule, UTF-16
// ones by the Unicode document's; one text may mix the two where they agree on its characters.
class StatisticsCounter {
public:
    void add(std::string_view codePage);
    void add(std::u16string_view units);
    // The figures of everything added so far, as if the text ended here.
    TextStatistics total() const;
    // What a counter of the text right after this one's counted, added: the pieces of one text
    // may be counted apart (on threads of their own) and joined in order.
    void join(const StatisticsCounter& next);

private:
    TextStatistics stats_;
    bool inWord_ = false;
    // Whether anything was added, and whether its first character belongs to a word.
    bool started_ = false;
    bool startsInWord_ = false;
};

} // namespace glimt
