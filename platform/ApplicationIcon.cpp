/*
 * Builds one icon from the embedded PNG files, one for each configured size.
 */
#include "ApplicationIcon.h"

#include "GlimtConfig.h"

#include <QString>

namespace platform {

QIcon applicationIcon() {
    QIcon icon;
    for (int size : {GLIMT_ICON_SIZES})
        icon.addFile(QStringLiteral(":/glimt/icons/glimt-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace platform
