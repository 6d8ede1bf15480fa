// SPDX-License-Identifier: GPL-3.0-or-later

#include "linereader.h"

#include "report.h"

#include <cstring>

namespace {

TextEncoding encodingAtStart(QIODevice &device)
{
    return device.pos() == 0 ? encodingByByteOrderMark(device.peek(2)) : TextEncoding::Utf8;
}

} // namespace

LineReader::LineReader(QIODevice &device, int maxLineLength, int blockSize)
    : LineReader(device, encodingAtStart(device), maxLineLength, blockSize)
{}

LineReader::LineReader(QIODevice &device, TextEncoding encoding, int maxLineLength, int blockSize)
    : device(device), maxLineLength(maxLineLength), blockSize(blockSize), readTo(device.pos())
{
    if (encoding != TextEncoding::Utf8) {
        decoder = std::make_unique<TextDecoder>(encoding);
        readTo = 0;
        deviceRead = device.pos();
    }
}

LineReader::~LineReader() = default;

TextEncoding LineReader::encoding() const
{
    return decoder ? decoder->textEncoding() : TextEncoding::Utf8;
}

// Appends the next block; false when nothing more comes.
bool LineReader::fill()
{
    if (atEnd) {
        return false;
    }
    if (position > 0) {
        buffer.remove(0, position);
        position = 0;
    }
    if (decoder) {
        return fillDecoded();
    }
    const int want = end < 0 ? blockSize : int(qBound<qint64>(0, end - readTo, blockSize));
    const int oldSize = buffer.size();
    buffer.resize(oldSize + want);
    const qint64 got = want > 0 ? device.read(buffer.data() + oldSize, want) : 0;
    buffer.resize(oldSize + int(qMax<qint64>(got, 0)));
    if (got <= 0) {
        atEnd = true;
        return false;
    }
    readTo += got;
    return true;
}

bool LineReader::fillDecoded()
{
    for (;;) {
        if (end >= 0 && readTo >= end) {
            atEnd = true;
            return false;
        }
        encoded.resize(blockSize);
        const qint64 got = device.read(encoded.data(), blockSize);
        if (got <= 0) {
            atEnd = true;
            return false;
        }
        deviceRead += got;
        const int oldSize = buffer.size();
        decoder->decode(encoded.constData(), int(got), buffer);
        qint64 added = buffer.size() - oldSize;
        if (end >= 0 && readTo + added > end) {
            added = end - readTo;
            buffer.resize(oldSize + int(added));
        }
        readTo += added;
        // A block may end within a character and give nothing yet.
        if (added > 0) {
            return true;
        }
    }
}

void LineReader::setEnd(qint64 offset)
{
    end = offset;
    // Decoding again up to a place may have read past it.
    const qint64 over = qMin<qint64>(readTo - end, buffer.size() - position);
    if (end >= 0 && over > 0) {
        buffer.chop(int(over));
        readTo -= over;
    }
}

bool LineReader::skipRestOfLongLine()
{
    for (;;) {
        const char *found = static_cast<const char *>(std::memchr(
            buffer.constData() + position, '\n', std::size_t(buffer.size() - position)));
        if (found != nullptr) {
            const int newline = int(found - buffer.constData());
            consumed += newline + 1 - position;
            position = newline + 1;
            inLongLine = false;
            return true;
        }
        consumed += buffer.size() - position;
        position = buffer.size();
        if (!fill()) {
            inLongLine = false;
            return false;
        }
    }
}

bool LineReader::seek(qint64 offset, qint64 lineNumber)
{
    if (!device.seek(decoder ? 0 : offset)) {
        return false;
    }
    buffer.clear();
    position = 0;
    atEnd = false;
    inLongLine = false;
    lines = lineNumber;
    consumed = offset;
    readTo = offset;
    if (decoder) {
        // The decoded text's offsets have no place in the file to seek to.
        decoder->restart();
        readTo = 0;
        deviceRead = 0;
        // A file cut shorter meanwhile ends there, as seeking past its end does in UTF-8.
        while (readTo < offset) {
            position = buffer.size();
            if (!fill()) {
                position = buffer.size();
                return true;
            }
        }
        position = buffer.size() - int(readTo - offset);
    }
    return true;
}

LineReader::Result LineReader::next(QByteArray &line)
{
    const char *data = nullptr;
    int size = 0;
    const Result result = next(data, size);
    if (result != Result::End) {
        line = QByteArray(data, size);
    }
    return result;
}

LineReader::Result LineReader::next(const char *&data, int &size)
{
    if (inLongLine && !skipRestOfLongLine()) {
        return Result::End;
    }
    // The line's length without "\r\n" or "\n", as a line end or the end of the input shows.
    const auto line = [&](int end) {
        if (end > position && buffer.at(end - 1) == '\r') {
            --end;
        }
        ++lines;
        data = buffer.constData() + position;
        size = qMin(end - position, maxLineLength);
        return end - position > maxLineLength ? Result::TooLong : Result::Line;
    };
    int searchFrom = position;
    for (;;) {
        const char *found = static_cast<const char *>(std::memchr(
            buffer.constData() + searchFrom, '\n', std::size_t(buffer.size() - searchFrom)));
        if (found != nullptr) {
            const int newline = int(found - buffer.constData());
            const Result result = line(newline);
            consumed += newline + 1 - position;
            position = newline + 1;
            return result;
        }
        // Past the cap even if a "\r" ends what is held: too long, whatever follows. What is
        // held is dropped at the next call, so memory stays bounded by the cap.
        if (buffer.size() - position > maxLineLength + 1) {
            ++lines;
            inLongLine = true;
            data = buffer.constData() + position;
            size = maxLineLength;
            consumed += buffer.size() - position;
            position = buffer.size();
            return Result::TooLong;
        }
        const int searched = buffer.size() - position;
        if (!fill()) {
            break;
        }
        searchFrom = position + searched;
    }
    // The last line may lack its line end.
    if (position >= buffer.size()) {
        return Result::End;
    }
    const Result result = line(buffer.size());
    consumed += buffer.size() - position;
    position = buffer.size();
    return result;
}

QString longestLineText()
{
    return QStringLiteral("%1 bytes, the longest line that is read")
        .arg(groupedNumber(LineReader::longestLine));
}
