// SPDX-License-Identifier: GPL-3.0-or-later

#include "converterprocess.h"

#include <QProcess>
#include <QTemporaryDir>

QString emptyConfigHome()
{
    // Made at the first call and kept until the test program ends, so all runs without a folder of
    // their own share it.
    static const QTemporaryDir dir;
    return dir.path();
}

Run runConverter(const QStringList &arguments, const QString &configHome, int fileSizeLimitKb)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       configHome.isEmpty() ? emptyConfigHome() : configHome);
    process.setProcessEnvironment(environment);
    if (fileSizeLimitKb > 0) {
        // The shell limits itself and then becomes the converter through exec, so the limit
        // carries over and the exit status and kill() concern the converter itself. Its path is
        // passed as $0 and the arguments as "$@", which keeps spaces and quotes in them intact.
        process.start(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(fileSizeLimitKb),
                        QStringLiteral(CONVERTER_EXE)} +
                arguments);
    } else {
        process.start(QStringLiteral(CONVERTER_EXE), arguments);
    }
    Run run;
    // Also false when the program could not be started, which then gives the same output text and
    // leaves exitCode at -1.
    if (!process.waitForFinished(60000 * slowdown)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("<converter did not finish>");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
#ifdef Q_OS_WIN
    // Standard output is in text mode on Windows: lines end in CR LF.
    run.output.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return run;
}
