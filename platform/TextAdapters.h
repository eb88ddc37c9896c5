#pragma once

// Where Qt's strings meet the plain C++ of core/: the one way each crossing is written.

#include "core/Cp1251.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The bytes a QByteArray holds, seen without a copy; valid while the array is unchanged.
inline std::string_view bytesView(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// The UTF-16 code units a QString holds, seen without a copy; valid while the string is unchanged.
inline std::u16string_view unitsView(const QString& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                               std::size_t(text.size()));
}

// The text in code page 1251; characters the code page cannot hold become '?'.
inline std::string toCodePage(const QString& text) {
    return glimt::cp1251::encode(unitsView(text));
}

} // namespace platform
