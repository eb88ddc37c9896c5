// A large document as the user meets it, each figure from the input to the answer painted, on a
// real display (Xvfb) rather than the offscreen one: "Открыть" (the routine the command line and
// "Открыть" share, with its progress and all), "Выделить" in each mode, key presses in the
// highlighted document, select all and copy, save, Statistics, and the memory held and at its
// peak. Beside each, in the same run, a baseline that does only what cannot be avoided. Prints
// Markdown rows. With "utf8" the document is the same text in UTF-8, as the other editors read it.
//     large_document SIZE_BYTES FOLDER [utf8]
#include "Measure.h"
#include "MixedText.h"
#include "PeakMemory.h"
#include "Windows.h"
#include "core/Cp1251.h"
#include "core/LookAlikes.h"
#include "platform/DocumentStream.h"
#include "platform/DocumentText.h"
#include "platform/TextAdapters.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void writePlain(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        ::fdatasync(fd) != 0)
        std::perror("write");
    ::close(fd);
}

// Everything the event loop has to do, painting included, done now.
void settle(QWidget& window) {
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
}

void row(const char* what, double seconds, const char* baseline, double base, const char* target) {
    std::printf("| %s | %.3g s | %s | %.3g s | %.1f× | %s |\n", what, seconds, baseline, base,
                seconds / base, target);
}

