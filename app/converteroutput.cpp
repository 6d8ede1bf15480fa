#include "converteroutput.h"

#include <QElapsedTimer>
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int utf8Mib = 106;
// Below this the stored bytes are never searched for lines to drop.
constexpr int minimumDropCheckSize = 1 << 20;
// Bytes decoded at a time: small enough to check the time budget often.
constexpr int decodeSliceSize = 1 << 14;

// The slice of `size` bytes at `data` shortened to its last line feed, if it has one, so that a
// line complete in the bytes never shows as cut off between two slices.
int wholeLines(const char *data, int size)
{
    const std::reverse_iterator<const char *> backwardsBegin(data + size);
    const std::reverse_iterator<const char *> backwardsEnd(data);
    const auto lineFeed = std::find(backwardsBegin, backwardsEnd, '\n');
    return lineFeed == backwardsEnd ? size : int(backwardsEnd - lineFeed);
}

std::unique_ptr<QTextDecoder> makeUtf8Decoder()
{
    return std::unique_ptr<QTextDecoder>(QTextCodec::codecForMib(utf8Mib)->makeDecoder());
}

} // namespace

ConverterOutput::ConverterOutput(int lineLimit)
    : lines(lineLimit), decoder(makeUtf8Decoder()), dropCheckSize(minimumDropCheckSize)
{}

ConverterOutput::~ConverterOutput() = default;

void ConverterOutput::startRun()
{
    decodePending();
    decoder = makeUtf8Decoder();
}

void ConverterOutput::add(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    pending.append(bytes);
    pendingSize += bytes.size();
    if (pendingSize > dropCheckSize) {
        dropLinesOverLimit();
    }
}

void ConverterOutput::endRun()
{
    runEnding = true;
    dropLinesOverLimit();
    if (!hasPending()) {
        finishRun();
    }
}

bool ConverterOutput::hasPending() const
{
    return !pending.isEmpty() || droppedLines > 0 || runEnding;
}

// Keeps the bytes after the last `lineLimit + 1` line feeds: the lines before them would be pushed
// out of the log by the ones after anyway. A line feed byte never occurs inside a UTF-8 sequence,
// so the kept bytes start on a character boundary.
void ConverterOutput::dropLinesOverLimit()
{
    qint64 lineFeeds = 0;
    for (int i = 0; i < pending.size(); ++i) {
        const char *data = pending[i].constData();
        lineFeeds +=
            std::count(data + (i == 0 ? firstPieceStart : 0), data + pending[i].size(), '\n');
    }
    qint64 toDrop = lineFeeds - lines.lineLimit();
    while (toDrop > 0) {
        const QByteArray &piece = pending.first();
        const char *const start = piece.constData() + firstPieceStart;
        const char *const end = piece.constData() + piece.size();
        const qint64 inPiece = std::count(start, end, '\n');
        if (inPiece < toDrop) {
            // Even the line this piece ends in goes, as it ends in a later piece.
            toDrop -= inPiece;
            droppedLines += inPiece;
            pendingSize -= end - start;
            pending.removeFirst();
            firstPieceStart = 0;
            continue;
        }
        const char *lineFeed = start - 1;
        for (qint64 n = 0; n < toDrop; ++n) {
            lineFeed =
                static_cast<const char *>(std::memchr(lineFeed + 1, '\n', end - lineFeed - 1));
        }
        droppedLines += toDrop;
        pendingSize -= lineFeed + 1 - start;
        firstPieceStart += int(lineFeed + 1 - start);
        toDrop = 0;
    }
    dropCheckSize = std::max<qint64>(minimumDropCheckSize, 2 * pendingSize);
}

void ConverterOutput::decodePending(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    if (pendingSize > minimumDropCheckSize) {
        dropLinesOverLimit();
    }
    if (droppedLines > 0) {
        lines.skipLines(droppedLines);
        droppedLines = 0;
        decoder = makeUtf8Decoder();
    }
    while (!pending.isEmpty() && (budgetNs < 0 || clock.nsecsElapsed() < budgetNs)) {
        const QByteArray &piece = pending.first();
        const char *const start = piece.constData() + firstPieceStart;
        const int left = piece.size() - firstPieceStart;
        const int size = left > decodeSliceSize ? wholeLines(start, decodeSliceSize) : left;
        lines.append(decoder->toUnicode(start, size));
        pendingSize -= size;
        firstPieceStart += size;
        if (firstPieceStart == piece.size()) {
            pending.removeFirst();
            firstPieceStart = 0;
        }
    }
    if (!pending.isEmpty()) {
        return;
    }
    dropCheckSize = minimumDropCheckSize;
    if (runEnding) {
        finishRun();
    }
}

void ConverterOutput::finishRun()
{
    runEnding = false;
    if (decoder->needsMoreData()) {
        lines.append(QString(QChar::ReplacementCharacter));
        decoder = makeUtf8Decoder();
    }
    lines.endLine();
}

void ConverterOutput::addNotice(const QString &text)
{
    decodePending();
    lines.endLine();
    lines.append(text);
    lines.endLine();
}
