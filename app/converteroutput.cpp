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
    const std::reverse_iterator<const char *> last(data + size);
    const std::reverse_iterator<const char *> first(data);
    const auto lineFeed = std::find(last, first, '\n');
    return lineFeed == first ? size : int(first - lineFeed);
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
    pending.append(bytes);
    if (pending.size() - pendingStart > dropCheckSize) {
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
    return pendingStart < pending.size() || droppedLines > 0 || runEnding;
}

// Keeps the bytes after the last `lineLimit + 1` line feeds: the lines before them would be pushed
// out of the log by the ones after anyway. A line feed byte never occurs inside a UTF-8 sequence,
// so the kept bytes start on a character boundary.
void ConverterOutput::dropLinesOverLimit()
{
    const char *const start = pending.constData() + pendingStart;
    const char *const end = pending.constData() + pending.size();
    const qint64 lineFeeds = std::count(start, end, '\n');
    qint64 toDrop = lineFeeds - lines.lineLimit();
    if (toDrop > 0) {
        droppedLines += toDrop;
        const char *lineFeed = start - 1;
        for (; toDrop > 0; --toDrop) {
            lineFeed =
                static_cast<const char *>(std::memchr(lineFeed + 1, '\n', end - lineFeed - 1));
        }
        pendingStart += int(lineFeed + 1 - start);
    }
    if (pendingStart > pending.size() / 2) {
        pending.remove(0, pendingStart);
        pendingStart = 0;
    }
    dropCheckSize = std::max(minimumDropCheckSize, 2 * (pending.size() - pendingStart));
}

void ConverterOutput::decodePending(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    if (pending.size() - pendingStart > minimumDropCheckSize) {
        dropLinesOverLimit();
    }
    if (droppedLines > 0) {
        lines.skipLines(droppedLines);
        droppedLines = 0;
        decoder = makeUtf8Decoder();
    }
    while (pendingStart < pending.size() && (budgetNs < 0 || clock.nsecsElapsed() < budgetNs)) {
        const int left = pending.size() - pendingStart;
        const int size = left > decodeSliceSize
                             ? wholeLines(pending.constData() + pendingStart, decodeSliceSize)
                             : left;
        lines.append(decoder->toUnicode(pending.constData() + pendingStart, size));
        pendingStart += size;
    }
    if (pendingStart < pending.size()) {
        return;
    }
    pending.clear();
    pendingStart = 0;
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
