// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include "appconstants.h"
#include "converterrun.h"
#include "detailspanefeeder.h"
#include "pathchooser.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <utility>

namespace {
// The details pane keeps the most recent lines only. A converter that floods its output would
// otherwise grow the pane without end, and laying out its text would freeze the window.
constexpr int detailsLineLimit = 20000;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), form(std::make_unique<MainWindowForm>()),
      pathMemory(AppConstants::pathFileName),
      run(std::make_unique<ConverterRun>(detailsLineLimit, this))
{
    form->setupUi(this);
    // The pane is read-only: an undo history would only keep a second copy of all output.
    form->detailsBox->setUndoRedoEnabled(false);
    paneFeeder = std::make_unique<DetailsPaneFeeder>(form->detailsBox, *run);
    for (QLineEdit *field : {form->pxLine, form->gpsLine, form->kmzLine}) {
        field->installEventFilter(&pathDropFilter);
    }
    showPaths(pathMemory.load());
    form->detailsBox->hide();
    setFixedSize(width(), sizeHint().height());
    collapsedSize = size();

    connect(form->detailsButton, &QPushButton::clicked, this, &MainWindow::detailsPressed);
    new PathChooser(form->pxButton, form->pxLine, QStringLiteral("Select PX Log File"),
                    AppConstants::logFilesFilter, PathChooser::Purpose::Open);
    new PathChooser(form->gpsButton, form->gpsLine, QStringLiteral("Select GPS Log File"),
                    AppConstants::logFilesFilter, PathChooser::Purpose::Open);
    new PathChooser(form->kmzButton, form->kmzLine, QStringLiteral("Select KMZ File"),
                    AppConstants::kmzFilesFilter, PathChooser::Purpose::Save);
    connect(form->generateButton, &QPushButton::clicked, this, &MainWindow::generate);
    connect(run.get(), &ConverterRun::finished, this, &MainWindow::runFinished);
    connect(form->exitButton, &QPushButton::clicked, this, &MainWindow::close);
}

MainWindow::~MainWindow()
{
    // A converter still running would otherwise report its end to a half-destroyed window.
    disconnect(run.get(), nullptr, this, nullptr);
}

void MainWindow::showPaths(const RememberedPaths &paths)
{
    form->pxLine->setText(paths.px);
    form->gpsLine->setText(paths.gps);
    form->kmzLine->setText(paths.kmz);
}

RememberedPaths MainWindow::shownPaths() const
{
    return {form->pxLine->text(), form->gpsLine->text(), form->kmzLine->text()};
}

void MainWindow::detailsPressed()
{
    if (form->detailsBox->isHidden()) {
        form->detailsBox->show();
        setFixedSize(width(), sizeHint().height());
    } else {
        form->detailsBox->hide();
        setFixedSize(collapsedSize);
    }
}

void MainWindow::setInputsEnabled(bool enabled)
{
    form->generateButton->setEnabled(enabled);
    form->pxBox->setEnabled(enabled);
    form->gpsBox->setEnabled(enabled);
    form->kmzBox->setEnabled(enabled);
}

// Starts the converter and returns: the window stays live during the run, and runFinished()
// follows.
void MainWindow::generate()
{
    const RememberedPaths paths = shownPaths();
    pathMemory.save(paths);
    setInputsEnabled(false);
    runAborted = false;
    busyCursor.emplace();
    run->start(paths.kmz, paths.gps, paths.px);
}

void MainWindow::runFinished(bool succeeded)
{
    busyCursor.reset();
    setInputsEnabled(true);
    if (runAborted) {
        return;
    }
    if (closeQuestionOpen) {
        resultAfterQuestion = succeeded;
        return;
    }
    showResult(succeeded);
}

void MainWindow::showResult(bool succeeded)
{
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

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (run->converterIsRunning()) {
        closeQuestionOpen = true;
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, QStringLiteral("Abort Process"),
            QStringLiteral("The generation script is still running! Are you sure you want to "
                           "abort?"),
            QMessageBox::Yes | QMessageBox::No);
        closeQuestionOpen = false;
        // The run may have ended while the question was open: its result box comes after the
        // answer, and goes with the window when the answer is Yes.
        const std::optional<bool> endedMeanwhile = std::exchange(resultAfterQuestion, std::nullopt);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            if (endedMeanwhile) {
                showResult(*endedMeanwhile);
            }
            return;
        }
    }
    // A converter that is still being started goes with the window too.
    runAborted = true;
    run->abort();
    event->accept();
}
