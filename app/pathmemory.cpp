// The three paths kept in path.ini from one start of the program to the next.
#include "appconstants.h"
#include "mainwindow.h"
#include "pathlineformat.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <array>

namespace {

struct PathKey {
    const QString *key;
    QLineEdit *MainWindowForm::*field;
};

// Lines are written in this order.
const std::array<PathKey, 3> pathKeys = {{
    {&AppConstants::pxPathKey, &MainWindowForm::pxLine},
    {&AppConstants::gpsPathKey, &MainWindowForm::gpsLine},
    {&AppConstants::kmzPathKey, &MainWindowForm::kmzLine},
}};

} // namespace

QLineEdit *MainWindow::fieldForKey(const QString &key) const
{
    for (const PathKey &pathKey : pathKeys) {
        if (*pathKey.key == key) {
            return (*form).*pathKey.field;
        }
    }
    return nullptr;
}

// The file stays open for the window's lifetime; when it cannot be opened the paths are simply
// not remembered, without bothering the user.
void MainWindow::loadPaths()
{
    if (!pathFile->open(QIODevice::ReadWrite)) {
        return;
    }
    while (!pathFile->atEnd()) {
        const std::optional<PathLine> line = parsePathLine(pathFile->readLine());
        if (!line) {
            continue;
        }
        if (QLineEdit *field = fieldForKey(line->key)) {
            field->setText(line->value);
        }
    }
}

void MainWindow::savePaths()
{
    if (!pathFile->isOpen()) {
        return;
    }
    pathFile->seek(0);
    pathFile->resize(0);
    for (const PathKey &pathKey : pathKeys) {
        const QString path = ((*form).*pathKey.field)->text();
        if (!path.isEmpty()) {
            pathFile->write(encodePathLine({*pathKey.key, path}));
        }
    }
    // The converter may run for long; the paths must be on disk even if the program is killed.
    pathFile->flush();
}
