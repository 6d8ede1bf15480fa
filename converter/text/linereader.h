// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_LINEREADER_H
#define PENDRIX_LINEREADER_H

#include "textencoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

// Reads a text log line by line with a cap on the line length, so that a file without line
// ends (or a binary one) can never make the converter hold it whole in memory.
//
// Lines come in UTF-8. A text in another encoding is decoded as it is read, a block at a time,
// and every offset and length (the cap, bytesConsumed(), seek(), setEnd()) is then one of the
// decoded text: the readers above never see the file's own bytes.
class LineReader {
public:
    enum class Result { Line, TooLong, End };

    // The longest line that is read, in bytes without its line end.
    static constexpr int longestLine = 1 << 20;

    // A device at its start is read in UTF-16 when it starts with that byte order mark, else
    // as UTF-8, as is a device elsewhere.
    explicit LineReader(QIODevice &device, int maxLineLength = longestLine,
                        int blockSize = 256 * 1024);
    // Reads in `encoding`; a device read in any but UTF-8 must be at its start.
    LineReader(QIODevice &device, TextEncoding encoding, int maxLineLength = longestLine,
               int blockSize = 256 * 1024);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // The next line without its line end ("\n" or "\r\n"). A line longer than the cap is
    // reported as TooLong as soon as that shows, with its first `maxLineLength` bytes in
    // `line`; the next call passes over the rest of it, which is never read as a line.
    Result next(QByteArray &line);
    // The same without copying: the bytes stay valid until the next call.
    Result next(const char *&data, int &size);

    // Goes back to `offset`, a place it passed at the start of a line, which is line
    // `lineNumber` + 1; false when the device cannot seek there. A decoded text is decoded
    // again from its start up to there (the readers seek back only to the first row).
    bool seek(qint64 offset, qint64 lineNumber);
    // Reads no byte at or past `offset`, as if the input ended there: a log that its writer
    // still grows then reads as it was when it was last read to its end.
    void setEnd(qint64 offset);

    qint64 lineNumber() const { return lines; }
    qint64 bytesConsumed() const { return consumed; }
    // How far into the device the reading has come, for a share of the file read: in a decoded
    // text, where the block read last ends.
    qint64 deviceBytesRead() const { return decoder ? deviceRead : consumed; }
    TextEncoding encoding() const;

private:
    bool fill();
    bool fillDecoded();
    // Passes over the rest of a line already reported as too long; false at the end.
    bool skipRestOfLongLine();

    QIODevice &device;
    int maxLineLength;
    int blockSize;
    QByteArray buffer;
    int position = 0;
    bool atEnd = false;
    bool inLongLine = false;
    qint64 lines = 0;
    qint64 consumed = 0;
    qint64 readTo = 0; // the device's place after the bytes held (in a decoded text, its own)
    qint64 end = -1;   // none
    // For a text not in UTF-8: its decoder, the file's bytes of a block and how many were read.
    std::unique_ptr<TextDecoder> decoder;
    QByteArray encoded;
    qint64 deviceRead = 0;
};

// "1,048,576 bytes, the longest line that is read": the cap on a line of any text input.
QString longestLineText();

#endif
