#ifndef PENDRIX_MAINWINDOW_H
#define PENDRIX_MAINWINDOW_H

#include "converteroutput.h"
#include "pathdropfilter.h"

#include <QMainWindow>
#include <QSize>
#include <memory>

class DetailsPaneFeeder;
class QCloseEvent;
class QFile;
class QLineEdit;
class QProcess;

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
    void selectPXFile();
    void selectGPSFile();
    void selectKMZFile();
    void generate();
    void scriptOutput();

private:
    void loadPaths();
    void savePaths();
    QLineEdit *fieldForKey(const QString &key) const;
    void chooseFile(QLineEdit *field, const QString &caption, const QString &fileFilter,
                    bool forSaving);
    void setInputsEnabled(bool enabled);
    void appendNotice(const QString &text);
    void abortRun();

    std::unique_ptr<MainWindowForm> form;
    QSize collapsedSize{-1, -1};
    std::unique_ptr<QFile> pathFile;
    std::unique_ptr<QProcess> converterProcess;
    // The converter's output as lines, and what moves them into the details pane.
    ConverterOutput output;
    std::unique_ptr<DetailsPaneFeeder> paneFeeder;
    // Set when the user closed the window during a run; that run then ends without a result box.
    bool runAborted = false;
    // Lets the path fields take a file dragged from the file manager.
    PathDropFilter pathDropFilter;
};

#endif
