#pragma once

// Access control lists as the system keeps them in extended attributes, written here byte by
// byte so that a test needs no tool to make them and reads back exactly what it put.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>

#include <sys/xattr.h>

namespace acl {

constexpr quint32 kNobody = 65534;

struct Entry {
    quint16 tag;
    quint16 perm;
    quint32 id = 0xFFFFFFFF;
};

enum : quint16 { UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20 };

inline QByteArray list(std::initializer_list<Entry> entries) {
    QByteArray bytes;
    const auto put = [&](quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

// The folder's default as `setfacl -d -m u:nobody:r` leaves it on a 0755 folder.
inline QByteArray defaultLettingNobodyRead() {
    return list({{UserObj, 7}, {User, 4, kNobody}, {GroupObj, 5}, {Mask, 5}, {Other, 5}});
}

// A file's own list: the owner reads and writes, the user 65534 too, the group reads.
inline QByteArray ownListWithNobody() {
    return list({{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 4}, {Mask, 6}, {Other, 0}});
}

inline bool set(const QByteArray& path, const char* name, const QByteArray& value, QString& why) {
    if (::setxattr(path.constData(), name, value.constData(), std::size_t(value.size()), 0) == 0)
        return true;
    why = QStringLiteral("this file system takes no access list (%1)")
              .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// The attribute's bytes, "<none>" when the file has none.
inline QByteArray get(const QByteArray& path, const char* name) {
    char value[512];
    const ssize_t n = ::lgetxattr(path.constData(), name, value, sizeof value);
    return n < 0 ? QByteArray("<none>") : QByteArray(value, int(n));
}

} // namespace acl
