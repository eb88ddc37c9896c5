#pragma once

#include <QtGlobal>

namespace platform {

// Whether the memory that loading a file of this many bytes into the editor takes at its peak can
// be had now. Asked before anything is read, since a load cut short by the memory running out
// would leave the editor half replaced, and Qt's text layout does not survive it.
bool roomToLoad(qsizetype bytes);

} // namespace platform
