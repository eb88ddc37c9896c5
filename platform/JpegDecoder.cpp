#include "JpegDecoder.h"

#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h uses FILE without including anything itself

#include <jpeglib.h>

namespace platform {

namespace {

enum class Failure {
    None,
    LibraryError, // libjpeg gave up: bad markers, unsupported format, ...
    CorruptData,  // libjpeg would carry on with a guess; we do not
    TooManyScans,
};

// libjpeg reports trouble through callbacks and, by default, ends the process
// on errors. Every callback here jumps back to decode() instead; they run deep
// inside libjpeg's C frames, where there are no C++ objects to unwind, so the
// jump skips no destructor.
struct Context {
    jpeg_error_mgr errorManager{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    Failure failure = Failure::None;
    char message[JMSG_LENGTH_MAX] = {};
};

Context* contextOf(j_common_ptr cinfo) {
    // errorManager is the first member, so the pointer libjpeg holds is the
    // address of the whole context.
    return reinterpret_cast<Context*>(cinfo->err);
}

[[noreturn]] void failWith(j_common_ptr cinfo, Failure failure) {
    Context* ctx = contextOf(cinfo);
    ctx->failure = failure;
    if (failure != Failure::TooManyScans)
        (*cinfo->err->format_message)(cinfo, ctx->message);
    std::longjmp(ctx->jump, 1);
}

void onErrorExit(j_common_ptr cinfo) {
    failWith(cinfo, Failure::LibraryError);
}

void onEmitMessage(j_common_ptr cinfo, int level) {
    // Level -1 is a warning, and libjpeg's warnings all mean damaged or
    // suspicious data (premature end, junk before a marker, bad Huffman code)
    // after which it fills the rest with guesses. Stopping at the first one
    // also bounds the time spent on garbage. Higher levels are trace chatter.
    if (level < 0)
        failWith(cinfo, Failure::CorruptData);
}

void onOutputMessage(j_common_ptr) {
    // Messages reach the caller through JpegResult::error, never stderr.
}

void onProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor)
        return;
    const auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kJpegMaxScans)
        failWith(cinfo, Failure::TooManyScans);
}

QString libraryText(const Context& ctx) {
    return QString::fromLatin1(ctx.message);
}

// Everything libjpeg may jump out of lives here, and all state that must
// survive the jump is reached through references, so nothing is left in a
// register that longjmp could have clobbered.
void decode(jpeg_decompress_struct& cinfo, Context& ctx, QByteArrayView data, qint64 maxPixels,
            JpegResult& out) {
    if (setjmp(ctx.jump) != 0) {
        switch (ctx.failure) {
        case Failure::CorruptData:
            out.error = QStringLiteral("Повреждённые данные JPEG: %1").arg(libraryText(ctx));
            break;
        case Failure::TooManyScans:
            out.error = QStringLiteral("Файл JPEG содержит больше %1 проходов — похоже, он "
                                       "повреждён или подделан.")
                            .arg(kJpegMaxScans);
            break;
        case Failure::LibraryError:
        case Failure::None:
            out.error = QStringLiteral("Не удалось прочитать JPEG: %1").arg(libraryText(ctx));
            break;
        }
        out.image = QImage();
        out.components = 0;
        return;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.progress = &ctx.progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));

    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        out.error = QStringLiteral("Не удалось прочитать JPEG: в данных нет изображения.");
        return;
    }

    int components = 0;
    QImage::Format format = QImage::Format_Invalid;
    switch (cinfo.jpeg_color_space) {
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_RGB;
        components = 3;
        format = QImage::Format_RGB888;
        break;
    case JCS_GRAYSCALE:
        cinfo.out_color_space = JCS_GRAYSCALE;
        components = 1;
        format = QImage::Format_Grayscale8;
        break;
    default:
        // CMYK and YCCK files need the Adobe inversion quirk and a colour
        // profile to look right; showing them wrong is worse than refusing.
        out.error = QStringLiteral("Цветовая модель этого JPEG не поддерживается "
                                   "(поддерживаются только RGB и оттенки серого; "
                                   "компонентов в файле: %1).")
                        .arg(cinfo.num_components);
        return;
    }
    if (cinfo.num_components != components) {
        out.error = QStringLiteral("Не удалось прочитать JPEG: %1 компонентов при цветовой "
                                   "модели на %2.")
                        .arg(cinfo.num_components)
                        .arg(components);
        return;
    }

    const qint64 width = cinfo.image_width;
    const qint64 height = cinfo.image_height;
    if (maxPixels > 0 && width * height > maxPixels) {
        out.error = QStringLiteral("Изображение %1×%2 слишком велико: допускается не более %3 "
                                   "пикселей.")
                        .arg(width)
                        .arg(height)
                        .arg(maxPixels);
        return;
    }

    // Allocate before decompressing so that a picture we cannot hold costs
    // no decoding work.
    out.image = QImage(int(width), int(height), format);
    if (out.image.isNull()) {
        out.error =
            QStringLiteral("Недостаточно памяти для изображения %1×%2.").arg(width).arg(height);
        return;
    }

    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != components || qint64(cinfo.output_width) != width ||
        qint64(cinfo.output_height) != height) {
        out.error = QStringLiteral("Не удалось прочитать JPEG: libjpeg выдаёт не тот размер "
                                   "или число компонентов, что записаны в заголовке.");
        out.image = QImage();
        return;
    }

    uchar* const bits = out.image.bits();
    const qsizetype stride = out.image.bytesPerLine();
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = bits + qsizetype(cinfo.output_scanline) * stride;
        // With an in-memory source libjpeg never suspends, so no progress
        // means something is badly wrong; stop instead of spinning.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
            out.error = QStringLiteral("Не удалось прочитать JPEG: декодер остановился на "
                                       "строке %1 из %2.")
                            .arg(cinfo.output_scanline)
                            .arg(cinfo.output_height);
            out.image = QImage();
            return;
        }
    }

    jpeg_finish_decompress(&cinfo);
    out.components = components;
}

} // namespace

JpegResult decodeJpeg(QByteArrayView data, qint64 maxPixels) {
    JpegResult out;
    if (data.isEmpty()) {
        out.error = QStringLiteral("Нет данных: пустой файл не может быть JPEG.");
        return out;
    }
    if (quint64(data.size()) > quint64(ULONG_MAX)) {
        out.error = QStringLiteral("Файл слишком велик для декодера JPEG.");
        return out;
    }

    jpeg_decompress_struct cinfo{};
    Context ctx;
    cinfo.err = jpeg_std_error(&ctx.errorManager);
    ctx.errorManager.error_exit = onErrorExit;
    ctx.errorManager.emit_message = onEmitMessage;
    ctx.errorManager.output_message = onOutputMessage;
    ctx.progress.progress_monitor = onProgress;

    decode(cinfo, ctx, data, maxPixels, out);

    // Safe on every path out of decode(), including a jump out of
    // jpeg_create_decompress itself: libjpeg checks what it has to free.
    jpeg_destroy_decompress(&cinfo);
    return out;
}

} // namespace platform
