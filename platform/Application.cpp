/*
 * Keeps the title in one function-local string, empty until it is set, and passes each new value
 * on to Qt's application name.
 */
#include "Application.h"

#include "GlimtConfig.h"

#include <QCoreApplication>

namespace platform {

namespace {
QString& title() {
    static QString value;
    return value;
}
} // namespace

void setApplicationTitle(const QString& value) {
    title() = value;
    QCoreApplication::setApplicationName(value);
}

QString applicationTitle() {
    return title();
}

QString homePage() {
    return QStringLiteral(GLIMT_HOMEPAGE);
}

} // namespace platform
