#pragma once

#include <QApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>

#include <cstdlib>

// One application for the whole run, on the offscreen platform: a widget needs one, and making
// it for every input would cost more than the input itself. The font database is loaded here,
// before the first input, so that what fontconfig never frees is not taken for that input's leak.
inline void startOffscreenApplication(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(*argc, *argv);
    (void)QFontDatabase::families();
    QPlainTextEdit warmUp;
    warmUp.setPlainText(QStringLiteral("warm up"));
    warmUp.ensurePolished();
    (void)application;
}
