// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowdriver.h"

#include "converterrun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Answers message boxes from a timer, presses Generate and waits for the run to end, and sets up
// the fake converter and reads back its record. The waiting and the answering depend on each
// other: the event loop in pressGenerate lets the poll timer fire, and the poll's click closes the
// box that the loop is waiting for. The fake converter is controlled through environment
// variables, so those helpers must be called before the run they are meant for.
MessageBoxAnswerer::MessageBoxAnswerer(MainWindow &window) : window(window)
{
    connect(&timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer.start(10);
}

void MessageBoxAnswerer::answer(const QString &title, QMessageBox::StandardButton button,
                                const std::function<void()> &beforeAnswering)
{
    // A second answer for the same title replaces the first.
    answers.insert(title, {button, beforeAnswering});
}

QStringList MessageBoxAnswerer::seenTitles() const
{
    QStringList titles;
    for (const SeenBox &box : boxes) {
        titles.append(box.title);
    }
    return titles;
}

void MessageBoxAnswerer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (box == nullptr || box == lastAnswered || !box->isVisible()) {
        return;
    }
    // Keeps a box that is still closing from being recorded twice. The QPointer clears itself when
    // the box is destroyed, so a later box at the same address still counts as new.
    lastAnswered = box;
    boxes.append(
        {box->windowTitle(), box->text(), box->icon(), inputsEnabled(window), busyCursorShown()});
    const auto answer = answers.constFind(box->windowTitle());
    if (answer != answers.constEnd() && answer->beforeAnswering) {
        answer->beforeAnswering();
    }
    // The button is null when the box lacks the chosen one or has none at all; the box then stays
    // open and is not tried again.
    QAbstractButton *button =
        answer != answers.constEnd() ? box->button(answer->button) : box->buttons().value(0);
    if (button != nullptr) {
        button->click();
    }
}

namespace {

// Far beyond any run of the tests, sanitizer builds included; CTest's own limit is longer.
constexpr int runTimeoutMs = 120000;

} // namespace

void pressGenerate(MainWindow &window, const std::function<void()> &duringRun)
{
    auto *run = window.findChild<ConverterRun *>();
    QVERIFY(run != nullptr);
    // Connected before the click, so a run that ends at once is still noticed.
    QSignalSpy ended(run, &ConverterRun::finished);
    part<QPushButton>(window, "generateButton")->click();
    if (duringRun) {
        duringRun();
    }
    // As the program's own event loop would: the result box opens from the end of the run and is
    // gone once it has been answered.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        // Both conditions are needed: the run can have ended with its box still open, and before
        // the end there is no box either.
        if (!ended.isEmpty() && QApplication::activeModalWidget() == nullptr) {
            loop.quit();
        }
    });
    check.start(10);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    deadline.start(runTimeoutMs);
    // quit() makes exec() return 0 and the deadline makes it return 1, which tells the two endings
    // apart.
    QVERIFY2(loop.exec() == 0, "the run did not end, or its result box stayed open");
}

// False means that at least one of the four is disabled, not that all are.
bool inputsEnabled(MainWindow &window)
{
    return part<QPushButton>(window, "generateButton")->isEnabled() &&
           part<QGroupBox>(window, "pxBox")->isEnabled() &&
           part<QGroupBox>(window, "gpsBox")->isEnabled() &&
           part<QGroupBox>(window, "kmzBox")->isEnabled();
}

void useFakeConverter(const QStringList &script)
{
    qputenv("PATH", FAKE_CONVERTER_DIR);
    qputenv("FAKE_CONVERTER_SCRIPT", script.join(QLatin1Char('\n')).toUtf8());
}

void recordConverterCallsIn(const QString &recordPath)
{
    qputenv("FAKE_CONVERTER_RECORD", QFile::encodeName(recordPath));
}

namespace {

// The list is empty only if the file cannot be opened; an empty file still gives one empty part.
QList<QByteArray> recordParts(const QString &recordPath)
{
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly)) {
        return {};
    }
    return record.readAll().split('\0');
}

} // namespace

QStringList recordedArguments(const QString &recordPath)
{
    QList<QByteArray> parts = recordParts(recordPath);
    if (parts.isEmpty()) {
        return {};
    }
    // A record of "a", zero, "b", zero, "42" splits into three parts; dropping the last leaves the
    // arguments a and b.
    parts.removeLast(); // the process id line
    QStringList arguments;
    for (const QByteArray &argument : parts) {
        arguments.append(QString::fromUtf8(argument));
    }
    return arguments;
}

qint64 recordedProcessId(const QString &recordPath)
{
    const QList<QByteArray> parts = recordParts(recordPath);
    // Gives -1 without a readable record and 0 when the last part is not a number.
    return parts.isEmpty() ? -1 : parts.last().trimmed().toLongLong();
}

bool busyCursorShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::BusyCursor;
}
