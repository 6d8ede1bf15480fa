// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_DETAILSPANEFEEDER_H
#define PENDRIX_DETAILSPANEFEEDER_H

#include <QObject>
#include <QString>
#include <QTimer>

class ConverterOutput;
class ConverterRun;
class QTextEdit;

// Moves the converter's output into the details pane at a bounded rate: once a frame, and within
// a time budget per step so the window never waits on the pane. The newest lines go in first;
// older ones fill in above them without moving what the user is looking at. While the pane is
// hidden and output is still pouring in, the pane is left alone.
class DetailsPaneFeeder : public QObject {
    Q_OBJECT

public:
    // Follows `run` from now on; the pane shows the run's output.
    DetailsPaneFeeder(QTextEdit *pane, ConverterRun &run);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // There is new output or a notice: the pane catches up over the next steps.
    void wake();
    // One step at once, for the end of a run: short output is complete in the pane before the
    // result box opens; long output goes on filling behind it.
    void feedNow();
    void step(bool dataJustArrived);
    void startOver();
    void appendNewLines(qint64 budgetNs, bool pouring);
    void showCurrentLine();
    void fillOlderLines(qint64 budgetNs, qint64 wanted);
    void removeOldestLines(qint64 count);
    bool paneIsEmpty() const { return shownFirst == shownEnd && shownCurrent.isEmpty(); }
    int linesInPane() const;
    qint64 wantedFirstLine() const;

    QTextEdit *pane;
    ConverterOutput &output;
    QTimer frameTimer;
    bool newDataSinceStep = false;
    // The pane shows complete lines [shownFirst, shownEnd) of the log, then `shownCurrent` as its
    // last paragraph when that is not empty.
    qint64 shownFirst = 0;
    qint64 shownEnd = 0;
    QString shownCurrent;
};

#endif
