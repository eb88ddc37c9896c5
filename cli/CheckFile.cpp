#include "CheckFile.h"

#include "Diff.h"
#include "Report.h"
#include "SafeReplace.h"

#include "core/LookAlikeScan.h"
#include "core/WordCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// A regular file's bytes, with its state when read for a later safe replace.
bool readFile(const std::string& path, std::string& bytes, struct stat& st, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok)
        error = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) {
        ok = false;
        error = "not a regular file";
    }
    if (ok && st.st_size > 0) {
        // Straight into the string, at the size the file has; a file that grows meanwhile is
        // read on to its end below.
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                if (!ok)
                    error = std::strerror(errno);
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
    }
    if (ok && !readAll(fd, bytes)) {
        ok = false;
        error = std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

TextFormat formatOf(std::string_view bytes, const Options& options) {
    if (!options.encoding)
        return detectFormat(bytes);
    TextFormat f{*options.encoding, true};
    const std::string_view bom = byteOrderMark(f);
    f.byteOrderMark = !bom.empty() && bytes.substr(0, bom.size()) == bom;
    return f;
}

std::string render(const std::string& path, const std::vector<Item>& items, Format format) {
    std::string out;
    for (const Item& item : items) {
        switch (format) {
        case Format::Text:
            out += textLine(path, item);
            break;
        case Format::Json:
            out += jsonLine(path, item);
            break;
        case Format::Sarif:
            if (!out.empty())
                out += ',';
            out += sarifResult(path, item);
            break;
        }
    }
    return out;
}

} // namespace

FileResult checkFile(const Input& input, const Options& options) {
    FileResult r;
    const auto fail = [&](const std::string& message) {
        r.err += "glimt-check: " + input.path + ": " + message + "\n";
        r.failed = true;
        return r;
    };
    if (!input.error.empty())
        return fail(input.error);
    std::string bytes;
    struct stat st {};
    std::string error;
    if (input.standardInput) {
        if (!readAll(STDIN_FILENO, bytes))
            return fail(std::strerror(errno));
    } else if (!readFile(input.path, bytes, st, error)) {
        return fail(error);
    }
    const TextFormat format = formatOf(bytes, options);

    if (options.check != Check::Words) {
        const auto found = words::findLookAlikes(
            bytes, format, options.check == Check::Eng ? Mode::Eng : Mode::Rus);
        r.findings = !found.empty();
        r.unfixed = r.findings;
        r.out = render(input.path, itemsOf(found), options.format);
        return r;
    }

    const auto findings = words::checkWords(bytes, format);
    r.findings = !findings.empty();
    for (const words::WordFinding& f : findings)
        r.unfixed = r.unfixed || f.fix.empty();
    const std::string report = render(input.path, itemsOf(findings), options.format);
    if (!options.fix && !options.diff) {
        r.out = report;
        return r;
    }
    const std::string fixed = words::applyFixes(bytes, format, findings);
    if (options.diff) {
        r.out = unifiedDiff(input.path, bytes, fixed);
        return r;
    }
    if (input.standardInput) {
        r.out = fixed;
        r.err = options.format == Format::Sarif ? sarifLog(report) : report;
        return r;
    }
    r.out = report;
    if (fixed != bytes && !replaceFile(input.path, fixed, st, error)) {
        r.unfixed = true;
        return fail("not fixed: " + error);
    }
    return r;
}

} // namespace glimt::check
