/*
 * Cuts a device's bytes into lines through one buffer: next() looks for a line end from `position`
 * on and calls fill() when there is none. fill() drops the bytes before `position` and appends a
 * block, so pointers handed out by an earlier next() end there. A failed read counts as the end of
 * the input.
 */
#include "linereader.h"

#include <cstring>

LineReader::LineReader(QIODevice &device, int maxLineLength, int blockSize)
    : device(device), maxLineLength(maxLineLength), blockSize(blockSize)
{}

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
    const int oldSize = buffer.size();
    buffer.resize(oldSize + blockSize);
    const qint64 got = device.read(buffer.data() + oldSize, blockSize);
    // A failed read gives -1, which must not cut into the unread bytes kept from before.
    buffer.resize(oldSize + int(qMax<qint64>(got, 0)));
    if (got <= 0) {
        atEnd = true;
        return false;
    }
    return true;
}

LineReader::Result LineReader::next(QByteArray &line)
{
    const char *data = nullptr;
    int size = 0;
    const Result result = next(data, size);
    if (result == Result::Line) {
        line = QByteArray(data, size);
    }
    return result;
}

LineReader::Result LineReader::next(const char *&data, int &size)
{
    bool tooLong = false;
    int searchFrom = position;
    for (;;) {
        const char *found = static_cast<const char *>(std::memchr(
            buffer.constData() + searchFrom, '\n', std::size_t(buffer.size() - searchFrom)));
        const int newline = found != nullptr ? int(found - buffer.constData()) : -1;
        if (newline >= 0) {
            ++lines;
            consumed += newline + 1 - position;
            if (tooLong) {
                position = newline + 1;
                return Result::TooLong;
            }
            int end = newline;
            if (end > position && buffer.at(end - 1) == '\r') {
                --end;
            }
            data = buffer.constData() + position;
            size = end - position;
            position = newline + 1;
            return Result::Line;
        }
        // Reached only while the line's end is not in the buffer, so what is held stays within the
        // cap plus one block.
        if (buffer.size() - position > maxLineLength) {
            // Drop what is held of the long line and keep looking for its end.
            tooLong = true;
            consumed += buffer.size() - position;
            position = buffer.size();
        }
        // Counts the unread bytes, all searched by now, because fill() moves them to the front and
        // changes `position`. With position 5000 in a buffer of 5100 bytes, the search resumes at
        // 100, the first new byte.
        searchFrom = buffer.size() - position;
        if (!fill()) {
            break;
        }
        searchFrom = position + searchFrom;
    }
    // The last line may lack its line end.
    if (tooLong) {
        ++lines;
        return Result::TooLong;
    }
    if (position >= buffer.size()) {
        return Result::End;
    }
    ++lines;
    consumed += buffer.size() - position;
    data = buffer.constData() + position;
    size = buffer.size() - position;
    if (size > 0 && data[size - 1] == '\r') {
        --size;
    }
    position = buffer.size();
    return Result::Line;
}
