#pragma once

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "platform/Application.h"
#include "platform/DocumentFile.h"
#include "platform/QtTranslations.h"
#include "platform/RichEdit.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace bench {

// The program's three windows, made the way its main() makes them, so that what is timed here
// is what the user gets.
struct Windows {
    Windows() {
        Form1 = &form1;
        Form2 = &form2;
        Form3 = &form3;
    }
    ~Windows() {
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // What the program's main() does before it makes its windows.
    static void prepareApplication() {
        platform::setApplicationTitle(QStringLiteral("Glimt"));
        platform::installQtTranslations();
        platform::reportFileSizeLimitAsError();
    }

    platform::RichEdit& editor() const { return form1.editor(); }

    // Checks "Eng" or "Rus" as the user would before pressing "Выделить".
    void chooseMode(bool eng) {
        const char* name = eng ? "RadioButton1" : "RadioButton2";
        form1.findChild<QAbstractButton*>(QLatin1String(name))->setChecked(true);
    }

    // The main window on the screen with its events handled, ready for the user.
    void showMain() {
        form1.show();
        QCoreApplication::processEvents();
    }

    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
};

} // namespace bench
