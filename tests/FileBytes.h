#pragma once

// Files as the file tests look at them: their bytes, written and read whole, and what lstat says,
// by the name's own bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace filebytes {

inline QByteArray nameOf(const QString& path) {
    return QFile::encodeName(path);
}

inline bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(nameOf(path).constData(), &st);
    return st;
}

} // namespace filebytes
