// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CONVERTEROUTPUT_H
#define PENDRIX_CONVERTEROUTPUT_H

#include "outputlog.h"

#include <QByteArray>
#include <deque>
#include <memory>

class QTextDecoder;

// The converter's standard output on its way from the pipe to the pane: bytes are only stored as
// they arrive and decoded as UTF-8 into lines when the pane asks for them, a slice at a time.
// Bytes of lines that enough newer lines follow are dropped undecoded, so a flood costs little
// more than reading it.
class ConverterOutput {
public:
    explicit ConverterOutput(int lineLimit);
    ~ConverterOutput();
    ConverterOutput(const ConverterOutput &) = delete;
    ConverterOutput &operator=(const ConverterOutput &) = delete;

    // A new run: a character left incomplete by an earlier one is not continued.
    void startRun();
    void add(const QByteArray &bytes);
    // The converter has ended. Once its last bytes are decoded, an incomplete character shows as
    // U+FFFD and the last line ends.
    void endRun();
    // Decodes the stored bytes, all of them or as many as fit in `budgetNs`.
    void decodePending(qint64 budgetNs = -1);
    bool hasPending() const;
    // A line of the window's own, on a line of its own and by the same rules as the output.
    void addNotice(const QString &text);

    const OutputLog &log() const { return lines; }

private:
    // A read from the pipe, and how many line feeds it holds from `firstPieceStart` on (all of
    // them for any piece but the first). Each byte is counted once as it arrives, so that
    // deciding what to drop never searches bytes that stay.
    struct Piece {
        QByteArray bytes;
        qint64 lineFeeds;
    };

    void dropLinesOverLimit();
    void removeFromFirstPiece(int size, qint64 lineFeeds);
    void finishRun();

    OutputLog lines;
    std::unique_ptr<QTextDecoder> decoder;
    // Bytes not decoded yet, as they came from the pipe; those of the first piece start at
    // `firstPieceStart`. Kept in pieces so that nothing is copied to drop or decode them.
    std::deque<Piece> pending;
    int firstPieceStart = 0;
    qint64 pendingSize = 0;
    qint64 pendingLineFeeds = 0;
    // Lines dropped undecoded since the last decode.
    qint64 droppedLines = 0;
    bool runEnding = false;
};

#endif
