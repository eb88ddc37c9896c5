#include "CheckFile.h"

#include "Diff.h"
#include "FileAccess.h"
#include "Process.h"
#include "Report.h"
#include "SafeReplace.h"

#include "core/LookAlikeScan.h"
#include "core/WordCheck.h"

namespace glimt::check {

namespace {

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
    FileState st{};
    std::string error;
    if (input.standardInput) {
        if (!readStandardInput(bytes, error))
            return fail(error);
    } else if (!readInputFile(input.path, bytes, st, error)) {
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
