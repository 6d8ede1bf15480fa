// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_BYTEWINDOW_H
#define PENDRIX_BYTEWINDOW_H

#include <QIODevice>
#include <QtGlobal>
#include <cstddef>
#include <vector>

// A binary log read forward in pieces through one buffer of a fixed size, so that a log of any
// size (past the 2 GiB a QByteArray or a 32-bit mapping holds) is read in memory that does not
// grow with it.
class ByteWindow {
public:
    static constexpr std::size_t defaultCapacity = std::size_t(1) << 20;

    // `size` is the device's size; reading stops there, or earlier where the device fails.
    ByteWindow(QIODevice &device, qint64 size, std::size_t capacity = defaultCapacity);

    qint64 size() const { return total; }
    // The bytes one piece takes without widening the buffer.
    std::size_t capacity() const { return pieceCapacity; }

    // Up to `count` bytes from `offset` in one piece, valid until the next call; `available`
    // says how many there are, fewer than `count` only where the log ends. Offsets must not go
    // back before the one of the previous call. A count above the capacity widens the buffer.
    const uchar *bytes(qint64 offset, std::size_t count, std::size_t &available);

private:
    QIODevice &device;
    qint64 total;
    std::size_t pieceCapacity;
    std::vector<uchar> buffer;
    // The offset in the log of buffer[0], and how many bytes of the buffer hold log bytes.
    qint64 bufferStart = 0;
    std::size_t filled = 0;
    // The offset up to which the device has been read; the device sits there.
    qint64 readTo = 0;
};

#endif
