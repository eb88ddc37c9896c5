#include "DocumentBuilder.h"

#include "core/Cp1251.h"

#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace platform {

namespace {

// A step of some tens of milliseconds: short enough for the window to follow the user.
constexpr qsizetype kStep = qsizetype(1) << 20;

// Lines are gathered until a block holds this many characters.
constexpr int kGathered = 1024;
// The longest block a line is left in; past kSoftFrom characters a blank ends it.
constexpr int kLongest = 16384;
constexpr int kSoftFrom = kLongest - 1024;

} // namespace

PreparedText prepareCodePage(std::string_view bytes) {
    PreparedText out;
    // A soft break adds one position per kSoftFrom characters at most.
    const std::size_t room = bytes.size() + bytes.size() / kSoftFrom + 1;
    out.content.resize(qsizetype(room));
    out.mirror.resize(room + 1);
    QChar* c = out.content.data();
    char* m = out.mirror.data();
    const QChar* const c0 = c;
    int block = 0; // characters in the block so far
    int line = 0;  // characters since the last line end
    // A soft break is made only before a character of the same line: never at its end.
    bool softDue = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r' || byte == '\n') {
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            const bool blockEnd = block >= kGathered;
            *c++ = blockEnd ? QChar(u'\n') : QChar(QChar::LineSeparator);
            *m++ = '\n';
            block = blockEnd ? 0 : block + 1;
            line = 0;
            softDue = false;
            continue;
        }
        if (softDue) {
            out.soft.push_back(int(c - c0));
            *c++ = u'\n';
            *m++ = '\n';
            block = line = 0;
            softDue = false;
        }
        *c++ = QChar(glimt::cp1251::toUnicode(byte));
        *m++ = char(byte);
        ++block;
        softDue = ++line >= kLongest || (line >= kSoftFrom && (byte == ' ' || byte == '\t'));
    }
    out.content.truncate(c - c0);
    *m++ = '\n';
    out.mirror.resize(std::size_t(m - out.mirror.data()));
    return out;
}

PreparedText prepareUnicode(QStringView text, bool gather) {
    PreparedText out;
    const qsizetype room = text.size() + text.size() / kSoftFrom + 1;
    out.content.resize(room);
    QChar* c = out.content.data();
    const QChar* const c0 = c;
    int block = 0;
    int line = 0;
    bool softDue = false;
    for (const QChar u : text) {
        if (u == u'\n') {
            const bool blockEnd = !gather || block >= kGathered;
            *c++ = blockEnd ? QChar(u'\n') : QChar(QChar::LineSeparator);
            block = blockEnd ? 0 : block + 1;
            line = 0;
            softDue = false;
            continue;
        }
        // Never between the two halves of a surrogate pair.
        if (softDue && !u.isLowSurrogate()) {
            out.soft.push_back(int(c - c0));
            *c++ = u'\n';
            block = line = 0;
            softDue = false;
        }
        *c++ = u;
        ++block;
        softDue = ++line >= kLongest || (line >= kSoftFrom && (u == u' ' || u == u'\t'));
    }
    out.content.truncate(c - c0);
    return out;
}

std::unique_ptr<QTextDocument> buildDocument(QStringView text, const QTextDocument& like,
                                             const Progress& progress) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(like.defaultFont());
    document->setDefaultTextOption(like.defaultTextOption());
    document->setDocumentMargin(like.documentMargin());
    document->setUseDesignMetrics(like.useDesignMetrics());
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    // Opening a file is not an edit to undo.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document.get());
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = std::min(text.size(), from + kStep);
        // A step never ends between the two halves of a surrogate pair.
        if (to < text.size() && text[to - 1].isHighSurrogate())
            ++to;
        cursor.insertText(text.sliced(from, to - from).toString());
        from = to;
        if (progress && !progress(double(from) / double(text.size())))
            return nullptr;
    }
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    return document;
}

} // namespace platform
