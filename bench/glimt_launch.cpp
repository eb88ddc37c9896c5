// Glimt's start-up as its main() does it, for the suite to time from outside: the same windows
// made the same way, the main window shown, then the program quits at the first idle moment of
// its event loop. With GLIMT_BENCH_DOCUMENT naming a file, it then opens that file as "Открыть"
// does, presses "Выделить", lets the colours be painted and prints its peak resident memory.
#include "PeakMemory.h"
#include "StartupProbe.h"
#include "Windows.h"
#include "platform/DocumentText.h"
#include "platform/TextAdapters.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <string>

namespace {

void openAndHighlight(bench::Windows& w, const QString& path) {
    platform::RichEdit& edit = w.editor();
    {
        const QByteArray bytes = platform::readDocumentFile(path);
        DocumentFileFormat = platform::loadDocument(edit, platform::bytesView(bytes));
        edit.setModified(false);
    }
    QCoreApplication::processEvents();
    w.form1.Button1Click();
    QCoreApplication::processEvents();
    std::printf("length %d\n", edit.textLength());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    bench::Windows::prepareApplication();
    bench::StartupProbe probe;
    bench::Windows w;
    w.form1.show();
    probe.shown(w.form1);
    const QString document = qEnvironmentVariable("GLIMT_BENCH_DOCUMENT");
    probe.quitAtIdle([&] {
        if (!document.isEmpty())
            openAndHighlight(w, document);
        std::printf("peak_kib %lld\n", peakResidentKiB());
    });
    return app.exec();
}
