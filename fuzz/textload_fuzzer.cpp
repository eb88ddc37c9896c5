// A document made from a file's bytes handed over in pieces (platform/editor/TextLoader.h, and
// platform/editor/FileText.h, which finds the format as the bytes come) against the same bytes
// decoded whole and made into a document from that text, as the editor made it before it read
// files piece by piece. The input's first byte picks the pieces' sizes, the second
// how often the rest is repeated (so that texts span many chunks, and cuts fall everywhere), the
// rest is the file. Checked: the text unit for unit, its lines, whether it is all code page, its
// code page bytes, the first line break's kind and whether a unit Qt kept for itself came.
//     ./textload_fuzzer -max_total_time=600 corpus-work fuzz/corpus/textload

#include "core/TextEncoding.h"
#include "platform/editor/FileText.h"
#include "platform/editor/TextDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using platform::editor::FileText;
using platform::editor::Pos;
using platform::editor::TextDocument;
using platform::editor::TextLoader;

void check(bool ok, const char* what, long long a = 0, long long b = 0) {
    if (ok)
        return;
    std::fprintf(stderr, "textload_fuzzer: %s (%lld, %lld)\n", what, a, b);
    std::abort();
}

constexpr std::u16string_view kWatched = u"\u2029\uFDD0\uFDD1";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::uint32_t state = data[0] * 2654435761u + 1;
    const int repeats = 1 << (data[1] % 12);
    const std::string one(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string bytes;
    for (int i = 0; i < repeats && bytes.size() < 300000; ++i)
        bytes += one;

    const glimt::TextFormat format = glimt::detectFormat(bytes);
    TextDocument whole;
    std::u16string decoded;
    if (format.encoding == glimt::Encoding::Cp1251) {
        whole.setCodePage(bytes);
    } else {
        decoded = glimt::decodeUnicode(bytes, format);
        whole.setUnits(decoded);
    }

    static const std::size_t kSizes[] = {1, 2, 3, 4, 5, 7, 63, 4093, 32767, 32768, 32769, 100000};
    TextLoader loader(format, kWatched);
    for (std::size_t at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const std::size_t n = kSizes[(state >> 16) % (sizeof kSizes / sizeof *kSizes)];
        loader.add(std::string_view(bytes).substr(at, n));
        at += n;
    }
    loader.finish();
    check(loader.units() == std::size_t(whole.length()), "units made", Pos(loader.units()),
          whole.length());
    if (format.encoding != glimt::Encoding::Cp1251) {
        check(loader.firstLineBreak() == glimt::firstLineBreak(decoded), "first line break",
              int(loader.firstLineBreak()), int(glimt::firstLineBreak(decoded)));
        check(loader.metWatched() == (decoded.find_first_of(kWatched) != std::u16string::npos),
              "watched units");
    }
    TextDocument pieces;
    pieces.setLoaded(loader);

    check(pieces.length() == whole.length(), "length", pieces.length(), whole.length());
    check(pieces.units(0, pieces.length()) == whole.units(0, whole.length()), "text");
    check(pieces.lineCount() == whole.lineCount(), "lines", pieces.lineCount(), whole.lineCount());
    for (Pos line = 0; line < whole.lineCount(); line += 1 + whole.lineCount() / 50)
        check(pieces.lineStart(line) == whole.lineStart(line), "line start", line);
    check(pieces.allCodePage() == whole.allCodePage(), "all code page");
    check(pieces.codePage(0, pieces.length()) == whole.codePage(0, whole.length()),
          "code page bytes");
    check(!pieces.isModified() && !pieces.canUndo(), "a new document");

    // The format found as the bytes come, as the whole bytes decided it.
    glimt::DocumentFormat expected;
    if (format.encoding != glimt::Encoding::Cp1251 &&
        decoded.find_first_of(kWatched) == std::u16string::npos)
        expected = {format, glimt::firstLineBreak(decoded)};
    FileText found(kWatched);
    int reads = 0;
    for (bool again = true; again;) {
        check(++reads <= 2, "read again more than once");
        again = false;
        for (std::size_t at = 0; at < bytes.size() && !again;) {
            state = state * 1103515245u + 12345u;
            const std::size_t n = kSizes[(state >> 16) % (sizeof kSizes / sizeof *kSizes)];
            again = found.add(std::string_view(bytes).substr(at, n)) == FileText::Next::FromStart;
            at += n;
        }
        if (!again)
            again = found.finish() == FileText::Next::FromStart;
    }
    check(found.format() == expected, "format", int(found.format().text.encoding),
          int(expected.text.encoding));
    TextDocument byFormat;
    byFormat.setLoaded(found.text());
    TextDocument reference;
    if (expected.text.encoding == glimt::Encoding::Cp1251)
        reference.setCodePage(bytes);
    else
        reference.setUnits(decoded);
    check(byFormat.units(0, byFormat.length()) == reference.units(0, reference.length()),
          "text of the format found");
    check(byFormat.lineCount() == reference.lineCount(), "lines of the format found");
    check(byFormat.allCodePage() == reference.allCodePage(), "code page of the format found");
    return 0;
}
