// "Открыть" and "Сохранить" of a UTF-8 file against the same text in code page 1251, each as the
// main window does them (the file's bytes read, the encoding decided, the editor filled; the
// editor's text encoded and written, synchronised to the disk), without the dialogs.
#include "Measure.h"
#include "Suite.h"
#include "UnicodeText.h"
#include "Windows.h"
#include "platform/DocumentText.h"
#include "platform/TextAdapters.h"

#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <stdexcept>

namespace bench {

namespace {

void put(const QString& path, const std::string& bytes) {
    std::ofstream out(QFile::encodeName(path).constData(), std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write the document");
}

double openFile(platform::RichEdit& edit, const QString& path) {
    edit.setText({});
    QCoreApplication::processEvents();
    return timed([&] {
        const QByteArray bytes = platform::readDocumentFile(path);
        DocumentFileFormat = platform::loadDocument(edit, platform::bytesView(bytes));
        edit.setModified(false);
        QCoreApplication::processEvents();
    });
}

void openUtf8(benchmark::State& state) {
    QTemporaryDir dir;
    const SameText text = sameText(std::size_t(state.range(0)));
    const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
    const QString cp1251 = dir.filePath(QStringLiteral("cp1251.txt"));
    put(utf8, text.utf8);
    put(cp1251, text.cp1251);
    Windows w;
    w.showMain();
    alternate(
        state, [&] { return openFile(w.editor(), utf8); },
        [&] { return openFile(w.editor(), cp1251); });
}

void saveUtf8(benchmark::State& state) {
    QTemporaryDir dir;
    const SameText text = sameText(std::size_t(state.range(0)));
    Windows w;
    w.showMain();
    // Two editors, each holding its document as an open left it.
    platform::RichEdit& utf8 = w.editor();
    const glimt::DocumentFormat utf8Format = platform::loadDocument(utf8, text.utf8);
    platform::RichEdit cp1251;
    const glimt::DocumentFormat cp1251Format = platform::loadDocument(cp1251, text.cp1251);
    if (!utf8.isUnicode() || cp1251.isUnicode())
        throw std::runtime_error("the documents are not in the encodings meant");
    QCoreApplication::processEvents();
    const auto save = [&](platform::RichEdit& edit, const glimt::DocumentFormat& format,
                          const QString& path) {
        return timed([&] {
            platform::writeDocumentFile(path, platform::documentBytes(edit, format));
            edit.setModified(false);
        });
    };
    const QString utf8Path = dir.filePath(QStringLiteral("utf8.txt"));
    const QString cp1251Path = dir.filePath(QStringLiteral("cp1251.txt"));
    alternate(
        state, [&] { return save(utf8, utf8Format, utf8Path); },
        [&] { return save(cp1251, cp1251Format, cp1251Path); });
    if (platform::readDocumentFile(utf8Path).toStdString() != text.utf8)
        throw std::runtime_error("the UTF-8 save changed the file");
}

} // namespace

void registerUnicodeBenchmarks() {
    registerSizes("open.utf8", openUtf8, 10, 6, 5);
    registerSizes("save.utf8", saveUtf8, 10, 6, 5);
}

} // namespace bench
