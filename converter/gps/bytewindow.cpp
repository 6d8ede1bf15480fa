// SPDX-License-Identifier: GPL-3.0-or-later

#include "bytewindow.h"

#include <algorithm>
#include <cstring>

ByteWindow::ByteWindow(QIODevice &device, qint64 size, std::size_t capacity)
    : device(device), total(qMax<qint64>(size, 0)), pieceCapacity(qMax<std::size_t>(capacity, 1))
{
    device.seek(0);
}

const uchar *ByteWindow::bytes(qint64 offset, std::size_t count, std::size_t &available)
{
    if (offset < bufferStart) {
        // Readers go forward; should one go back, it reads the bytes again.
        filled = 0;
        bufferStart = offset;
        readTo = device.seek(offset) ? offset : total;
    }
    // No reader needs a piece anywhere near this; the cap keeps the sums below from overflowing.
    constexpr std::size_t largestPiece = std::size_t(1) << 30;
    const qint64 wantedEnd = qMin(total, offset + qint64(qMin(count, largestPiece)));
    if (wantedEnd > bufferStart + qint64(filled) && readTo < total) {
        // Keep what is still wanted at the front, then fill the rest from the device.
        const qint64 keepFrom = qMin(offset, bufferStart + qint64(filled));
        const auto kept = std::size_t(bufferStart + qint64(filled) - keepFrom);
        if (kept > 0 && keepFrom > bufferStart) {
            std::memmove(buffer.data(), buffer.data() + (keepFrom - bufferStart), kept);
        }
        bufferStart = keepFrom;
        filled = kept;
        if (offset > readTo) {
            // The reader passed over bytes it never asked for.
            if (!device.seek(offset)) {
                readTo = total;
            } else {
                readTo = offset;
            }
            bufferStart = offset;
        }
        const auto need = std::size_t(wantedEnd - bufferStart);
        // No larger than what is left of the log: a small log takes a small buffer.
        const auto wanted = std::size_t(qMin(qint64(pieceCapacity), total - bufferStart));
        buffer.resize(std::max({buffer.size(), wanted, need}));
        while (filled < need && readTo < total) {
            const auto room = qint64(buffer.size() - filled);
            const qint64 got = device.read(reinterpret_cast<char *>(buffer.data() + filled),
                                           qMin(room, total - readTo));
            if (got <= 0) {
                // A device that fails to read ends the log there.
                total = readTo;
                break;
            }
            filled += std::size_t(got);
            readTo += got;
        }
    }
    const qint64 end = qMin(bufferStart + qint64(filled), wantedEnd);
    if (end <= offset) {
        available = 0;
        return nullptr;
    }
    available = std::size_t(end - offset);
    return buffer.data() + (offset - bufferStart);
}
