// Running the converter: Generate, its output in the details pane, and the guard on closing.
#include "appconstants.h"
#include "converterlocator.h"
#include "detailspanefeeder.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>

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

void MainWindow::setInputsEnabled(bool enabled)
{
    form->generateButton->setEnabled(enabled);
    form->pxBox->setEnabled(enabled);
    form->gpsBox->setEnabled(enabled);
    form->kmzBox->setEnabled(enabled);
}

// Text of the window's own goes the way of the converter's output: plain text, on lines of its own.
void MainWindow::appendNotice(const QString &text)
{
    output.addNotice(text);
    paneFeeder->wake();
}

void MainWindow::generate()
{
    savePaths();
    const QStringList arguments{form->kmzLine->text(), form->gpsLine->text(), form->pxLine->text()};

    QEventLoop wait;
    connect(converterProcess.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
            &wait, &QEventLoop::quit);
    bool failedToStart = false;
    connect(converterProcess.get(), &QProcess::errorOccurred, &wait,
            [&](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    failedToStart = true;
                    wait.quit();
                }
            });

    setInputsEnabled(false);
    runAborted = false;
    output.startRun();

    const ConverterLocation location = locateConverter(
        AppConstants::converterProgram, QCoreApplication::applicationDirPath(), qgetenv("PATH"));
    if (location.program.isEmpty()) {
        appendNotice(
            tr("Could not start %1: it is not beside this program nor in any folder of "
               "PATH. Searched: %2.")
                .arg(AppConstants::converterProgram, describeSearch(location.searchedDirs)));
        failedToStart = true;
    } else {
        converterProcess->start(location.program, arguments, QIODevice::ReadWrite);
        if (converterProcess->state() != QProcess::NotRunning) {
            wait.exec();
        }
        if (failedToStart) {
            appendNotice(tr("Could not start %1: %2")
                             .arg(QDir::toNativeSeparators(location.program),
                                  converterProcess->errorString()));
        }
    }

    output.endRun();
    paneFeeder->feedNow();
    setInputsEnabled(true);
    if (runAborted) {
        return;
    }
    const bool succeeded = !failedToStart &&
                           converterProcess->exitStatus() == QProcess::NormalExit &&
                           converterProcess->exitCode() == 0;
    if (succeeded) {
        QMessageBox::information(this, QStringLiteral("Process Complete"),
                                 QStringLiteral("Successfully generated KMZ file!"),
                                 QMessageBox::Ok);
    } else {
        QMessageBox::critical(
            this, QStringLiteral("Error"),
            QStringLiteral("Failed to process script! See the details pane for more information."),
            QMessageBox::Ok);
    }
}

void MainWindow::scriptOutput()
{
    output.add(converterProcess->readAllStandardOutput());
    paneFeeder->wake();
}

void MainWindow::abortRun()
{
    runAborted = true;
    converterProcess->kill();
    converterProcess->waitForFinished(reapTimeoutMs);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (converterProcess->state() == QProcess::Running) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Abort Process"),
            QStringLiteral("The generation script is still running! Are you sure you want to "
                           "abort?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        // The run may have ended while the question was open: its result box goes with the
        // window all the same.
        runAborted = true;
    }
    // A converter that is still being started goes with the window too.
    if (converterProcess->state() != QProcess::NotRunning) {
        abortRun();
    }
    event->accept();
}
