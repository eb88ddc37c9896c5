#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

namespace platform {

// A picture control that shows a JPEG file, usually one embedded in the program, scaled smoothly
// to fill the control. A picture that cannot be decoded leaves the control empty: the window it
// sits in still shows.
class JpegPicture : public QLabel {
    Q_OBJECT
    // The file's path; ":/..." for an embedded one.
    Q_PROPERTY(QString source READ source WRITE setSource)

public:
    // Larger pictures are refused before any memory goes to decoding them.
    static constexpr qint64 kMaxPixels = 1'000'000;

    explicit JpegPicture(QWidget* parent = nullptr);

    QString source() const { return source_; }
    void setSource(const QString& path);

    // The picture as decoded, at its own size; null when there is none.
    const QImage& picture() const;
    // Why there is no picture; empty when there is one.
    const QString& error() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fill();
    void decode() const;

    QString source_;
    mutable bool decoded_ = true;
    mutable QImage picture_;
    mutable QString error_;
};

} // namespace platform
