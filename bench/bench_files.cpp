// "Открыть" and "Сохранить" as the main window does them, without the dialogs: the file's bytes
// into the editor and the editor's text onto the disk. The baselines do only what cannot be
// avoided: the same bytes read or written with plain system calls, and the code page
// conversion between them and the UTF-16 text the widget holds.
#include "Measure.h"
#include "MixedText.h"
#include "Suite.h"
#include "Windows.h"
#include "core/Cp1251.h"
#include "platform/DocumentFile.h"
#include "platform/TextAdapters.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

std::string readPlain(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    check(fd >= 0, "open for reading");
    std::string bytes(std::size_t(::lseek(fd, 0, SEEK_END)), '\0');
    check(::pread(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()), "read");
    ::close(fd);
    return bytes;
}

QString decodePlain(const std::string& bytes) {
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = QChar(glimt::cp1251::toUnicode(static_cast<unsigned char>(c)));
    return text;
}

std::string encodePlain(const QString& text) {
    std::string bytes(std::size_t(text.size()), '\0');
    char* out = bytes.data();
    for (const QChar c : text) {
        const int b = glimt::cp1251::fromUnicode(c.unicode());
        *out++ = b < 0 ? '?' : char(b);
    }
    return bytes;
}

// Written to the disk as a save must: the data synchronised before the file is closed.
void writePlain(const QByteArray& name, const std::string& bytes) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    check(fd >= 0, "open for writing");
    check(::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()), "write");
    check(::fdatasync(fd) == 0, "fdatasync");
    ::close(fd);
}

void open(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.txt"));
    const QByteArray name = QFile::encodeName(path);
    writePlain(name, mixedText(std::size_t(state.range(0))));
    Windows w;
    w.showMain();
    platform::RichEdit& edit = w.editor();
    alternate(
        state,
        [&] {
            edit.setText({});
            QCoreApplication::processEvents();
            return timed([&] {
                const QByteArray bytes = platform::readDocumentFile(path);
                edit.setText(platform::bytesView(bytes));
                edit.setModified(false);
                QCoreApplication::processEvents();
            });
        },
        [&] {
            return timed([&] {
                QString text = decodePlain(readPlain(name));
                benchmark::DoNotOptimize(text);
            });
        });
}

void save(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.txt"));
    const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("plain.txt")));
    Windows w;
    w.showMain();
    platform::RichEdit& edit = w.editor();
    edit.setText(mixedText(std::size_t(state.range(0))));
    QCoreApplication::processEvents();
    // The same bytes the save writes, held as the widget holds text.
    const QString held = decodePlain(edit.text());
    alternate(
        state,
        [&] {
            return timed([&] {
                platform::writeDocumentFile(path, edit.text());
                edit.setModified(false);
            });
        },
        [&] { return timed([&] { writePlain(name, encodePlain(held)); }); });
}

// A file with a second name is written in place, after a copy of its old text is kept on the
// disk: against the ordinary save, which replaces the file, of the same text in the same run.
void saveInPlace(benchmark::State& state) {
    QTemporaryDir dir;
    QTemporaryDir recovery;
    ::setenv("XDG_STATE_HOME", QFile::encodeName(recovery.path()).constData(), 1);
    const QString linked = dir.filePath(QStringLiteral("linked.txt"));
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    Windows w;
    w.showMain();
    platform::RichEdit& edit = w.editor();
    edit.setText(mixedText(std::size_t(state.range(0))));
    QCoreApplication::processEvents();
    const std::string text = edit.text();
    writePlain(QFile::encodeName(linked), text);
    check(::link(QFile::encodeName(linked).constData(),
                 QFile::encodeName(dir.filePath(QStringLiteral("second.txt"))).constData()) == 0,
          "link");
    writePlain(QFile::encodeName(plain), text);
    alternate(
        state, [&] { return timed([&] { platform::writeDocumentFile(linked, edit.text()); }); },
        [&] { return timed([&] { platform::writeDocumentFile(plain, edit.text()); }); });
    ::unsetenv("XDG_STATE_HOME");
}

} // namespace

void registerFileBenchmarks() {
    registerSizes("open", open, 20, 10, 5);
    registerSizes("save", save, 20, 10, 5);
    registerSizes("save.inplace", saveInPlace, 20, 10, 5);
}

} // namespace bench
