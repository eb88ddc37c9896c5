#pragma once

// What the document file's reading and writing share below Qt: descriptors that close
// themselves, whole writes, and the error box's text for a file that failed.

#include <QByteArray>
#include <QString>

#include <string_view>

#include <sys/types.h>

namespace platform::posix {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int fd_;
};

// 0 once every byte is written at offset, else the error number.
int writeAllAt(int fd, std::string_view bytes, off_t offset);

// The path's own folder, "/" for a name at the top.
QByteArray folderOf(const QByteArray& path);
QByteArray baseNameOf(const QByteArray& path);

// The text the error box shows: "<what> "<path>". <description>".
QString failureText(const char* what, const QString& path, const QString& description);
QString systemDescription(int err);

[[noreturn]] void fail(const char* what, const QString& path, const QString& description);
[[noreturn]] void failWith(const char* what, const QString& path, int err);

} // namespace platform::posix
