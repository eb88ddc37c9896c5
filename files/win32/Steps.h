#pragma once

// The steps of a write on Windows, for writeFile and for the file layer's seam (System.cpp).

#include "Win32Files.h"

#include "files/WriteSource.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace files::win32 {

enum class Outcome { Done, Impossible, Failed };

namespace detail {

// The text in a temporary file beside target, on the disk, then put in its place: ReplaceFileW
// (its attributes given again where they could not be merged) or, for a file not there yet,
// MoveFileExW with write-through. Impossible, with nothing changed, where the folder refuses the
// temporary file or the replacement; Failed, nothing changed, when seen no longer holds.
// The text is taken from its first byte on each call; a source that fails or gives other than
// its size is a failed write.
Outcome replaceBeside(const std::wstring& target, const Stamp& seen, files::WriteSource& bytes,
                      DWORD attributes, Failure& failure);

// The file written over in place under no sharing, after a copy of its old text is kept in the
// recovery folder; the old text put back when the write fails.
bool writeOver(const std::wstring& target, const Stamp& seen, files::WriteSource& bytes,
               Failure& failure);

} // namespace detail

} // namespace files::win32
