#include "CommandLine.h"

#include "platform/NativePath.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The argument as the system gave it: Qt's own conversion of a name that is not UTF-8 would
// name no file at all.
QString fileArgument(const QString& parsed, int argc, char** argv) {
#ifdef Q_OS_WIN
    // Qt has the arguments from the system in UTF-16; the narrow ones are in the ANSI code page,
    // which cannot hold most names.
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return parsed;
#else
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == parsed)
            return platform::pathFromNative(QByteArray(argv[i]));
    return parsed;
#endif
}

} // namespace

bool asksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--")
            return false;
        // The names Qt's parser gives its help and version options.
        if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all" || a == "-v" ||
            a == "--version")
            return true;
    }
    return false;
}

CommandLine parseCommandLine(const QCoreApplication& app, int argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Редактор простого текста, подсвечивающий похожие латинские и кириллические буквы."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл, который открыть, как открывает «Открыть»."),
                                 QStringLiteral("[файл]"));
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(QStringLiteral("%1: можно открыть только один файл.")
                                    .arg(QCoreApplication::applicationName())));
        std::exit(EXIT_FAILURE);
    }
    CommandLine line;
    // A dialog gives an absolute path too, and the error box names the file by it.
    if (!files.isEmpty())
        line.document = QDir::cleanPath(
            QDir::current().absoluteFilePath(fileArgument(files.constFirst(), argc, argv)));
    return line;
}
