/*
 * Turns the paths given on the command line into one flat list of inputs, keeping the order they
 * were given in. A folder is walked depth first when recursion is on, and what it holds lands in
 * the list at the folder's place. A problem does not end the collecting: it becomes an entry that
 * carries its own message, and the paths after it are still gathered.
 */
#include "cli/Inputs.h"

#include "cli/os/System.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace glimt::check {

namespace {

// Only what follows the last dot counts, in lower case, so "A.TXT" matches "txt" and "a.tar.gz"
// matches "gz". The extensions must therefore come in lower case and without a dot.
bool wanted(const std::string& name, const std::vector<std::string>& extensions) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// The names of the temporary files a write makes beside a document, whichever system wrote it (a
// folder may be shared between them): ".glimt-" and six letters or digits, ".glimt-check-" and
// six of an earlier glimt-check, and on Windows "~glimt-" and twelve hexadecimal digits, ".tmp".
bool leftOverByAWrite(std::string_view name) {
    const auto all = [](std::string_view rest, std::size_t size, int (*is)(int)) {
        return rest.size() == size &&
               std::all_of(rest.begin(), rest.end(), [is](unsigned char c) { return is(c) != 0; });
    };
    // The prefix and the suffix cannot overlap, so the name has at least 11 characters and the
    // subtraction below cannot wrap.
    if (name.starts_with("~glimt-") && name.ends_with(".tmp"))
        return all(name.substr(7, name.size() - 7 - 4), 12, std::isxdigit);
    // Must come before the shorter prefix: ".glimt-check-abc123" would leave 12 characters there,
    // not six, and be missed.
    if (name.starts_with(".glimt-check-"))
        return all(name.substr(13), 6, std::isalnum);
    return name.starts_with(".glimt-") && all(name.substr(7), 6, std::isalnum);
}

void walk(const std::string& folder, const Options& options, std::vector<Input>& out) {
    std::vector<os::FolderEntry> found;
    std::string error;
    if (!os::listFolder(folder, found, error)) {
        out.push_back({folder, false, error, {}});
        return;
    }
    std::vector<os::FolderEntry> entries;
    std::vector<std::string> leftovers;
    // Leftovers are picked out first, since those that begin with a dot would otherwise be dropped
    // as hidden.
    for (os::FolderEntry& e : found) {
        if (leftOverByAWrite(e.name))
            leftovers.push_back(std::move(e.name));
        else if (!e.name.starts_with('.') && !e.hidden)
            entries.push_back(std::move(e));
    }
    // By the names' bytes, so that the order is the same on every system.
    std::sort(entries.begin(), entries.end(),
              [](const os::FolderEntry& a, const os::FolderEntry& b) { return a.name < b.name; });
    std::sort(leftovers.begin(), leftovers.end());
    for (const std::string& name : leftovers) {
        Input leftover{os::inFolder(folder, name), false, {}, {}};
        leftover.warning = "left by a write that was cut short (or one still running); the "
                           "document beside it holds its old or its new text whole";
        out.push_back(std::move(leftover));
    }
    for (const os::FolderEntry& e : entries) {
        const std::string path = os::inFolder(folder, e.name);
        if (!e.error.empty())
            out.push_back({path, false, e.error, {}});
        else if (e.kind == os::FolderEntry::Kind::Folder)
            walk(path, options, out);
        else if (e.kind == os::FolderEntry::Kind::File && wanted(e.name, options.extensions))
            out.push_back({path, false, {}, {}});
    }
}

} // namespace

std::vector<Input> collectInputs(const Options& options) {
    std::vector<Input> out;
    for (const std::string& path : options.inputs) {
        if (path == "-") {
            out.push_back({"<stdin>", true, {}, {}});
            continue;
        }
        if (os::isFolder(path)) {
            if (options.recursive)
                walk(path, options, out);
            else
                out.push_back({path, false, "is a folder (-r checks the files in it)", {}});
            continue;
        }
        // A path named outright skips the extension and hidden-name filters, and one named twice
        // is listed twice.
        out.push_back({path, false, {}, {}});
    }
    return out;
}

} // namespace glimt::check
