/*
 * Plays the user of the window in a test: presses its button, answers the message boxes that come
 * up, and sets and reads back a fake converter. A modal box holds up the code that opened it in a
 * nested event loop, so the answers come from a timer that fires inside that loop. The converter's
 * settings travel as environment variables, so they must be set before the run they are for.
 */
#include "windowdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>

MessageBoxAnswerer::MessageBoxAnswerer(MainWindow &window) : window(window)
{
    connect(&timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer.start(10);
}

void MessageBoxAnswerer::answer(const QString &title, QMessageBox::StandardButton button,
                                const std::function<void()> &beforeAnswering)
{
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
    // Set before the callback and the click: either may run an event loop in which the timer fires
    // again while this box is still up, and the box would be recorded and answered twice.
    lastAnswered = box;
    boxes.append({box->windowTitle(), box->text(), box->icon(), inputsEnabled(window)});
    const auto answer = answers.constFind(box->windowTitle());
    if (answer != answers.constEnd() && answer->beforeAnswering) {
        answer->beforeAnswering();
    }
    QAbstractButton *button =
        answer != answers.constEnd() ? box->button(answer->button) : box->buttons().value(0);
    if (button != nullptr) {
        button->click();
    }
}

void pressGenerate(MainWindow &window, const std::function<void()> &duringRun)
{
    if (duringRun) {
        // Queued before the click, as click() returns only after the slots it calls; the callback
        // runs once an event loop does, even a nested one.
        QTimer::singleShot(0, &window, duringRun);
    }
    part<QPushButton>(window, "generateButton")->click();
}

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
    // Only a record that cannot be opened gives no parts: split() returns one empty part even for
    // an empty file.
    if (parts.isEmpty()) {
        return {};
    }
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
    return parts.isEmpty() ? -1 : parts.last().trimmed().toLongLong();
}
