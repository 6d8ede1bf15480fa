// SPDX-License-Identifier: GPL-3.0-or-later

#include "detailspanefeeder.h"

#include "converteroutput.h"
#include "converterrun.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace {

constexpr int frameMs = 16;
// While output pours in, the newest lines are shown a little less often, to leave the time to
// reading the pipe.
constexpr int pouringFrameMs = 40;
// Time one step may spend decoding output, and then on the pane: inside a frame while the pane
// is seen, and less while it is not. An edit near the top of a long document costs more than
// that by itself, so a step may overrun by one edit.
constexpr qint64 decodeBudgetNs = 4'000'000;
constexpr qint64 visibleBudgetNs = 8'000'000;
constexpr qint64 hiddenBudgetNs = 4'000'000;
// Lines per document edit at the end: small enough that the budget is checked often.
constexpr int linesPerPiece = 200;
// Each character costs its share of the layout, so an edit of long lines takes fewer of them.
constexpr qint64 charactersPerPiece = 16384;
// A pane further behind than this starts over from the newest lines rather than append in order.
constexpr qint64 catchUpLimit = 400;
// While output is still pouring in, the pane shows this many of the newest lines at most.
constexpr qint64 floodTailLines = 100;
// Removing lines at the top of a full pane costs about as much for one line as for hundreds, so
// while output keeps coming, lines are removed in batches of at least this many.
constexpr qint64 trimBatch = 200;

// Keeps the view on the lines the user is reading across an edit of the document, or at the end
// when it was there.
class ViewAnchor {
public:
    explicit ViewAnchor(QTextEdit *pane)
        : pane(pane), bar(pane->verticalScrollBar()), atEnd(bar->value() == bar->maximum()),
          topLine(pane->cursorForPosition(QPoint(0, 0)))
    {
        topLine.movePosition(QTextCursor::StartOfBlock);
        offset = bar->value() - blockTop();
    }
    ~ViewAnchor() { bar->setValue(atEnd ? bar->maximum() : blockTop() + offset); }
    ViewAnchor(const ViewAnchor &) = delete;
    ViewAnchor &operator=(const ViewAnchor &) = delete;

private:
    int blockTop() const
    {
        return int(pane->document()->documentLayout()->blockBoundingRect(topLine.block()).top());
    }

    QTextEdit *pane;
    QScrollBar *bar;
    bool atEnd;
    // Follows its text through insertions and removals above it.
    QTextCursor topLine;
    int offset = 0;
};

// The end of a piece of lines in [from, to) that starts at `from`: at most `lines` lines and about
// `characters` characters, but at least one line.
qint64 pieceForwards(const OutputLog &log, qint64 from, qint64 to, qint64 lines, qint64 characters)
{
    to = std::min(to, from + lines);
    qint64 end = from;
    while (end < to && (end == from || characters > 0)) {
        characters -= log.line(end++).size();
    }
    return end;
}

// The start of a piece of lines in [from, to) that ends at `to`, by the same measure.
qint64 pieceBackwards(const OutputLog &log, qint64 from, qint64 to, qint64 lines, qint64 characters)
{
    from = std::max(from, to - lines);
    qint64 start = to;
    while (start > from && (start == to || characters > 0)) {
        characters -= log.line(--start).size();
    }
    return start;
}

QString joinLines(const OutputLog &log, qint64 from, qint64 to)
{
    QString text;
    for (qint64 serial = from; serial < to; ++serial) {
        if (serial > from) {
            text.append(QLatin1Char('\n'));
        }
        text.append(log.line(serial));
    }
    return text;
}

} // namespace

DetailsPaneFeeder::DetailsPaneFeeder(QTextEdit *pane, ConverterRun &run)
    : pane(pane), output(run.output())
{
    connect(&run, &ConverterRun::outputArrived, this, &DetailsPaneFeeder::wake);
    connect(&run, &ConverterRun::outputEnded, this, &DetailsPaneFeeder::feedNow);
    frameTimer.setInterval(frameMs);
    connect(&frameTimer, &QTimer::timeout, this, [this] {
        step(newDataSinceStep);
        newDataSinceStep = false;
    });
    pane->installEventFilter(this);
}

void DetailsPaneFeeder::wake()
{
    newDataSinceStep = true;
    if (!frameTimer.isActive()) {
        frameTimer.start();
    }
}

void DetailsPaneFeeder::feedNow()
{
    newDataSinceStep = false;
    step(false);
}

bool DetailsPaneFeeder::eventFilter(QObject *watched, QEvent *event)
{
    // The newest lines are painted with the pane's first frame: the output that arrived while
    // the pane was hidden is decoded at once, not a slice per frame.
    if (watched == pane && event->type() == QEvent::Show) {
        output.decodePending();
        step(newDataSinceStep);
        newDataSinceStep = false;
    }
    return QObject::eventFilter(watched, event);
}

