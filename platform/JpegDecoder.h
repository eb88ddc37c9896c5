#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace platform {

// Outcome of decodeJpeg(). Either image is set and error is empty, or the
// other way round: a half-decoded picture is never handed out.
struct JpegResult {
    QImage image;       // Format_RGB888 for colour, Format_Grayscale8 for grey
    int components = 0; // colour components in the file: 3 or 1
    QString error;      // human-readable, in Russian, with libjpeg's own words

    bool ok() const { return error.isEmpty() && !image.isNull(); }
};

// Decodes a baseline or progressive JPEG held in memory with libjpeg, without
// going through Qt's image plugins (which may be missing or built without
// JPEG support on some systems).
//
// Only YCbCr/RGB and greyscale pictures are accepted; CMYK and others are
// refused. Damaged data of any kind, including a truncated file or a single
// corrupt-data warning from libjpeg, gives an error rather than a picture
// patched up with grey.
//
// maxPixels > 0 refuses pictures with more than that many pixels
// (width * height) straight after the header is read, before any memory is
// spent on decompression.
JpegResult decodeJpeg(QByteArrayView data, qint64 maxPixels = 0);

// Progressive files may hold many scans, each costing a pass over the whole
// picture; past this many the file is treated as hostile. Real encoders write
// about ten.
inline constexpr int kJpegMaxScans = 500;

} // namespace platform
