#include "DocumentFile.h"

#include "DocumentLoadRoom.h"
#include "ErrorGuard.h"
#include "NativePath.h"

#include "files/Read.h"
#include "files/Stamp.h"
#include "files/Write.h"

#include <QFileInfo>

#include <cstring>
#include <map>

namespace platform {

namespace {

const char* const kOpen = "Cannot open file";
const char* const kCreate = "Cannot create file";

QByteArray nativeName(const QString& path) {
    return nativePath(QFileInfo(path).absoluteFilePath());
}

[[noreturn]] void fail(const char* what, const QString& path, const QString& description) {
    throw Error(QLatin1String(what) + QStringLiteral(" \"") + QFileInfo(path).absoluteFilePath() +
                QStringLiteral("\". ") + description);
}

[[noreturn]] void fail(const char* what, const QString& path, const files::Failure& failure) {
    fail(what, path, QString::fromLocal8Bit(files::describe(failure)));
}

// Which file each name led to when it was last read or written here.
std::map<QByteArray, files::FileIdentity>& seen() {
    static std::map<QByteArray, files::FileIdentity> files;
    return files;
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

// Read straight into the array the caller gets: no buffer in between.
class ArraySink final : public files::ByteSink {
public:
    explicit ArraySink(QByteArray& bytes) : bytes_(bytes) {}
    char* resize(std::size_t size) override {
        bytes_.resize(qsizetype(size));
        return bytes_.data();
    }

private:
    QByteArray& bytes_;
};

// Counts, as the pieces pass, the characters the editor makes of them, and refuses a file past
// the limit before the sink is told the reading is over.
class CountingSink final : public files::PieceSink {
public:
    explicit CountingSink(files::PieceSink& into) : into_(into) {}
    void begin(std::uint64_t statedSize) override {
        bytes_ = breaks_ = pairs_ = 0;
        afterCr_ = false;
        into_.begin(statedSize);
    }
    Next take(std::string_view piece) override {
        count(piece);
        return into_.take(piece);
    }
    Next end() override {
        // Every lone CR and lone LF becomes two characters in the editor.
        if (qint64(bytes_ + breaks_ - 2 * pairs_) > qint64(kMaxDocumentCharacters)) {
            tooLarge_ = true;
            return Next::More;
        }
        return into_.end();
    }
    bool tooLarge() const { return tooLarge_; }

private:
    void count(std::string_view piece) {
        bytes_ += piece.size();
        if (piece.empty())
            return;
        if (afterCr_ && piece.front() == '\n')
            ++pairs_;
        const char* const data = piece.data();
        const char* const end = data + piece.size();
        for (const char* p = data;
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))); ++p)
            ++breaks_;
        for (const char* p = data;
             (p = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)))); ++p) {
            ++breaks_;
            if (p + 1 < end && p[1] == '\n')
                ++pairs_;
        }
        afterCr_ = piece.back() == '\r';
    }

    files::PieceSink& into_;
    std::uint64_t bytes_ = 0;
    std::uint64_t breaks_ = 0; // CRs and LFs
    std::uint64_t pairs_ = 0;  // CR LFs
    bool afterCr_ = false;
    bool tooLarge_ = false;
};

files::ReadLimits documentLimits() {
    files::ReadLimits limits;
    limits.maxBytes = std::uint64_t(kMaxDocumentCharacters);
    limits.room = [](std::uint64_t size) { return roomToLoad(qsizetype(size)); };
    return limits;
}

} // namespace

bool readDocumentFile(const QString& path, files::PieceSink& into) {
    const QByteArray name = nativeName(path);
    CountingSink counting(into);
    files::FileIdentity identity;
    files::Failure failure;
    bool stopped = false;
    if (!files::readFileInPieces(name.toStdString(), documentLimits(), counting, identity, failure,
                                 &stopped))
        fail(kOpen, path, failure);
    if (counting.tooLarge())
        fail(kOpen, path, files::Failure{files::Failure::Kind::TooLarge, 0, {}});
    if (stopped)
        return false;
    seen()[name] = identity;
    return true;
}

QByteArray readDocumentFile(const QString& path) {
    const QByteArray name = nativeName(path);
    const files::ReadLimits limits = documentLimits();
    QByteArray bytes;
    ArraySink sink(bytes);
    files::FileIdentity identity;
    files::Failure failure;
    if (!files::readFile(name.toStdString(), limits, sink, identity, failure))
        fail(kOpen, path, failure);
    // Every lone line break becomes two characters in the editor.
    if (charactersOf(bytes) > kMaxDocumentCharacters)
        fail(kOpen, path, files::Failure{files::Failure::Kind::TooLarge, 0, {}});
    seen()[name] = identity;
    return bytes;
}

DiskLook lookAtDocumentFile(const QString& path) {
    DiskLook look;
    const QByteArray name = nativeName(path);
    const auto it = seen().find(name);
    if (it == seen().end())
        return look;
    files::FileIdentity now;
    switch (files::compareWithDisk(name.toStdString(), it->second, now)) {
    case files::DiskState::Same:
    case files::DiskState::Gone:
        break;
    case files::DiskState::Changed:
    case files::DiskState::Replaced:
        look.changed = true;
        break;
    case files::DiskState::Unreachable:
        // The save itself will say why it cannot follow the name.
        return look;
    }
    look.known = true;
    look.found = now;
    look.leadsTo = pathFromNative(QByteArray::fromStdString(now.path));
    return look;
}

bool writeDocumentFile(const QString& path, std::string_view bytes, const DiskLook* look,
                       const Progress& progress) {
    files::StringSource text(bytes);
    return writeDocumentFile(path, text, look, progress);
}

bool writeDocumentFile(const QString& path, files::WriteSource& bytes, const DiskLook* look,
                       const Progress& progress) {
    const QByteArray name = nativeName(path);
    files::WriteOptions options;
    if (look && look->known)
        options.expected = &look->found;
    options.progress = progress;
    files::FileIdentity written;
    files::Failure failure;
    const bool done = files::writeFile(name.toStdString(), bytes, options, written, failure);
    // A file that holds its old text again after a failed write is as it was seen.
    if (written.exists)
        seen()[name] = written;
    if (!done && failure.kind == files::Failure::Kind::Stopped)
        return false;
    if (!done)
        fail(kCreate, path, failure);
    return true;
}

void reportFileSizeLimitAsError() {
    files::reportFileSizeLimitAsError();
}

} // namespace platform
