// Feeds arbitrary bytes to platform::decodeJpeg. Run it on the seeds in
// fuzz/corpus/jpeg/, e.g.
//     ./jpeg_fuzzer -max_total_time=600 corpus-work fuzz/corpus/jpeg
// Anything the decoder does other than return a picture or an error (a crash,
// a sanitizer report, a hang, a leak) is a bug.

#include "platform/JpegDecoder.h"

#include <cstddef>
#include <cstdint>

namespace {

// Bigger pictures are refused before decoding: they add nothing to the
// coverage, only time per input, and would trip the fuzzer's timeout.
constexpr qint64 kMaxFuzzPixels = 1'000'000;

volatile unsigned g_pixelSink = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto result = platform::decodeJpeg(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), kMaxFuzzPixels);

    if (!result.ok()) {
        // A failure must come with a reason and without a half-made picture.
        if (!result.image.isNull() || result.error.isEmpty() || result.components != 0)
            __builtin_trap();
        return 0;
    }

    const QImage& image = result.image;
    const bool colour = image.format() == QImage::Format_RGB888 && result.components == 3;
    const bool grey = image.format() == QImage::Format_Grayscale8 && result.components == 1;
    if (!(colour || grey) || image.width() <= 0 || image.height() <= 0 ||
        qint64(image.width()) * image.height() > kMaxFuzzPixels)
        __builtin_trap();

    // Touch every pixel, so that bytes libjpeg left unwritten show up under
    // MemorySanitizer and a short buffer under AddressSanitizer.
    const qsizetype rowBytes = qsizetype(image.width()) * result.components;
    unsigned sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (qsizetype x = 0; x < rowBytes; ++x)
            sum += row[x];
    }
    g_pixelSink = sum;
    return 0;
}
