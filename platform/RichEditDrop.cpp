// What the rich edit does with a drop: text goes in at the drop point as Qt has it, files from
// the desktop are handed to the window to open, never typed in as their addresses.
#include "RichEdit.h"

#include "NativePath.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace platform {

namespace {

// The file an address names, from the bytes it encodes: Qt's own conversion would turn a name
// that is not UTF-8 into one that names no file.
QString localPath(const QUrl& url) {
#ifdef Q_OS_WIN
    // Names are UTF-16 on Windows: Qt's conversion is exact, and a drive letter needs it.
    return url.toLocalFile();
#else
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return pathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

// The local files a drag carries; empty when it carries none. A drag that names files also
// offers their addresses as text, which is not what the user means to drop.
QStringList localFiles(const QMimeData* data) {
    QStringList paths;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                paths << localPath(url);
    return paths;
}

} // namespace

void RichEdit::dragEnterEvent(QDragEnterEvent* e) {
    if (localFiles(e->mimeData()).isEmpty()) {
        EditorView::dragEnterEvent(e);
        return;
    }
    e->acceptProposedAction();
}

void RichEdit::dragMoveEvent(QDragMoveEvent* e) {
    if (localFiles(e->mimeData()).isEmpty()) {
        EditorView::dragMoveEvent(e);
        return;
    }
    // No drop caret: the file replaces the document rather than entering it at a place.
    e->acceptProposedAction();
}

void RichEdit::dropEvent(QDropEvent* e) {
    const QStringList paths = localFiles(e->mimeData());
    if (paths.isEmpty()) {
        EditorView::dropEvent(e);
        return;
    }
    e->acceptProposedAction();
    emit filesDropped(paths);
}

} // namespace platform
