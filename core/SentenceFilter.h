#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace glimt::words {

// A quick look ahead over one sentence's bytes that tells, without decoding a word, that the
// sentence can hold no finding: its letters are all of one alphabet, and one of them makes its
// word genuine for sure (a Cyrillic letter with no core twin; a Latin one with none that is not
// a Roman numeral's). Such a sentence has no mixed word, and its twin-only words are in the
// alphabet of its own genuine words; all it gives the rest of its line is that alphabet. Most
// sentences of most texts are such, and are passed over at the speed of a table look-up a byte.
//
// Anything the look ahead cannot vouch for (another script, a character beyond two bytes of
// UTF-8, a bad sequence, both alphabets) sends the sentence through the full scan.
class SentenceFilter {
public:
    enum class Bytes { Cp1251, Utf8 };
    explicit SentenceFilter(Bytes bytes);

    struct Result {
        bool plain = false;
        std::uint8_t alphabet = 0; // 1 Latin, 2 Cyrillic, 0 no letter at all
        std::size_t end = 0;       // where the sentence's end (or the text's) is
        std::uint32_t characters = 0;
    };

    // The sentence from begin to the next sentence end or line break (not included).
    Result look(const unsigned char* p, std::size_t begin, std::size_t end) const {
        std::uint8_t acc = 0, state = 0, f = 0;
        std::uint32_t characters = 0;
        std::size_t i = begin;
        for (; i < end; ++i) {
            const unsigned char b = p[i];
            f = table_[state][b];
            if (f & (Stop | Bail))
                break;
            acc |= f;
            if ((acc & (Latin | Cyrillic)) == (Latin | Cyrillic))
                return {};
            state = next_[b];
            characters += (f & Continuation) ? 0 : 1;
        }
        if ((i < end && (f & Bail)) || state != 0)
            return {};
        Result r{true, 0, i, characters};
        if (acc & Latin)
            r.alphabet = 1;
        else if (acc & Cyrillic)
            r.alphabet = 2;
        if (r.alphabet && !(acc & GenuineSure))
            return {};
        return r;
    }

private:
    static constexpr std::uint8_t Latin = 1, Cyrillic = 2, GenuineSure = 4, Bail = 8, Stop = 16,
                                  Continuation = 32;
    // Rows: after no lead byte, after 0xC2, 0xD0, 0xD1 (UTF-8 only).
    std::array<std::array<std::uint8_t, 256>, 4> table_{};
    std::array<std::uint8_t, 256> next_{};
};

} // namespace glimt::words
