// SPDX-License-Identifier: GPL-3.0-or-later

#include "mainwindow.h"

#include <QApplication>
#include <QIcon>

// Shows the main window and returns the event loop's exit code. The application object is created
// before the icon and window that need it, and outlives both.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pendrix.KMZGenerator"));
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(icon);

    MainWindow window;
    window.show();
    return QApplication::exec();
}
