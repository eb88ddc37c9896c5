#include "WordMarks.h"

#include "Cp1251.h"
#include "TextSource.h"

#include <cstdio>

namespace glimt::words {

namespace {

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        out += char16_t(0xD800 + ((c - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// UTF-8 of UTF-16 text; a lone surrogate, which UTF-8 cannot hold, becomes U+FFFD, one unit for
// three bytes like any other character of its plane.
std::string utf8Of(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Walks UTF-8 bytes and the UTF-16 units of the same text side by side, forwards only.
class UnitCursor {
public:
    explicit UnitCursor(std::string_view bytes) : bytes_(bytes) {}
    std::size_t unitAt(std::size_t offset) {
        while (byte_ < offset && byte_ < bytes_.size()) {
            const auto lead = static_cast<unsigned char>(bytes_[byte_]);
            const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            byte_ += width;
            unit_ += width == 4 ? 2 : 1;
        }
        return unit_;
    }

private:
    std::string_view bytes_;
    std::size_t byte_ = 0;
    std::size_t unit_ = 0;
};

bool codePageHolds(std::u32string_view text) {
    for (const char32_t c : text)
        if (c > 0xFFFF || !cp1251::representable(char16_t(c)))
            return false;
    return true;
}

std::string codeOf(char32_t c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(c));
    return buffer;
}

} // namespace

std::vector<MarkedWord> markWords(std::u16string_view text, Encoding encoding) {
    const std::string bytes = utf8Of(text);
    // A stretch of the document is judged as plain text: a few lines of a catalogue are not a
    // catalogue's whole, which the recognition of one would need.
    CheckOptions options;
    options.kind = TextKind::Plain;
    std::vector<WordFinding> findings = checkWords(bytes, {Encoding::Utf8, false}, options);
    std::vector<MarkedWord> marks;
    marks.reserve(findings.size());
    UnitCursor cursor(bytes);
    for (WordFinding& finding : findings) {
        MarkedWord mark;
        mark.from = cursor.unitAt(finding.offset);
        // Intruders lie inside their word, in its order: the cursor need not go back.
        for (const Intruder& intruder : finding.intruders)
            mark.intruderUnits.push_back(cursor.unitAt(intruder.offset));
        mark.to = cursor.unitAt(finding.offset + finding.size);
        if (encoding == Encoding::Cp1251 && !codePageHolds(finding.fix))
            finding.fix.clear();
        mark.finding = std::move(finding);
        marks.push_back(std::move(mark));
    }
    return marks;
}

std::string describeMark(const WordFinding& finding) {
    // Each letter named once, however often the word has it.
    std::u32string letters;
    for (const Intruder& intruder : finding.intruders)
        if (letters.find(intruder.letter) == std::u32string::npos)
            letters += intruder.letter;
    const bool latin = finding.intruderScript == Script::Latin;
    std::string out;
    if (letters.size() == 1)
        out = latin ? "Латинская " : "Кириллическая ";
    else
        out = latin ? "Латинские " : "Кириллические ";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += '"' + toUtf8(letters.substr(i, 1)) + "\" (" + codeOf(letters[i]) + ')';
    }
    switch (finding.wordScript) {
    case Script::Cyrillic:
        out += " в русском слове \"";
        break;
    case Script::Latin:
        out += " в английском слове \"";
        break;
    case Script::Unknown:
        out += " в слове \"";
        break;
    }
    out += toUtf8(finding.word) + '"';
    if (finding.fix.empty())
        out += ": безопасного исправления нет";
    else
        out += " → \"" + toUtf8(finding.fix) + '"';
    return out;
}

std::string fixCaption(const WordFinding& finding) {
    if (finding.fix.empty())
        return {};
    return "Исправить на \"" + toUtf8(finding.fix) + '"';
}

std::vector<LetterFix> letterFixes(const MarkedWord& word) {
    const WordFinding& finding = word.finding;
    std::vector<LetterFix> fixes;
    if (finding.fix.empty())
        return fixes;
    for (std::size_t i = 0; i < finding.intruders.size(); ++i) {
        const Intruder& intruder = finding.intruders[i];
        // The fix holds the word's letters in order: the intruder's twin is the fix's letter at
        // the intruder's place in the word.
        const std::size_t at = intruder.column - finding.column;
        if (at >= finding.fix.size())
            return {};
        LetterFix fix;
        fix.from = word.intruderUnits[i];
        fix.length = intruder.letter > 0xFFFF ? 2 : 1;
        appendUtf16(fix.text, finding.fix[at]);
        fixes.push_back(std::move(fix));
    }
    return fixes;
}

} // namespace glimt::words
