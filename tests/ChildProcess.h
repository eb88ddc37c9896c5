#pragma once

// Runs part of a test in a forked child under limits the test process itself cannot take on:
// root reads and writes any file, so a refused permission needs a child that has given up root,
// and a file-size limit must not end the test process. The child reports what the handler left
// behind through a pipe.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace child {

// What a handler left behind: the boxes shown and the document's state.
struct Outcome {
    QStringList messages;
    QString documentFileName;
    bool modified = false;
    QString failure; // set when the child could not run as asked
};

struct Limits {
    bool unprivileged = false; // as the user 65534 when the test runs as root
    qint64 fileSizeLimit = -1;
    // Above the address space the child already uses, as an allocation that cannot be had.
    qint64 addressSpaceHeadroom = -1;
};

// The process's present address space, from /proc.
inline qint64 addressSpace() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    qint64 kib = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmSize: %lld kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib < 0 ? -1 : kib * 1024;
}

inline Outcome failed(const QString& why) {
    return Outcome{{}, {}, false, why};
}

inline Outcome inChild(const Limits& limits, const std::function<Outcome()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return failed(QStringLiteral("no pipe"));
    const pid_t pid = ::fork();
    if (pid < 0)
        return failed(QStringLiteral("no fork"));
    if (pid == 0) {
        ::close(fds[0]);
        Outcome result;
        if (limits.unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            result.failure =
                QStringLiteral("cannot drop root: ") + QString::fromLocal8Bit(std::strerror(errno));
        else if (limits.unprivileged && ::geteuid() == 0)
            result.failure = QStringLiteral("still root");
        if (result.failure.isEmpty() && limits.fileSizeLimit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                result.failure = QStringLiteral("cannot limit the file size");
        }
        if (result.failure.isEmpty() && limits.addressSpaceHeadroom >= 0) {
            const qint64 now = addressSpace();
            const rlim_t cap = rlim_t(now + limits.addressSpaceHeadroom);
            const rlimit limit{cap, cap};
            if (now < 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                result.failure = QStringLiteral("cannot limit the address space");
        }
        if (result.failure.isEmpty())
            result = body();
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << result.messages << result.documentFileName << result.modified << result.failure;
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return failed(QStringLiteral("the child ended with status %1").arg(status));
    Outcome result;
    QDataStream in(bytes);
    in >> result.messages >> result.documentFileName >> result.modified >> result.failure;
    return result;
}

} // namespace child
