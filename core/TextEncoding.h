#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace glimt {

enum class Encoding : std::uint8_t { Cp1251, Utf8, Utf16LE, Utf16BE };

// How a file's bytes encode its text. A code page 1251 file never has a byte order mark.
struct TextFormat {
    Encoding encoding = Encoding::Cp1251;
    bool byteOrderMark = false;
    friend constexpr bool operator==(TextFormat, TextFormat) = default;
};

// Decides the encoding from the bytes alone. A byte order mark names UTF-8 or UTF-16; without
// one, bytes that are valid UTF-8 and hold at least one multi-byte sequence are UTF-8. Anything
// else, ASCII alone included, is code page 1251, and so are bytes that claim a Unicode encoding
// but do not decode (a bad sequence, an odd length, a lone surrogate): the code page keeps every
// byte, so no file is ever read with a loss.
TextFormat detectFormat(std::string_view bytes);

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
// multiByte, when given, tells whether any sequence was longer than one byte.
bool isValidUtf8(std::string_view bytes, bool* multiByte = nullptr);

// The bytes of the byte order mark that format writes, empty when it writes none.
std::string_view byteOrderMark(TextFormat format);

// The kind of line break a document writes. A code page 1251 document always writes CR LF; a
// Unicode one writes the kind its file had.
enum class LineBreak : std::uint8_t { CrLf, Lf, Cr };

// The kind of the text's first line break, CR LF for a text without one: a file that mixed kinds
// is written back with the kind it began with.
LineBreak firstLineBreak(std::u16string_view text);

// The code units of a line break of that kind.
std::u16string_view lineBreakUnits(LineBreak kind);

// What a save needs to write a document back as its file came: the encoding with its byte order
// mark, and the line breaks. A new document is code page 1251 with CR LF.
struct DocumentFormat {
    TextFormat text;
    LineBreak lineBreak = LineBreak::CrLf;
    friend constexpr bool operator==(const DocumentFormat&, const DocumentFormat&) = default;
};

// The text of bytes in a Unicode format, its byte order mark (if any) skipped. The bytes must be
// ones detectFormat gave that format for.
std::u16string decodeUnicode(std::string_view bytes, TextFormat format);
// The same into a buffer of at least bytes.size() code units; returns the end of the text.
char16_t* decodeUnicode(std::string_view bytes, TextFormat format, char16_t* out);

// The bytes of text in a Unicode format, with the format's byte order mark first. A lone
// surrogate, which no Unicode file holds, is written as U+FFFD.
std::string encodeUnicode(std::u16string_view text, TextFormat format);
// The same for text that holds each line break as the one unit lineEnd (as Qt's document holds
// U+2029), each written as a line break of the given kind.
std::string encodeUnicode(std::u16string_view text, TextFormat format, char16_t lineEnd,
                          LineBreak kind);

} // namespace glimt
