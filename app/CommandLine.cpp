#include "CommandLine.h"

#include "platform/NativePath.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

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

// The command line as the program takes it, the same before and after the application object.
void describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral(
        "Редактор простого текста, подсвечивающий похожие латинские и кириллические буквы."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл, который открыть, как открывает «Открыть»."),
                                 QStringLiteral("[файл]"));
}

// A command line the program cannot take ends it with status 2, the wrong use of a command, and
// the reason on the standard error, in UTF-8 as glimt-check writes (on Windows too, where the
// narrow code page has no room for the Russian text).
[[noreturn]] void refuse(const QString& why) {
#ifdef Q_OS_WIN
    // A program with windows started without a console has no error stream: the reason comes
    // in a message box then, where Qt's parser shows its own answers too.
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE || ::GetFileType(err) == FILE_TYPE_UNKNOWN) {
        ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(why.utf16()),
                      reinterpret_cast<const wchar_t*>(QCoreApplication::applicationName().utf16()),
                      MB_OK | MB_ICONERROR);
        std::exit(2);
    }
#endif
    const QByteArray line =
        QStringLiteral("%1: %2\n").arg(QCoreApplication::applicationName(), why).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::exit(2);
}

} // namespace

QStringList withoutWindowSystemOptions(const QStringList& arguments) {
    // Qt's own options, as its application classes document them, taken by the window system
    // before the program's parser sees the command line; those in the first list take a value.
    static const QStringList withValue{
        "platform",        "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
        "display",         "geometry",           "style",         "stylesheet"};
    static const QStringList flags{"reverse", "widgetcount"};
    static const QStringList joined{
        "style=", "stylesheet=", "qmljsdebugger=", "dialogs=", "fontengine="};
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (i == 0 || !a.startsWith(u'-') || a == QStringLiteral("--")) {
            out << a;
            if (a == QStringLiteral("--") && i > 0) {
                out << arguments.mid(i + 1);
                break;
            }
            continue;
        }
        const QString name = a.mid(a.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (withValue.contains(name))
            ++i;
        else if (!flags.contains(name) &&
                 std::none_of(joined.begin(), joined.end(),
                              [&](const QString& j) { return name.startsWith(j); }))
            out << a;
    }
    return out;
}

bool answeredWithTextAlone(int argc, char** argv) {
    QCommandLineParser parser;
    describe(parser);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(withoutWindowSystemOptions(arguments)))
        return true;
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")) ||
           parser.isSet(QStringLiteral("version")) || parser.positionalArguments().size() > 1;
}

CommandLine parseCommandLine(const QStringList& arguments, int argc, char** argv) {
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(arguments))
        refuse(parser.errorText());
    // Only --help and --version are left for it: it answers them and ends the process.
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        refuse(QStringLiteral("можно открыть только один файл."));
    CommandLine line;
    // A dialog gives an absolute path too, and the error box names the file by it.
    if (!files.isEmpty())
        line.document = QDir::cleanPath(
            QDir::current().absoluteFilePath(fileArgument(files.constFirst(), argc, argv)));
    return line;
}
