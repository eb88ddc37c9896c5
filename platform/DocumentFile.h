#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace platform {

// A document's file is read whole and written whole, as bytes: what the bytes mean is the
// editor's matter. Every failure raises platform::Error with the text the user is shown:
// "Cannot open file "<path>". <the system's description>" or "Cannot create file ..." likewise.

// The most characters the editor holds.
constexpr qsizetype kMaxDocumentCharacters = 2147483632;

// Only a regular file is read (a device or a pipe would never end, or never start); one that the
// editor could not hold, by its length or by the memory its loading would take, is refused
// before anything is read into the editor.
QByteArray readDocumentFile(const QString& path);

// The file written is the one the path leads to through any symbolic links. It stays byte for
// byte as it was unless the whole new text reached the disk: the text goes to a temporary file
// beside it that then takes its name, with the old file's owner, group, mode, access lists and
// extended attributes. Where that replacement cannot be made, or would not be the same file (a
// folder that refuses new files, a sticky folder, a file with other names, an owner the user may
// not give), the file is written in place, after a copy of its old text is kept (RecoveryCopy.h)
// and with the old text put back if the write fails. Anything but a regular file is refused.
void writeDocumentFile(const QString& path, std::string_view bytes);

// Whether the file at path was read or written here and has been replaced, or changed its size
// or modification time, since.
bool documentFileChangedOnDisk(const QString& path);

// A write past the process's file-size limit then fails like any other write, with its error
// shown, instead of ending the program.
void reportFileSizeLimitAsError();

} // namespace platform
