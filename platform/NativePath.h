#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// File names as the system keeps them, bytes, and as Qt carries them, UTF-16. Qt's own
// conversion turns every byte that is not UTF-8 (a name from an old archive, in code page 1251)
// into U+FFFD, so such a file could never be opened or saved again. Here each such byte becomes
// one of the unpaired surrogates U+DC80 to U+DCFF instead, which no valid name contains, and goes
// back to the same byte: every name makes the round trip, and a UTF-8 name is converted exactly
// as Qt converts it.
QString pathFromNative(const QByteArray& name);
QByteArray nativePath(const QString& path);

} // namespace platform
