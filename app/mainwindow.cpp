#include "mainwindow.h"

#include "appconstants.h"
#include "detailspanefeeder.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QProcess>
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {
// The details pane keeps the most recent lines only. A converter that floods its output would
// otherwise grow the pane without end, and laying out its text would freeze the window.
constexpr int detailsLineLimit = 20000;
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), form(std::make_unique<MainWindowForm>()),
      pathFile(std::make_unique<QFile>(AppConstants::pathFileName)),
      converterProcess(std::make_unique<QProcess>()), output(detailsLineLimit)
{
    form->setupUi(this);
    // The pane is read-only: an undo history would only keep a second copy of all output.
    form->detailsBox->setUndoRedoEnabled(false);
    paneFeeder = std::make_unique<DetailsPaneFeeder>(form->detailsBox, output);
    // Standard error is never shown; kept in memory, a talkative converter would grow the window
    // without bound.
    converterProcess->setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    // The converter is a console program: Windows would open a console window for it.
    converterProcess->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments *arguments) { arguments->flags |= CREATE_NO_WINDOW; });
#endif
    for (QLineEdit *field : {form->pxLine, form->gpsLine, form->kmzLine}) {
        field->installEventFilter(&pathDropFilter);
    }
    loadPaths();
    form->detailsBox->hide();
    setFixedSize(width(), sizeHint().height());
    collapsedSize = size();

    connect(form->detailsButton, &QPushButton::clicked, this, &MainWindow::detailsPressed);
    connect(form->pxButton, &QToolButton::clicked, this, &MainWindow::selectPXFile);
    connect(form->gpsButton, &QToolButton::clicked, this, &MainWindow::selectGPSFile);
    connect(form->kmzButton, &QToolButton::clicked, this, &MainWindow::selectKMZFile);
    connect(form->generateButton, &QPushButton::clicked, this, &MainWindow::generate);
    connect(converterProcess.get(), &QProcess::readyReadStandardOutput, this,
            &MainWindow::scriptOutput);
    connect(form->exitButton, &QPushButton::clicked, this, &MainWindow::close);
}

MainWindow::~MainWindow()
{
    // A converter still running would otherwise report its end to a half-destroyed window.
    disconnect(converterProcess.get(), nullptr, this, nullptr);
    converterProcess.reset();
    paneFeeder.reset();
    form.reset();
    pathFile->close();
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
