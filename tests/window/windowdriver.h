// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TESTS_WINDOWDRIVER_H
#define PENDRIX_TESTS_WINDOWDRIVER_H

#include "mainwindow.h"

#include <QDir>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <functional>

// A message box as the test saw it when it opened.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool inputsEnabled = false; // Generate and the three path groups, at the moment it opened
    bool busyCursor = false;    // the busy cursor over the program, at the moment it opened
};

// Watches for modal message boxes and answers them: with the button chosen for its title, or
// with its first button. Records every box it answered, so a test can fail when none came.
class MessageBoxAnswerer : public QObject {
public:
    explicit MessageBoxAnswerer(MainWindow &window);

    // `beforeAnswering` runs while the box is open, just before it is answered.
    void answer(const QString &title, QMessageBox::StandardButton button,
                const std::function<void()> &beforeAnswering = {});
    const QVector<SeenBox> &seen() const { return boxes; }
    QStringList seenTitles() const;

private:
    void poll();

    MainWindow &window;
    QTimer timer;
    struct Answer {
        QMessageBox::StandardButton button;
        std::function<void()> beforeAnswering;
    };
    QMap<QString, Answer> answers;
    QVector<SeenBox> boxes;
    QPointer<QMessageBox> lastAnswered;
};

// The window's parts, found by object name as a user's tools would find them.
template <typename Widget> Widget *part(MainWindow &window, const char *objectName)
{
    return window.findChild<Widget *>(QString::fromLatin1(objectName));
}

// An empty working directory for one test; the previous one comes back at its end.
class ScratchDirectory {
public:
    ScratchDirectory() : previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~ScratchDirectory() { QDir::setCurrent(previous); }
    ScratchDirectory(const ScratchDirectory &) = delete;
    ScratchDirectory &operator=(const ScratchDirectory &) = delete;

    QString filePath(const QString &name) const { return dir.filePath(name); }

private:
    QString previous;
    QTemporaryDir dir;
};

// Presses Generate and returns once the run has ended and its result box has been answered.
// `duringRun` is called as soon as the run has started, while the converter is going.
void pressGenerate(MainWindow &window, const std::function<void()> &duringRun = {});

// Lets the window find the fake converter, which follows `script` (see fakeconverter.cpp).
void useFakeConverter(const QStringList &script);
// Makes the fake record its arguments and process id into this file.
void recordConverterCallsIn(const QString &recordPath);
// The arguments of the last recorded call and its process id.
QStringList recordedArguments(const QString &recordPath);
qint64 recordedProcessId(const QString &recordPath);

bool inputsEnabled(MainWindow &window);
// Whether the program shows the busy cursor (and only it) over its windows.
bool busyCursorShown();

#endif
