#pragma once

#include "Progress.h"
#include "core/TextEncoding.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class RichEdit;

// A file's bytes as the editor's document and the document back as the bytes a save writes,
// between platform::readDocumentFile and platform::writeDocumentFile.
//
// The encoding is the one core's detectFormat gives, with one more fall-back: text holding
// U+2029 or the noncharacters U+FDD0 and U+FDD1 (which Qt's document, the editor's before its own,
// took for its marks) is read as code page 1251 too, which keeps every byte. A code page 1251
// document is read and written exactly as it always was, every line break written as CR LF. The
// bytes are made into the document piece by piece: the text is never held whole beside it.

// The units for which a Unicode text is read as code page 1251.
inline constexpr std::u16string_view kCodePageUnits = u"\u2029\uFDD0\uFDD1";

// The format the editor reads the bytes in.
glimt::DocumentFormat documentFormatOf(std::string_view bytes);

// Replaces the editor's content by the file's text; returns the format a save writes it back in.
glimt::DocumentFormat loadDocument(RichEdit& edit, std::string_view bytes);
// The same in steps: nothing, the editor unchanged, when progress said stop.
std::optional<glimt::DocumentFormat> loadDocument(RichEdit& edit, std::string_view bytes,
                                                  const Progress& progress);

// The bytes that write the editor's text in format; in code page 1251 a character the code page
// cannot hold is written as '?'.
std::string documentBytes(const RichEdit& edit, const glimt::DocumentFormat& format);

// The format a save writes the document in: its own, or, when the user chose it for a code page
// document holding characters the code page cannot, UTF-8 without a byte order mark, its line
// breaks CR LF as the code page file had them.
glimt::DocumentFormat utf8InsteadOf(const glimt::DocumentFormat& format);

} // namespace platform
