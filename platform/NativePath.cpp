#include "NativePath.h"

namespace platform {

namespace {

constexpr char16_t kEscape = 0xDC00;

// The length of the valid UTF-8 sequence at i and its character, or 0 when the byte there does
// not start one.
int sequenceAt(const QByteArray& s, qsizetype i, char32_t& c) {
    const auto at = [&](qsizetype k) { return uchar(s[k]); };
    const uchar b = at(i);
    c = b;
    if (b < 0x80)
        return 1;
    int n = 0;
    char32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        min = 0x80;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        min = 0x800;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        min = 0x10000;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return 0;
    return n;
}

} // namespace

QString pathFromNative(const QByteArray& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        char32_t c = 0;
        const int n = sequenceAt(name, i, c);
        if (n == 0) {
            out += QChar(char16_t(kEscape + uchar(name[i])));
            ++i;
            continue;
        }
        // Character by character: Qt's own decoding would drop a byte order mark.
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
        i += n;
    }
    return out;
}

QByteArray nativePath(const QString& path) {
    QByteArray out;
    out.reserve(path.size());
    qsizetype run = 0; // the start of the text not yet converted
    const auto flush = [&](qsizetype end) {
        if (end > run)
            out += QStringView(path).mid(run, end - run).toUtf8();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t u = path[i].unicode();
        const bool paired = i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
        if (u >= kEscape + 0x80 && u <= kEscape + 0xFF && !paired) {
            flush(i);
            out += char(u - kEscape);
            run = i + 1;
        }
    }
    flush(path.size());
    return out;
}

} // namespace platform
