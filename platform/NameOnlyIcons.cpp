/*
 * Finds a regular file's icon and type text by a MIME lookup on its extension, and leaves what is
 * neither file nor folder to Qt's provider.
 */
#include "NameOnlyIcons.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace platform {

namespace {

QMimeType byName(const QFileInfo& info) {
    return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

} // namespace

QIcon NameOnlyIcons::icon(const QFileInfo& info) const {
    if (info.isDir())
        return icon(Folder);
    if (!info.isFile())
        return QFileIconProvider::icon(info);
    // A theme lacking this icon falls back to the generic file icon.
    return QIcon::fromTheme(byName(info).iconName(), icon(File));
}

QString NameOnlyIcons::type(const QFileInfo& info) const {
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = byName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

} // namespace platform
