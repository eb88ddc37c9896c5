#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace platform {

// A document's file is read whole and written whole, as bytes: what the bytes mean is the
// editor's matter. Every failure raises platform::Error with the text the user is shown:
// "Cannot open file "<path>". <the system's description>" or "Cannot create file ..." likewise.

QByteArray readDocumentFile(const QString& path);

// The old file stays byte for byte as it was unless the whole new text reached the disk: the text
// goes to a temporary file beside it that then takes its name. A folder that refuses new files
// gets the text written in place, and the old text back when that write fails.
void writeDocumentFile(const QString& path, std::string_view bytes);

// A write past the process's file-size limit then fails like any other write, with its error
// shown, instead of ending the program.
void reportFileSizeLimitAsError();

} // namespace platform
