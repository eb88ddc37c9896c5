#include "JpegPicture.h"

#include "JpegDecoder.h"

#include <QFile>
#include <QPixmap>
#include <QResizeEvent>

namespace platform {

namespace {

// A picture is a few hundred kilobytes at most; a file much larger than the pixel limit allows
// is not read into memory at all.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

} // namespace

JpegPicture::JpegPicture(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void JpegPicture::setSource(const QString& path) {
    source_ = path;
    decoded_ = false;
    // A window built at start-up but shown later decodes its picture only when it is first needed.
    if (isVisible())
        fill();
}

void JpegPicture::decode() const {
    if (decoded_)
        return;
    decoded_ = true;
    picture_ = QImage();
    error_.clear();
    QFile file(source_);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = file.errorString();
    } else if (file.size() > kMaxFileSize) {
        error_ = QStringLiteral("Файл слишком велик");
    } else {
        JpegResult result = decodeJpeg(file.readAll(), kMaxPixels);
        if (result.ok())
            picture_ = std::move(result.image);
        else
            error_ = result.error;
    }
    if (!error_.isEmpty())
        qWarning("Picture %s not shown: %s", qPrintable(source_), qPrintable(error_));
}

const QImage& JpegPicture::picture() const {
    decode();
    return picture_;
}

const QString& JpegPicture::error() const {
    decode();
    return error_;
}

void JpegPicture::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    fill();
}

void JpegPicture::fill() {
    decode();
    if (picture_.isNull() || size().isEmpty()) {
        clear();
        return;
    }
    // Drawn for the screen's real pixels, so that a scaled desktop does not blur it twice.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(picture_.scaled(
        (QSizeF(size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
}

} // namespace platform
