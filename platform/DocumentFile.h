#pragma once

#include "Progress.h"
#include "files/Identity.h"
#include "files/Read.h"
#include "files/WriteSource.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace platform {

// A document's file is read whole and written whole, as bytes, through the file layer (files/):
// what the bytes mean is the editor's matter. Every failure raises platform::Error with the text
// the user is shown: "Cannot open file "<path>". <the system's description>" or "Cannot create
// file ..." likewise.

// The most characters the editor holds.
constexpr qsizetype kMaxDocumentCharacters = 2147483632;

// Only a regular file is read (a device or a pipe would never end, or never start); one that the
// editor could not hold, by its length or by the memory its loading would take, is refused
// before anything is read into the editor. Which file the path led to is kept for the next save.
QByteArray readDocumentFile(const QString& path);
// The same with the bytes handed to into a piece at a time as they are read, never held whole:
// the same refusals and failures, the characters counted over the pieces before into.end() is
// asked. False when into stopped the reading: the name is then not kept either.
bool readDocumentFile(const QString& path, files::PieceSink& into);

// What a save finds on the disk under the document's name before it writes.
struct DiskLook {
    // The file was read or written here and another program has since changed it, or the name
    // now leads to another file (replaced, or a link swapped in).
    bool changed = false;
    QString leadsTo; // the path the name leads to now, every link resolved
    bool known = false;
    files::FileIdentity found; // what the save must still find there
};

DiskLook lookAtDocumentFile(const QString& path);

// The file written is the one the path leads to through any symbolic links, and, after a look,
// only the file that look found: one replaced since is left alone and the save fails. The rest
// (the replacement beside it, in place with a recovery copy, refusals) is files/Write.h.
// progress is asked while the bytes go to the disk: when it says stop, the file stays as it was,
// nothing is raised and the answer is false.
bool writeDocumentFile(const QString& path, std::string_view bytes, const DiskLook* look = nullptr,
                       const Progress& progress = {});
// The same with the bytes taken from a source a piece at a time (a DocumentStream), never held
// whole.
bool writeDocumentFile(const QString& path, files::WriteSource& bytes,
                       const DiskLook* look = nullptr, const Progress& progress = {});

// A write past the process's file-size limit then fails like any other write, with its error
// shown, instead of ending the program.
void reportFileSizeLimitAsError();

} // namespace platform
