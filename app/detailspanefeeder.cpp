#include "detailspanefeeder.h"

#include "converteroutput.h"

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
// Time one step may take: well inside a frame while the pane is seen, and less while it is not.
constexpr qint64 visibleBudgetNs = 10'000'000;
constexpr qint64 hiddenBudgetNs = 4'000'000;
// Lines per document edit: small enough that the budget is checked often.
constexpr int linesPerPiece = 200;
// A pane further behind than this starts over from the newest lines rather than append in order.
constexpr qint64 catchUpLimit = 2000;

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

DetailsPaneFeeder::DetailsPaneFeeder(QTextEdit *pane, ConverterOutput &output)
    : pane(pane), output(output)
{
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
    // The newest lines are painted with the pane's first frame.
    if (watched == pane && event->type() == QEvent::Show) {
        step(false);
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
    output.decodePending();
    const OutputLog &log = output.log();
    {
        const ViewAnchor anchor(pane);
        if (shownEnd < log.firstLine() || log.endOfLines() - shownEnd > catchUpLimit) {
            startOver();
        }
        const qint64 deadline = visible ? visibleBudgetNs : hiddenBudgetNs;
        appendNewLines(deadline - clock.nsecsElapsed());
        if (shownEnd == log.endOfLines()) {
            showCurrentLine();
        }
        dropLinesOverLimit();
        fillOlderLines(deadline - clock.nsecsElapsed());
    }
    const bool caughtUp = shownEnd == log.endOfLines() && shownCurrent == log.currentLine() &&
                          shownFirst <= wantedFirstLine();
    if (caughtUp && !dataJustArrived) {
        frameTimer.stop();
    } else if (!frameTimer.isActive()) {
        frameTimer.start();
    }
}

void DetailsPaneFeeder::startOver()
{
    pane->document()->clear();
    shownFirst = shownEnd = output.log().endOfLines();
    shownCurrent.clear();
}

void DetailsPaneFeeder::appendNewLines(qint64 budgetNs)
{
    const OutputLog &log = output.log();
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
        const qint64 to = std::min(log.endOfLines(), shownEnd + linesPerPiece);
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

void DetailsPaneFeeder::dropLinesOverLimit()
{
    const int excess = linesInPane() - output.log().lineLimit();
    if (excess <= 0) {
        return;
    }
    QTextCursor cursor(pane->document());
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    cursor.removeSelectedText();
    shownFirst += excess;
}

void DetailsPaneFeeder::fillOlderLines(qint64 budgetNs)
{
    const OutputLog &log = output.log();
    const qint64 wanted = wantedFirstLine();
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(pane->document());
    while (shownFirst > wanted && clock.nsecsElapsed() < budgetNs) {
        const qint64 from = std::max(wanted, shownFirst - linesPerPiece);
        QString text = joinLines(log, from, shownFirst);
        if (!paneIsEmpty()) {
            text.append(QLatin1Char('\n'));
        }
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(text);
        shownFirst = from;
    }
}
