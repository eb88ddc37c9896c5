#pragma once

#include "Progress.h"
#include "core/TextEncoding.h"

#include <QString>

#include <optional>

namespace platform {

class RichEdit;

// The file at path read into the editor as readDocumentFile reads it (the same refusals and
// failures, raised as platform::Error, the name kept for the next save), its text made piece by
// piece as loadDocument makes it and its start shown while the rest is read: nothing, the editor
// unchanged, when progress said stop.
std::optional<glimt::DocumentFormat> openDocumentFile(RichEdit& edit, const QString& path,
                                                      const Progress& progress);

} // namespace platform
