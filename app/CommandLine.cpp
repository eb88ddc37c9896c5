#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

CommandLine parseCommandLine(const QCoreApplication& app) {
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
        line.document = QDir::cleanPath(QDir::current().absoluteFilePath(files.constFirst()));
    return line;
}
