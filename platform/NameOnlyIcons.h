#pragma once

#include <QFileIconProvider>

namespace platform {

// Icons and type names for a file dialog's list, told from a file's name and kind alone. Qt's
// own provider guesses a file's type from its first bytes where the name says nothing, and a
// read of a file such as /proc/kmsg never returns: listing a folder must not open its files.
class NameOnlyIcons : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

} // namespace platform
