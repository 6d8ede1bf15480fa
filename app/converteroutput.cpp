#include "converteroutput.h"

#include <QTextCodec>
#include <algorithm>
#include <cstring>

namespace {

constexpr int utf8Mib = 106;
// Below this the pending bytes are never searched for lines to drop.
constexpr int minimumDropCheckSize = 1 << 20;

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
    if (pending.size() > dropCheckSize) {
        dropLinesOverLimit();
    }
}

// Keeps the bytes after the last `lineLimit + 1` line feeds: the lines before them would be pushed
// out of the log by the ones after anyway. A line feed byte never occurs inside a UTF-8 sequence,
// so the kept bytes start on a character boundary.
void ConverterOutput::dropLinesOverLimit()
{
    const char *const data = pending.constData();
    int lineFeedsSeen = 0;
    int cut = -1;
    for (int i = pending.size() - 1; i >= 0; --i) {
        if (data[i] == '\n' && ++lineFeedsSeen > lines.lineLimit()) {
            cut = i + 1;
            break;
        }
    }
    if (cut > 0) {
        droppedLines += std::count(data, data + cut, '\n');
        pending.remove(0, cut);
    }
    dropCheckSize = std::max(minimumDropCheckSize, 2 * pending.size());
}

void ConverterOutput::decodePending()
{
    if (droppedLines > 0) {
        lines.skipLines(droppedLines);
        droppedLines = 0;
        decoder = makeUtf8Decoder();
    }
    if (pending.isEmpty()) {
        return;
    }
    lines.append(decoder->toUnicode(pending));
    pending.clear();
    dropCheckSize = minimumDropCheckSize;
}

void ConverterOutput::endRun()
{
    decodePending();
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
