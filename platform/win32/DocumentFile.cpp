// The document file on Windows: the same promises as on other systems (DocumentFile.h), kept by
// the Win32 file layer; the stamp of a file is its volume, its index on it, its size and its last
// write time.
#include "platform/DocumentFile.h"

#include "platform/DocumentLoadRoom.h"
#include "platform/ErrorGuard.h"

#include "files/win32/Win32Files.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace platform {

namespace {

namespace win32 = files::win32;

const char* const kOpen = "Cannot open file";
const char* const kCreate = "Cannot create file";

std::string nameOf(const QString& path) {
    return QFileInfo(path).absoluteFilePath().toStdString();
}

[[noreturn]] void fail(const char* what, const QString& path, const win32::Failure& failure) {
    throw Error(QLatin1String(what) + QStringLiteral(" \"") +
                QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) +
                QStringLiteral("\". ") + QString::fromStdString(win32::describe(failure)));
}

// The characters the editor makes of bytes: a lone CR or LF becomes a CR LF pair.
qsizetype charactersOf(const QByteArray& bytes) {
    qsizetype n = bytes.size();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n')
            n += i == 0 || bytes[i - 1] != '\r' ? 1 : 0;
        else if (c == '\r')
            n += i + 1 == bytes.size() || bytes[i + 1] != '\n' ? 1 : 0;
    }
    return n;
}

// The files read or written here, by where their names led (letter case aside, as the file
// system has it), with their stamps then.
std::map<QString, win32::Stamp>& seenFiles() {
    static std::map<QString, win32::Stamp> files;
    return files;
}

QString keyOf(const std::string& finalPath) {
    return QString::fromStdString(finalPath).toCaseFolded();
}

void remember(const win32::Stamp& stamp) {
    if (stamp.exists)
        seenFiles()[keyOf(stamp.path)] = stamp;
}

} // namespace

QByteArray readDocumentFile(const QString& path) {
    QByteArray bytes;
    win32::ReadLimits limits;
    limits.maxBytes = std::uint64_t(kMaxDocumentCharacters);
    limits.room = [](std::uint64_t size) { return roomToLoad(qsizetype(size)); };
    const win32::Grow grow = [&bytes](std::size_t size) {
        bytes.resize(qsizetype(size));
        return bytes.data();
    };
    win32::Stamp seen;
    win32::Failure failure;
    if (!win32::readFile(nameOf(path), limits, grow, seen, failure))
        fail(kOpen, path, failure);
    if (charactersOf(bytes) > kMaxDocumentCharacters)
        fail(kOpen, path, win32::Failure{win32::Failure::Kind::TooLarge, 0, {}});
    remember(seen);
    return bytes;
}

void writeDocumentFile(const QString& path, std::string_view bytes) {
    win32::Stamp written;
    win32::Failure failure;
    if (!win32::writeFile(nameOf(path), bytes, win32::WriteOptions{}, written, failure))
        fail(kCreate, path, failure);
    remember(written);
}

bool documentFileChangedOnDisk(const QString& path) {
    const std::string name = nameOf(path);
    const auto it = seenFiles().find(keyOf(win32::finalPath(name)));
    if (it == seenFiles().end())
        return false;
    const win32::Stamp now = win32::stampOf(name);
    return now.exists && !win32::sameStamp(now, it->second);
}

void reportFileSizeLimitAsError() {
    // Windows has no file-size limit that ends a process: a write past what the disk takes fails
    // like any other, with its error shown.
}

} // namespace platform
