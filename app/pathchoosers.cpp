// The "..." buttons: pick a path with a file dialog instead of typing it.
#include "appconstants.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QFileDialog>

// The field's text is where the dialog starts; a cancelled dialog leaves the field alone.
void MainWindow::chooseFile(QLineEdit *field, const QString &caption, const QString &fileFilter,
                            bool forSaving)
{
    const QString filters = fileFilter + QStringLiteral(";;") + AppConstants::allFilesFilter;
    const QString chosen =
        forSaving ? QFileDialog::getSaveFileName(this, caption, field->text(), filters)
                  : QFileDialog::getOpenFileName(this, caption, field->text(), filters);
    if (!chosen.isEmpty()) {
        field->setText(chosen);
    }
}

void MainWindow::selectPXFile()
{
    chooseFile(form->pxLine, QStringLiteral("Select PX Log File"), AppConstants::logFilesFilter,
               false);
}

void MainWindow::selectGPSFile()
{
    chooseFile(form->gpsLine, QStringLiteral("Select GPS Log File"), AppConstants::logFilesFilter,
               false);
}

void MainWindow::selectKMZFile()
{
    chooseFile(form->kmzLine, QStringLiteral("Select KMZ File"), AppConstants::kmzFilesFilter,
               true);
}
