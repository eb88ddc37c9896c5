#include "CheckFile.h"

#include "Diff.h"
#include "Report.h"

#include "core/LookAlikeScan.h"
#include "core/WordCheck.h"

#include "files/Read.h"
#include "files/Write.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace glimt::check {

namespace {

bool readAll(int fd, std::string& bytes) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
}

// The layer's reason in the words of the program's other messages.
std::string reasonOf(const files::Failure& failure) {
    switch (failure.kind) {
    case files::Failure::Kind::NotRegular:
        if (failure.error == 0)
            return "not a regular file";
        break;
    case files::Failure::Kind::Changed:
        return "changed since it was read; not rewritten";
    case files::Failure::Kind::TooLarge:
        return "too large to read";
    default:
        break;
    }
    return files::describe(failure);
}

// A byte order mark the bytes begin with although they were read as code page 1251: the text
// after it did not decode, so the encoding is a guess, and a fix made on a guess would rewrite
// letters that are not letters ("AB" of UTF-16 made into "ÀÂ").
const char* fallenBackFrom(std::string_view bytes, TextFormat format) {
    if (format.encoding != Encoding::Cp1251)
        return nullptr;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return "UTF-8";
    if (bytes.starts_with("\xFF\xFE"))
        return "UTF-16LE";
    if (bytes.starts_with("\xFE\xFF"))
        return "UTF-16BE";
    return nullptr;
}

TextFormat formatOf(std::string_view bytes, const Options& options) {
    if (!options.encoding)
        return detectFormat(bytes);
    TextFormat f{*options.encoding, true};
    const std::string_view bom = byteOrderMark(f);
    f.byteOrderMark = !bom.empty() && bytes.substr(0, bom.size()) == bom;
    return f;
}

// A report being made: gathered whole, or, with a stream, handed over a megabyte at a time.
class ReportText {
public:
    explicit ReportText(const ReportStream* stream) : stream_(stream) {}

    void add(const std::string& piece, bool separated) {
        if (stopped_)
            return;
        if (separated && any_)
            text_ += ',';
        text_ += piece;
        any_ = true;
        if (stream_ && text_.size() >= (1u << 20))
            pass();
    }
    // What is left of it: all of it without a stream, nothing with one.
    std::string finish() {
        if (stream_ && !text_.empty())
            pass();
        return std::move(text_);
    }

private:
    void pass() {
        stopped_ = !(*stream_)(text_);
        text_.clear();
    }

    const ReportStream* stream_;
    std::string text_;
    bool any_ = false, stopped_ = false;
};

void renderItems(const Input& input, const std::vector<Item>& items, const Options& options,
                 ReportText& out) {
    for (const Item& item : items) {
        switch (options.format) {
        case Format::Text:
            out.add(textLine(input.path, item, options.colour == Colour::Always), false);
            break;
        case Format::Json:
            out.add(jsonLine(input.path, item), false);
            break;
        case Format::Sarif:
            out.add(sarifResult(input.path, input.standardInput, item), true);
            break;
        }
    }
}

// The findings rendered one at a time, so that their items are never all held beside them;
// only byte columns, counted in one pass over the text, take them all at once.
template <class Found>
std::string render(const Input& input, const std::vector<Found>& found, const Options& options,
                   std::string_view bytes, TextFormat textFormat,
                   const ReportStream* stream = nullptr) {
    ReportText out(stream);
    std::vector<Item> items;
    if (options.column == ColumnUnit::Byte) {
        for (const Found& f : found)
            appendItems(f, items);
        countColumnsInBytes(items, bytes, textFormat);
        renderItems(input, items, options, out);
        return out.finish();
    }
    for (const Found& f : found) {
        items.clear();
        appendItems(f, items);
        renderItems(input, items, options, out);
    }
    return out.finish();
}

} // namespace

namespace {

FileResult checkOne(const Input& input, const Options& options, const ReportStream& stream) {
    // Only a report that is the whole output goes out as it is made.
    const ReportStream* const reportStream =
        stream && !options.fix && !options.diff ? &stream : nullptr;
    FileResult r;
    const auto fail = [&](const std::string& message) {
        r.err += "glimt-check: " + input.path + ": " + message + "\n";
        r.failed = true;
        return r;
    };
    if (!input.error.empty())
        return fail(input.error);
    if (!input.warning.empty()) {
        r.err = "glimt-check: warning: " + input.path + ": " + input.warning + "\n";
        return r;
    }
    std::string bytes;
    files::FileIdentity seen;
    files::Failure failure;
    if (input.standardInput) {
        if (!readAll(STDIN_FILENO, bytes))
            return fail(std::strerror(errno));
    } else if (files::StringSink sink(bytes);
               !files::readFile(input.path, {}, sink, seen, failure)) {
        return fail(reasonOf(failure));
    }
    const TextFormat format = formatOf(bytes, options);
    r.encoding = sarifEncoding(format);

    if (options.check != Check::Words) {
        const auto found = words::findLookAlikes(
            bytes, format, options.check == Check::Eng ? Mode::Eng : Mode::Rus);
        r.findings = !found.empty();
        r.unfixed = r.findings;
        r.out = render(input, found, options, bytes, format, reportStream);
        return r;
    }

    words::CheckOptions check;
    check.language = options.language;
    const auto findings = words::checkWords(bytes, format, check);
    r.findings = !findings.empty();
    for (const words::WordFinding& f : findings)
        r.unfixed = r.unfixed || f.fix.empty() || (f.wholeWord && !options.fixWords);
    std::string report = render(input, findings, options, bytes, format, reportStream);
    if (!options.fix && !options.diff) {
        r.out = std::move(report);
        return r;
    }
    std::string fixed = words::applyFixes(
        bytes, format, findings,
        options.fixWords ? words::FixScope::WholeWords : words::FixScope::Letters, check);
    if (options.diff) {
        r.out = unifiedDiff(input.path, bytes, fixed);
        return r;
    }
    if (input.standardInput) {
        r.out = std::move(fixed);
        r.err = options.format == Format::Sarif
                    ? sarifLog(report, {{input.path, true, sarifEncoding(format)}})
                    : std::move(report);
        return r;
    }
    r.out = std::move(report);
    if (fixed == bytes)
        return r;
    if (const char* claimed = fallenBackFrom(bytes, format); claimed && !options.encoding) {
        r.unfixed = true;
        return fail(std::string("not fixed: it begins with a ") + claimed +
                    " byte order mark but does not decode as " + claimed +
                    ", so it was read as code page 1251; --encoding=cp1251 fixes it as such");
    }
    files::WriteOptions write;
    write.expected = &seen;
    files::FileIdentity written;
    if (!files::writeFile(input.path, fixed, write, written, failure)) {
        r.unfixed = true;
        return fail("not fixed: " + reasonOf(failure));
    }
    return r;
}

} // namespace

FileResult checkFile(const Input& input, const Options& options, const ReportStream& stream) {
    try {
        return checkOne(input, options, stream);
    } catch (const std::bad_alloc&) {
        // A file dense with findings may hold many times its size in them.
        FileResult r;
        r.err = "glimt-check: " + input.path + ": out of memory; not checked whole\n";
        r.failed = true;
        r.unfixed = true;
        return r;
    }
}

} // namespace glimt::check
