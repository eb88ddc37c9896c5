#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for: `glimt [FILE]`. --help and --version are answered on the
// standard output and end the process there, as Qt's parser does; a command line it cannot take
// (an unknown option, a second file) ends it with status 2 and the reason on the standard error.
struct CommandLine {
    // The file to open once the main window is up, as an absolute path; empty for none.
    QString document;
};

// The application object's arguments; argc and argv as it left them.
CommandLine parseCommandLine(const QStringList& arguments, int argc, char** argv);

// The arguments less the options Qt's window system takes for itself (-platform NAME, -style
// NAME, -reverse and the like), as the window system's application object leaves them.
QStringList withoutWindowSystemOptions(const QStringList& arguments);

// Whether the command line is answered with text alone (--help, --version, or why it cannot be
// taken): then without the window system, so that it works where there is no display.
bool answeredWithTextAlone(int argc, char** argv);
