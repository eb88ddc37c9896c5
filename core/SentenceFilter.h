#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

    // The sentence from begin to the next sentence end or line break (not included). begin is
    // where a sentence starts: the text's start or just past an end or a break.
    Result look(const unsigned char* p, std::size_t begin, std::size_t end) const {
        return utf8_ ? lookUtf8(p, begin, end) : lookCp1251(p, begin, end);
    }

private:
    static constexpr std::uint8_t Latin = 1, Cyrillic = 2, GenuineSure = 4, Bail = 8, Stop = 16,
                                  Continuation = 32;
    // Rows: after no lead byte, after 0xC2, 0xD0, 0xD1 (UTF-8 only).
    std::array<std::array<std::uint8_t, 256>, 4> table_{};
    std::array<std::uint8_t, 256> next_{};
    bool utf8_;

    static Result finish(std::uint8_t acc, std::size_t at, std::uint32_t characters) {
        Result r{true, 0, at, characters};
        if (acc & Latin)
            r.alphabet = 1;
        else if (acc & Cyrillic)
            r.alphabet = 2;
        if (r.alphabet && !(acc & GenuineSure))
            return {};
        return r;
    }

    // Eight bytes at a time while none of them stops the look; the stopping block byte by byte.
    Result lookCp1251(const unsigned char* p, std::size_t begin, std::size_t end) const {
        const std::uint8_t* t = table_[0].data();
        std::uint8_t acc = 0;
        std::size_t i = begin;
        while (end - i >= 8) {
            const std::uint8_t any = t[p[i]] | t[p[i + 1]] | t[p[i + 2]] | t[p[i + 3]] |
                                     t[p[i + 4]] | t[p[i + 5]] | t[p[i + 6]] | t[p[i + 7]];
            if (any & (Stop | Bail))
                break;
            acc |= any;
            if ((acc & (Latin | Cyrillic)) == (Latin | Cyrillic))
                return {};
            i += 8;
        }
        for (; i < end; ++i) {
            const std::uint8_t f = t[p[i]];
            if (f & Bail)
                return {};
            if (f & Stop)
                break;
            acc |= f;
        }
        if ((acc & (Latin | Cyrillic)) == (Latin | Cyrillic))
            return {};
        return finish(acc, i, std::uint32_t(i - begin));
    }

    // A byte's class depends on the byte before it (a lead byte picks the row), never on a
    // state carried further, so that the look-ups of a block do not wait on each other.
    std::uint8_t classAt(const unsigned char* p, std::size_t i, std::size_t begin) const {
        return table_[i == begin ? 0 : next_[p[i - 1]]][p[i]];
    }

    Result lookUtf8(const unsigned char* p, std::size_t begin, std::size_t end) const {
        std::uint8_t acc = 0;
        std::uint32_t continuations = 0;
        std::size_t i = begin;
        if (i < end) {
            const std::uint8_t f = classAt(p, i, begin);
            if (!(f & (Stop | Bail))) {
                acc |= f;
                ++i;
            }
        }
        if (i > begin) {
            while (end - i >= 8) {
                std::uint8_t any = 0;
                for (int k = 0; k < 8; ++k)
                    any |= table_[next_[p[i + k - 1]]][p[i + k]];
                if (any & (Stop | Bail))
                    break;
                acc |= any;
                if ((acc & (Latin | Cyrillic)) == (Latin | Cyrillic))
                    return {};
                // The block's continuation bytes, 10xxxxxx, counted at once.
                std::uint64_t word;
                std::memcpy(&word, p + i, 8);
                continuations +=
                    std::uint32_t(std::popcount(word & ~(word << 1) & 0x8080808080808080ULL));
                i += 8;
            }
            for (; i < end; ++i) {
                const std::uint8_t f = classAt(p, i, begin);
                if (f & Bail)
                    return {};
                if (f & Stop)
                    break;
                acc |= f;
                continuations += f >> 5;
            }
        }
        // A lead byte with no continuation before the stop, or at the text's end.
        if (i > begin && next_[p[i - 1]] != 0)
            return {};
        if ((acc & (Latin | Cyrillic)) == (Latin | Cyrillic))
            return {};
        return finish(acc, i, std::uint32_t(i - begin - continuations));
    }
};

} // namespace glimt::words
