// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_MAINWINDOW_H
#define PENDRIX_MAINWINDOW_H

#include "busycursor.h"
#include "pathdropfilter.h"
#include "pathmemory.h"

#include <QMainWindow>
#include <QSize>
#include <memory>
#include <optional>

class ConverterRun;
class DetailsPaneFeeder;
class QCloseEvent;

namespace Ui {
class MainWindow;
}
// The widget references that uic builds from mainwindow.ui.
using MainWindowForm = Ui::MainWindow;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void detailsPressed();
    void generate();
    void runFinished(bool succeeded);

private:
    void showPaths(const RememberedPaths &paths);
    RememberedPaths shownPaths() const;
    void setInputsEnabled(bool enabled);
    void showResult(bool succeeded);

    std::unique_ptr<MainWindowForm> form;
    QSize collapsedSize{-1, -1};
    PathMemory pathMemory;
    std::unique_ptr<ConverterRun> run;
    std::unique_ptr<DetailsPaneFeeder> paneFeeder;
    // Set when the user closed the window during a run; that run then ends without a result box.
    bool runAborted = false;
    // While the question on closing is open, the end of the run waits here for its answer.
    bool closeQuestionOpen = false;
    std::optional<bool> resultAfterQuestion;
    // Lets the path fields take a file dragged from the file manager.
    PathDropFilter pathDropFilter;
    // From Generate to the run's end, whichever way it ends.
    std::optional<BusyCursor> busyCursor;
};

#endif
