// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PIECEDEVICE_H
#define PENDRIX_PIECEDEVICE_H

#include <QByteArray>
#include <QIODevice>
#include <cstring>
#include <functional>
#include <utility>

// Bytes handed over in small reads, as a pipe or a slow network drive may hand them over: a
// read at `offset` gets at most pieceAt(offset) bytes (at least one). Readers must read them as
// they read the same bytes taken in one large read.
class PieceDevice : public QIODevice {
public:
    PieceDevice(QByteArray bytes, std::function<qint64(qint64 offset)> pieceAt)
        : bytes(std::move(bytes)), pieceAt(std::move(pieceAt))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return bytes.size() - at + QIODevice::bytesAvailable();
    }
    // How many reads handed bytes over.
    qint64 reads() const { return pieces; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (at == bytes.size() || maxSize <= 0) {
            return 0;
        }
        const qint64 size = qMin(qMin(maxSize, qMax<qint64>(pieceAt(at), 1)), bytes.size() - at);
        std::memcpy(data, bytes.constData() + at, std::size_t(size));
        at += size;
        ++pieces;
        return size;
    }
    qint64 writeData(const char * /*data*/, qint64 /*size*/) override { return -1; }

private:
    QByteArray bytes;
    std::function<qint64(qint64)> pieceAt;
    qint64 at = 0;
    qint64 pieces = 0;
};

#endif
