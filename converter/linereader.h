#ifndef PENDRIX_LINEREADER_H
#define PENDRIX_LINEREADER_H

#include <QByteArray>
#include <QIODevice>

// Reads a text log line by line with a cap on the line length, so that a file without line
// ends (or a binary one) can never make the converter hold it whole in memory.
class LineReader {
public:
    enum class Result { Line, TooLong, End };

    explicit LineReader(QIODevice &device, int maxLineLength = 1 << 20, int blockSize = 256 * 1024);

    // The next line without its line end ("\n" or "\r\n"). A line longer than the cap is
    // skipped up to its end and reported as TooLong.
    Result next(QByteArray &line);
    // The same without copying: the bytes stay valid until the next call.
    Result next(const char *&data, int &size);

    qint64 lineNumber() const { return lines; }
    qint64 bytesConsumed() const { return consumed; }

private:
    bool fill();

    QIODevice &device;
    int maxLineLength;
    int blockSize;
    QByteArray buffer;
    int position = 0;
    bool atEnd = false;
    qint64 lines = 0;
    qint64 consumed = 0;
};

#endif
