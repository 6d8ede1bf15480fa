// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CONVERTERRUN_H
#define PENDRIX_CONVERTERRUN_H

#include "converteroutput.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QProcess;

// One run of the converter at a time: finds and starts it, keeps what it writes on standard
// output, and reports its end. Nothing waits for the converter: start() returns at once and the
// end comes as finished(), from the event loop, also when the converter could not be started.
class ConverterRun : public QObject {
    Q_OBJECT

public:
    // `keptLines`: the output keeps the most recent lines only, so a flood cannot grow it.
    explicit ConverterRun(int keptLines, QObject *parent = nullptr);
    ~ConverterRun() override;

    ConverterRun(const ConverterRun &) = delete;
    ConverterRun &operator=(const ConverterRun &) = delete;

    // Does nothing while a run is going.
    void start(const QString &kmzPath, const QString &gpsPath, const QString &pxPath);
    // Ends the run at once: the converter is killed and finished() is emitted before this
    // returns, with failure.
    void abort();

    // From start() until finished() has been emitted.
    bool isActive() const { return active; }
    // The converter process exists and has started; it may have exited with its end not yet
    // reported.
    bool converterIsRunning() const;

    // The output of every run so far, each run's after the one before.
    ConverterOutput &output() { return convertedOutput; }

signals:
    void outputArrived();
    // The run's last output is in. Emitted just before finished(), so that whoever shows the
    // output is complete before anyone reacts to the end.
    void outputEnded();
    // `succeeded`: the converter ran and exited with code 0. `message`, when the converter could
    // not be started, says why; it is also the last line of the output.
    void finished(bool succeeded, const QString &message);

private:
    void readOutput();
    void addNotice(const QString &text);
    // Ends the run from the event loop, unless it has ended another way by then.
    void endSoon(bool succeeded, const QString &message);
    void end(bool succeeded, const QString &message);

    std::unique_ptr<QProcess> process;
    ConverterOutput convertedOutput;
    bool active = false;
    // The end that endSoon() has set for the next pass of the event loop.
    QTimer endTimer;
    bool endSucceeded = false;
    QString endMessage;
};

#endif
