// The start-up baseline: a bare Qt main window, started and shown the way Glimt's is.
#include "StartupProbe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    bench::StartupProbe probe;
    QMainWindow window;
    window.resize(510, 350);
    window.show();
    probe.shown(window);
    probe.quitAtIdle();
    return app.exec();
}
