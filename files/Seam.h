#pragma once

namespace files::seam {

// The moments of a write where a test may act, as another program would meanwhile.
enum class Point {
    BeforeRename,    // the new text is on the disk beside the file, not yet under its name
    BeforeOverwrite, // the old text is kept, the file not yet touched
};

using Hook = void (*)(Point, void* context);

// One hook for the process; null takes it away.
void setHook(Hook hook, void* context);
void reach(Point point);

} // namespace files::seam