void DetailsPaneFeeder::step(bool dataJustArrived)
{
    const bool visible = pane->isVisible();
    if (!visible && dataJustArrived) {
        return; // decoding now would only be undone by what is still arriving
    }
    QElapsedTimer clock;
    clock.start();
    output.decodePending(decodeBudgetNs);
    // More output is on its way: the pane shows the newest lines and leaves older ones for later.
    const bool pouring = dataJustArrived || output.hasPending();
    const OutputLog &log = output.log();
    {
        const ViewAnchor anchor(pane);
        if (shownEnd < log.firstLine() || log.endOfLines() - shownEnd > catchUpLimit) {
            startOver();
        }
        const qint64 deadline = clock.nsecsElapsed() + (visible ? visibleBudgetNs : hiddenBudgetNs);
        appendNewLines(deadline - clock.nsecsElapsed(), pouring);
        if (shownEnd == log.endOfLines()) {
            showCurrentLine();
        }
        fillOlderLines(deadline - clock.nsecsElapsed(),
                       pouring ? shownEnd - floodTailLines : wantedFirstLine());
    }
    const bool caughtUp = !output.hasPending() && shownEnd == log.endOfLines() &&
                          shownCurrent == log.currentLine() && shownFirst <= wantedFirstLine();
    if (caughtUp && !dataJustArrived) {
        frameTimer.stop();
        return;
    }
    frameTimer.setInterval(pouring ? pouringFrameMs : frameMs);
    if (!frameTimer.isActive()) {
        frameTimer.start();
    }
}

void DetailsPaneFeeder::startOver()
{
    pane->document()->clear();
    shownFirst = shownEnd = output.log().endOfLines();
    shownCurrent.clear();
}

void DetailsPaneFeeder::appendNewLines(qint64 budgetNs, bool pouring)
{
    const OutputLog &log = output.log();
    const qint64 linesAfter = shownEnd - shownFirst + (log.endOfLines() - shownEnd) +
                              (log.currentLine().isEmpty() ? 0 : 1);
    const qint64 excess = linesAfter - log.lineLimit();
    if (excess > 0) {
        if (pouring && excess < trimBatch) {
            return;
        }
        removeOldestLines(std::min(excess, shownEnd - shownFirst));
    }
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(pane->document());
    while (shownEnd < log.endOfLines() && clock.nsecsElapsed() < budgetNs) {
        cursor.movePosition(QTextCursor::End);
        if (!shownCurrent.isEmpty()) {
            // The line shown as it stood has ended: it is completed in place.
            cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            shownCurrent.clear();
        } else if (!paneIsEmpty()) {
            cursor.insertText(QStringLiteral("\n"));
        }
        const qint64 to =
            pieceForwards(log, shownEnd, log.endOfLines(), linesPerPiece, charactersPerPiece);
        cursor.insertText(joinLines(log, shownEnd, to));
        shownEnd = to;
    }
}

void DetailsPaneFeeder::showCurrentLine()
{
    const QString &current = output.log().currentLine();
    if (current == shownCurrent) {
        return;
    }
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::End);
    if (!shownCurrent.isEmpty()) {
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        if (current.isEmpty() && shownFirst < shownEnd) {
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
    } else if (!paneIsEmpty()) {
        cursor.insertText(QStringLiteral("\n"));
    }
    cursor.insertText(current);
    shownCurrent = current;
}

qint64 DetailsPaneFeeder::wantedFirstLine() const
{
    const OutputLog &log = output.log();
    const qint64 room = log.lineLimit() - (log.currentLine().isEmpty() ? 0 : 1);
    return std::max(log.firstLine(), log.endOfLines() - room);
}

int DetailsPaneFeeder::linesInPane() const
{
    return int(shownEnd - shownFirst) + (shownCurrent.isEmpty() ? 0 : 1);
}

void DetailsPaneFeeder::removeOldestLines(qint64 count)
{
    if (count <= 0) {
        return;
    }
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, int(count));
    cursor.removeSelectedText();
    shownFirst += count;
}

// Each edit at the top costs a pass over the whole document, so the pieces grow with it.
void DetailsPaneFeeder::fillOlderLines(qint64 budgetNs, qint64 wanted)
{
    const OutputLog &log = output.log();
    wanted = std::max(wanted, wantedFirstLine());
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(pane->document());
    // An empty pane gets its newest lines whatever the budget.
    while (shownFirst > wanted && (paneIsEmpty() || clock.nsecsElapsed() < budgetNs)) {
        const qint64 lines = std::clamp<qint64>(linesInPane() / 40, linesPerPiece, 500);
        const qint64 characters = std::clamp<qint64>(pane->document()->characterCount() / 40,
                                                     charactersPerPiece, 4 * charactersPerPiece);
        const qint64 from = pieceBackwards(log, wanted, shownFirst, lines, characters);
        QString text = joinLines(log, from, shownFirst);
        if (!paneIsEmpty()) {
            text.append(QLatin1Char('\n'));
        }
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(text);
        shownFirst = from;
    }
}