// The process's resident memory now in KiB (VmRSS).
long long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s SIZE_BYTES FOLDER\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    bench::Windows::prepareApplication();
    const std::size_t size = std::strtoull(argv[1], nullptr, 10);
    const std::string folder = argv[2];
    const std::string path = folder + "/document.txt";
    const bool utf8 = argc > 3 && std::strcmp(argv[3], "utf8") == 0;
    writePlain(path, utf8 ? bench::utf8Of(bench::mixedText(size)) : bench::mixedText(size));

    bench::Windows w;
    w.showMain();
    settle(w.form1);
    resetPeakResident();
    const long long emptyPeak = peakResidentKiB();
    const long long emptyHeld = residentKiB();
    platform::RichEdit& edit = w.editor();

    // The baseline of an open: the bytes read and converted into UTF-16.
    const double readConvert = bench::timed([&] {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        if (utf8) {
            const QString text = QString::fromUtf8(bytes);
            return;
        }
        QString text(bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char c : bytes)
            *out++ = QChar(glimt::cp1251::toUnicode(static_cast<unsigned char>(c)));
    });
    // The open's own peak, from the memory held just before it.
    resetPeakResident();
    const long long beforeOpen = residentKiB();
    // The first screen: the start of the text painted while the rest is read, or, where it all
    // came at once, the whole of it painted.
    QElapsedTimer sinceOpen;
    double firstScreen = -1;
    const QMetaObject::Connection shown =
        QObject::connect(&edit, &platform::RichEdit::previewShown, &edit, [&] {
            if (firstScreen < 0)
                firstScreen = double(sinceOpen.nsecsElapsed()) / 1e9;
        });
    const double open = bench::timed([&] {
        sinceOpen.start();
        w.form1.openDocument(QString::fromStdString(path));
        settle(w.form1);
    });
    QObject::disconnect(shown);
    row("Open, to the first screen painted", firstScreen < 0 ? open : firstScreen, "read + convert",
        readConvert, "≤ 0.3 s at 100 MiB, ≤ 1 s at 1 GiB");
    row("Open, to the whole text painted", open, "read + convert", readConvert, "");
    const long long held = residentKiB();
    const long long openPeak = peakResidentKiB() - beforeOpen;
    // The program's own peak over what the user does: each operation's, from a peak reset just
    // before it, so that the copies the baselines make (and release) never count.
    long long sessionPeak = peakResidentKiB();
    const auto measured = [&](auto&& operation) {
        resetPeakResident();
        const double seconds = bench::timed(operation);
        sessionPeak = std::max(sessionPeak, peakResidentKiB());
        return seconds;
    };

    // The baseline of a pass: one look-up per byte of the text, counting the set's members.
    std::string text = edit.text();
    std::array<bool, 256> latin{};
    for (const unsigned char c : glimt::LatinLookAlikes)
        latin[c] = true;
    std::size_t members = 0;
    const double scan = bench::timed([&] {
        for (const char c : text)
            members += latin[static_cast<unsigned char>(c)];
    });
    std::string().swap(text);
    for (const bool eng : {true, false}) {
        w.chooseMode(eng);
        const double pass = measured([&] {
            w.form1.Button1Click();
            settle(w.form1);
        });
        row(eng ? "Pass, Eng, to the colours painted" : "Pass, Rus, to the colours painted", pass,
            "table scan", scan, "≤ 0.1 s at 100 MiB");
    }

    // Key presses in the middle of the highlighted document, each until it is painted; the
    // baseline is the same in an empty editor.
    edit.setFocus();
    edit.setSelStart(edit.textLength() / 2);
    edit.flush();
    settle(w.form1);
    const auto press = [&](platform::RichEdit& target) {
        return measured([&] {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(&target, &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(&target, &up);
            target.viewport()->repaint();
        });
    };
    std::vector<double> keys;
    for (int i = 0; i < 21; ++i)
        keys.push_back(press(edit));
    platform::RichEdit blank;
    blank.resize(edit.size());
    blank.show();
    blank.setFocus();
    settle(blank);
    std::vector<double> blankKeys;
    for (int i = 0; i < 21; ++i)
        blankKeys.push_back(press(blank));
    blank.hide();
    row("First key press, to painted", keys.front(), "empty document", blankKeys.front(),
        "≤ 5 ms above empty");
    const double slowest = *std::max_element(keys.begin() + 1, keys.end());
    row("Slowest of the next 20 key presses", slowest, "empty document",
        *std::max_element(blankKeys.begin() + 1, blankKeys.end()), "≤ 5 ms above empty");
    std::sort(keys.begin() + 1, keys.end());
    std::sort(blankKeys.begin() + 1, blankKeys.end());
    row("Median of the next 20 key presses", keys[11], "empty document", blankKeys[11],
        "≤ 5 ms above empty");

    // Select all and copy, against copying the text's bytes once.
    std::string copied;
    const double copyBase = bench::timed([&] { copied = edit.text(); });
    std::string().swap(copied);
    const double copy = measured([&] {
        w.form1.N22Click();
        edit.copyToClipboard();
        settle(w.form1);
    });
    row("Select all + copy", copy, "the text copied once", copyBase, "≤ 0.3 s at 100 MiB");

    // Save, against the same bytes written with plain system calls.
    const std::string saved = folder + "/saved.txt";
    copied = edit.text();
    const double saveBase = bench::timed([&] { writePlain(folder + "/plain.txt", copied); });
    std::string().swap(copied);
    const double save = measured([&] {
        platform::DocumentStream text(edit, {});
        platform::writeDocumentFile(QString::fromStdString(saved), text);
    });
    row("Save", save, "write + fdatasync", saveBase, "≤ 1.5×");

    // Save in the format the file came in, as the window saves it (UTF-8 for the UTF-8 text),
    // with its own peak from the memory held just before it; the run's peak so far is kept.
    const glimt::DocumentFormat fileFormat = DocumentFileFormat;
    const double encodeOnly =
        bench::timed([&] { copied = platform::documentBytes(edit, fileFormat); });
    const double fileSaveBase = bench::timed([&] { writePlain(folder + "/plain.txt", copied); });
    const std::size_t wholeSize = copied.size();
    std::string().swap(copied);
    const long long beforeSave = residentKiB();
    const double fileSave = measured([&] {
        platform::DocumentStream text(edit, fileFormat);
        platform::writeDocumentFile(QString::fromStdString(saved), text);
    });
    const long long savePeak = peakResidentKiB() - beforeSave;
    // The save's own encoding, a window at a time as it writes, the bytes going nowhere.
    std::uint64_t streamedBytes = 0;
    const double streamOnly = bench::timed([&] {
        platform::DocumentStream text(edit, fileFormat);
        std::string_view piece;
        while (text.next(piece) && !piece.empty())
            streamedBytes += piece.size();
    });
    if (streamedBytes != wholeSize) {
        std::fprintf(stderr, "the stream gave %llu bytes, the whole text %zu\n",
                     (unsigned long long)streamedBytes, wholeSize);
        return 1;
    }
    row("Save in the file's own format", fileSave, "its bytes written + fdatasync", fileSaveBase,
        "≤ 1.5×");
    row("The same save's encoding alone", streamOnly, "its bytes written + fdatasync", fileSaveBase,
        "");
    row("The same save's encoding alone", streamOnly, "the text encoded whole at once", encodeOnly,
        "");

    // Statistics, as the window computes them when it is shown.
    const double statsBase = bench::timed([&] { copied = edit.text(); });
    std::string().swap(copied);
    const double stats = measured([&] {
        w.form3.FormShow();
        settle(w.form3);
    });
    row("Statistics", stats, "the text copied once", statsBase, "≤ 0.3 s at 100 MiB");

    const double characters = double(edit.document().length());
    const double heldPerChar = double(held - emptyHeld) * 1024.0 / characters;
    std::printf("| Memory held after the open, above the empty program | %.2f B/char | empty "
                "program | %.1f MiB | | ≤ 2 B/char |\n",
                heldPerChar, double(emptyHeld) / 1024.0);
    std::printf("| Peak memory during the open, above what was held before it | %.2f B/char | "
                "held before | %.1f MiB | | ≤ 3 B/char |\n",
                double(openPeak) * 1024.0 / characters, double(beforeOpen) / 1024.0);
    std::printf("| Memory held with the whole text in the clipboard, above the empty program | "
                "%.2f B/char | empty program | %.1f MiB | | |\n",
                double(beforeSave - emptyHeld) * 1024.0 / characters, double(emptyHeld) / 1024.0);
    std::printf("| Peak memory during the save in the file's own format, above what was held "
                "before it | %.2f B/char | held before | %.1f MiB | | ≤ 3 B/char |\n",
                double(savePeak) * 1024.0 / characters, double(beforeSave) / 1024.0);
    const double perChar = double(sessionPeak - emptyPeak) * 1024.0 / characters;
    std::printf("| Peak memory above the empty program, the copy in the clipboard included | "
                "%.2f B/char | empty program | %.1f MiB | | ≤ 3 B/char |\n",
                perChar, double(emptyPeak) / 1024.0);
    std::fprintf(stderr, "members %zu\n", members);
    return 0;
}
