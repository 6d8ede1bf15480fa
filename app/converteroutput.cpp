// SPDX-License-Identifier: GPL-3.0-or-later

#include "converteroutput.h"

#include <QElapsedTimer>
#include <QTextCodec>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int utf8Mib = 106;
// Below this no line is dropped: the pane has the time to show the lines as they come.
constexpr int minimumDropSize = 1 << 20;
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

qint64 countLineFeeds(const char *data, qint64 size)
{
    return std::count(data, data + size, '\n');
}

std::unique_ptr<QTextDecoder> makeUtf8Decoder()
{
    return std::unique_ptr<QTextDecoder>(QTextCodec::codecForMib(utf8Mib)->makeDecoder());
}

} // namespace

ConverterOutput::ConverterOutput(int lineLimit) : lines(lineLimit), decoder(makeUtf8Decoder()) {}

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
    const qint64 lineFeeds = countLineFeeds(bytes.constData(), bytes.size());
    pending.push_back({bytes, lineFeeds});
    pendingSize += bytes.size();
    pendingLineFeeds += lineFeeds;
    dropLinesOverLimit();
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
    return !pending.empty() || droppedLines > 0 || runEnding;
}

// Keeps the bytes after the last `lineLimit + 1` line feeds: the lines before them would be pushed
// out of the log by the ones after anyway. A line feed byte never occurs inside a UTF-8 sequence,
// so the kept bytes start on a character boundary. Only the dropped bytes are searched.
void ConverterOutput::dropLinesOverLimit()
{
    if (pendingSize <= minimumDropSize) {
        return;
    }
    qint64 toDrop = pendingLineFeeds - lines.lineLimit();
    while (toDrop > 0) {
        Piece &piece = pending.front();
        const char *const start = piece.bytes.constData() + firstPieceStart;
        const char *const end = piece.bytes.constData() + piece.bytes.size();
        if (piece.lineFeeds < toDrop) {
            // Even the line this piece ends in goes, as it ends in a later piece.
            toDrop -= piece.lineFeeds;
            droppedLines += piece.lineFeeds;
            removeFromFirstPiece(int(end - start), piece.lineFeeds);
            continue;
        }
        const char *lineFeed = start - 1;
        for (qint64 n = 0; n < toDrop; ++n) {
            lineFeed =
                static_cast<const char *>(std::memchr(lineFeed + 1, '\n', end - lineFeed - 1));
        }
        droppedLines += toDrop;
        removeFromFirstPiece(int(lineFeed + 1 - start), toDrop);
        toDrop = 0;
    }
}

void ConverterOutput::removeFromFirstPiece(int size, qint64 lineFeeds)
{
    Piece &piece = pending.front();
    pendingSize -= size;
    pendingLineFeeds -= lineFeeds;
    piece.lineFeeds -= lineFeeds;
    firstPieceStart += size;
    if (firstPieceStart == piece.bytes.size()) {
        pending.pop_front();
        firstPieceStart = 0;
    }
}

// Each pass decodes at least one slice, so that the output moves on however little time is left.
void ConverterOutput::decodePending(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    dropLinesOverLimit();
    if (droppedLines > 0) {
        lines.skipLines(droppedLines);
        droppedLines = 0;
        decoder = makeUtf8Decoder();
    }
    while (!pending.empty()) {
        const Piece &piece = pending.front();
        const char *const start = piece.bytes.constData() + firstPieceStart;
        const int left = piece.bytes.size() - firstPieceStart;
        const int size = left > decodeSliceSize ? wholeLines(start, decodeSliceSize) : left;
        lines.append(decoder->toUnicode(start, size));
        removeFromFirstPiece(size, countLineFeeds(start, size));
        if (budgetNs >= 0 && clock.nsecsElapsed() >= budgetNs) {
            break;
        }
    }
    if (!pending.empty()) {
        return;
    }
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
