#include "CommandLine.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "platform/Application.h"
#include "platform/ApplicationIcon.h"
#include "platform/DocumentFile.h"
#include "platform/QtTranslations.h"

#include "GlimtConfig.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

namespace {

void nameTheApplication() {
    platform::setApplicationTitle(QStringLiteral("Glimt"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GLIMT_PRODUCT_VERSION));
}

} // namespace

int main(int argc, char* argv[]) {
    if (answeredWithTextAlone(argc, argv)) {
        // No window is made, so none of the window system is needed: the parser answers and
        // ends the process.
        QCoreApplication app(argc, argv);
        nameTheApplication();
        platform::installQtTranslations();
        parseCommandLine(withoutWindowSystemOptions(app.arguments()), argc, argv);
        return 0; // not reached: the parser ends the process with its answer
    }
    QApplication app(argc, argv);
    nameTheApplication();
    // Ties the windows to the menu entry, so the desktop shows them under its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(GLIMT_DESKTOP_ID));
    QApplication::setWindowIcon(platform::applicationIcon());
    platform::installQtTranslations();
    platform::reportFileSizeLimitAsError();
    // After the translations, so that Qt's own lines of --help speak Russian too.
    const CommandLine commandLine = parseCommandLine(app.arguments(), argc, argv);
    TForm1 form1;
    Form1 = &form1;
    TForm2 form2;
    Form2 = &form2;
    TForm3 form3;
    Form3 = &form3;
    // The end of the desktop session closes the main window like any other route: unsaved
    // changes are asked about first, and No keeps the session going.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form1,
                     [&form1](QSessionManager& manager) {
                         if (!manager.allowsInteraction())
                             return;
                         const bool mayEnd = form1.sessionMayEnd();
                         manager.release();
                         if (!mayEnd)
                             manager.cancel();
                     });
    form1.show();
    // Once the loop runs, so that the window is up and an error box comes over it.
    if (!commandLine.document.isEmpty())
        QTimer::singleShot(0, &form1,
                           [&form1, path = commandLine.document] { form1.openDocument(path); });
    return app.exec();
}
