#pragma once

#include <QString>

class QCoreApplication;

// What the command line asks for: `glimt [FILE]`. --help and --version are answered on the
// standard output and end the process there, as Qt's parser does; so does a command line it
// cannot take, with its complaint on the standard error.
struct CommandLine {
    // The file to open once the main window is up, as an absolute path; empty for none.
    QString document;
};

// argc and argv as the application object left them.
CommandLine parseCommandLine(const QCoreApplication& app, int argc, char** argv);

// Whether the command line asks only for text (--help, --version): it is then answered without
// the window system, so that it works where there is no display.
bool asksOnlyForText(int argc, char** argv);
