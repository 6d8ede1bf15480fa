// SPDX-License-Identifier: GPL-3.0-or-later

#include "converterrun.h"

#include "appconstants.h"
#include "converterlocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

// SIGKILL ends a process at once; this only bounds the wait for one stuck in the kernel.
constexpr int reapTimeoutMs = 5000;

QString describeSearch(const QStringList &dirs)
{
    QStringList shown;
    for (const QString &dir : dirs) {
        shown.append(QDir::toNativeSeparators(dir));
    }
    return shown.join(QStringLiteral(", "));
}

} // namespace

ConverterRun::ConverterRun(int keptLines, QObject *parent)
    : QObject(parent), process(std::make_unique<QProcess>()), convertedOutput(keptLines)
{
    // Standard error is never shown; kept in memory, a talkative converter would grow the window
    // without bound.
    process->setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    // The converter is a console program: Windows would open a console window for it.
    process->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *arguments) { arguments->flags |= CREATE_NO_WINDOW; });
#endif
    endTimer.setSingleShot(true);
    endTimer.setInterval(0);
    connect(&endTimer, &QTimer::timeout, this, [this] { end(endSucceeded, endMessage); });
    connect(process.get(), &QProcess::readyReadStandardOutput, this, &ConverterRun::readOutput);
    connect(process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A crash is followed by the process's end, which reports it; the other errors ask for
        // nothing here.
        if (error == QProcess::FailedToStart) {
            const QString notice =
                tr("Could not start %1: %2")
                    .arg(QDir::toNativeSeparators(process->program()), process->errorString());
            addNotice(notice);
            endSoon(false, notice);
        }
    });
    connect(process.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode, QProcess::ExitStatus exitStatus) {
                readOutput();
                endSoon(exitStatus == QProcess::NormalExit && exitCode == 0, QString());
            });
}

ConverterRun::~ConverterRun()
{
    // A converter still running would otherwise report its end to a half-destroyed object.
    disconnect(process.get(), nullptr, this, nullptr);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(reapTimeoutMs);
    }
}

void ConverterRun::start(const QString &kmzPath, const QString &gpsPath, const QString &pxPath)
{
    if (active) {
        return;
    }
    active = true;
    convertedOutput.startRun();

    const ConverterLocation location = locateConverter(
        AppConstants::converterProgram, QCoreApplication::applicationDirPath(), qgetenv("PATH"));
    if (location.program.isEmpty()) {
        const QString notice =
            tr("Could not start %1: it is not beside this program nor in any folder of "
               "PATH. Searched: %2.")
                .arg(AppConstants::converterProgram, describeSearch(location.searchedDirs));
        addNotice(notice);
        endSoon(false, notice);
        return;
    }
    process->start(location.program, {kmzPath, gpsPath, pxPath}, QIODevice::ReadWrite);
}

void ConverterRun::abort()
{
    if (!active) {
        return;
    }
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(reapTimeoutMs);
    }
    end(false, QString());
}

bool ConverterRun::converterIsRunning() const
{
    return process->state() == QProcess::Running;
}

void ConverterRun::readOutput()
{
    const QByteArray bytes = process->readAllStandardOutput();
    if (!bytes.isEmpty()) {
        convertedOutput.add(bytes);
        emit outputArrived();
    }
}

// Text of the run's own goes the way of the converter's output: plain text, on lines of its own.
void ConverterRun::addNotice(const QString &text)
{
    convertedOutput.addNotice(text);
    emit outputArrived();
}

// The end is never reported from inside start() or from inside the process's own signal: a
// subscriber may open a dialog in reply, and start() returns before anything ends.
void ConverterRun::endSoon(bool succeeded, const QString &message)
{
    endSucceeded = succeeded;
    endMessage = message;
    endTimer.start();
}

void ConverterRun::end(bool succeeded, const QString &message)
{
    // An end set for later has been overtaken: by abort(), or by this very call.
    endTimer.stop();
    if (!active) {
        return;
    }
    active = false;
    convertedOutput.endRun();
    emit outputEnded();
    emit finished(succeeded, message);
}
