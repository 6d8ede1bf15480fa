// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"
#include "consoleoutput.h"
#include "conversion.h"
#include "gpslog.h"
#include "pathtext.h"
#include "report.h"
#include "runheader.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <csignal>

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt looks up the runtime directory while it starts a GUI application and warns on standard
// error when XDG_RUNTIME_DIR is unset or not the user's own (cron, services, root shells). The
// converter keeps nothing there, so those warnings are noise on every such run; every other
// message goes on to Qt's own handler.
void dropRuntimeDirectoryWarnings(QtMsgType type, const QMessageLogContext &context,
                                  const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: ")) &&
        (message.contains(QLatin1String("XDG_RUNTIME_DIR")) ||
         message.contains(QLatin1String("runtime directory")))) {
        return;
    }
    qtHandler(type, context, message);
}

} // namespace

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>

namespace {

QStringList windowsArguments()
{
    QStringList arguments;
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; words != nullptr && i < count; ++i) {
        arguments.append(QString::fromWCharArray(words[i]));
    }
    LocalFree(words);
    return arguments;
}

} // namespace
#endif

int main(int argc, char *argv[])
{
    // The legend is drawn with fonts, which need a GUI application, but nothing is ever shown:
    // the converter runs the same without a display. On Windows the platform's own plugin, the
    // one linked in, draws with the system's fonts and needs no display either.
#ifdef Q_OS_WIN
    qputenv("QT_QPA_PLATFORM", "windows");
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    qtHandler = qInstallMessageHandler(dropRuntimeDirectoryWarnings);
    // Qt would take arguments such as "-reverse" for itself; every argument here is ours.
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("PendrixToKMZ.exe"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PENDRIX_VERSION));

#ifdef SIGXFSZ
    // Past a file-size limit a write should fail like on a full disk, so that the user gets a
    // message and the old KMZ stays, instead of the converter dying by signal.
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    // Paths are taken byte for byte, so that a name that is not UTF-8 still opens its file.
    useByteExactPaths();

#ifdef Q_OS_WIN
    // Windows hands programs their arguments as UTF-16; argv holds them converted to the ANSI
    // code page, where a Cyrillic or Chinese folder name would be lost.
    // (QCoreApplication::arguments() would give only the program name: Qt was handed one
    // argument above.)
    Q_UNUSED(argc)
    const QStringList arguments = windowsArguments();
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
    }
#endif

    const std::unique_ptr<QIODevice> standardOutput = openStandardOutput();
    Report report(standardOutput.get());

    const CommandLine commandLine = parseCommandLine(arguments, gpsFormatList());
    // A run's output starts with a line of its own: the window's pane keeps every run's output,
    // one after the other. Help and the version are answers, not runs.
    if (commandLine.action == CommandLine::Action::Convert ||
        commandLine.action == CommandLine::Action::Fail) {
        report.line(runHeaderLine(QGuiApplication::applicationName(),
                                  QGuiApplication::applicationVersion(),
                                  QDateTime::currentDateTime()));
    }
    switch (commandLine.action) {
    case CommandLine::Action::ShowHelp:
        for (const QString &line : commandLine.helpText.split(QLatin1Char('\n'))) {
            report.line(line);
        }
        return Converted;
    case CommandLine::Action::ShowVersion:
        report.line(QStringLiteral("PendrixToKMZ.exe %1").arg(QStringLiteral(PENDRIX_VERSION)));
        report.line(QStringLiteral("Licence: GPL-3.0-or-later, the GNU General Public License "
                                   "version 3 or later; there is NO WARRANTY."));
        report.line(QStringLiteral("It uses Qt (LGPL-3.0), zlib and minizip (Zlib licence), whose "
                                   "notices come with it."));
        return Converted;
    case CommandLine::Action::Fail:
        // The last line of a failed run is its error, with what to do.
        report.error(commandLine.error +
                     QStringLiteral(" Usage: PendrixToKMZ.exe [options] KMZ GPS_LOG PX_LOG "
                                    "(--help for the options)."));
        return WrongUsage;
    case CommandLine::Action::Convert:
        break;
    }
    return convert(commandLine.paths, commandLine.settings, report);
}
