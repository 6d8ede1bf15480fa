// SPDX-License-Identifier: GPL-3.0-or-later

#include "xmlguard.h"

#include <algorithm>
#include <cstring>

XmlGuard::XmlGuard(QIODevice &source) : source(source)
{
    QIODevice::open(QIODevice::ReadOnly);
}

bool XmlGuard::declaresOtherEncoding(const QByteArray &start)
{
    if (!start.startsWith("<?xml")) {
        return false;
    }
    const QByteArray declaration = start.left(start.indexOf("?>")).toLower();
    const int at = declaration.indexOf("encoding");
    if (at < 0) {
        return false;
    }
    const QByteArray rest = declaration.mid(at + 8).trimmed();
    return !(rest.startsWith("=") && (rest.contains("utf-8") || rest.contains("utf8")));
}

QByteArray XmlGuard::blanksMovedAfterDeclaration(const QByteArray &start)
{
    const int from = start.startsWith("\xEF\xBB\xBF") ? 3 : 0; // past a byte order mark
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    int blanks = from;
    while (blanks < start.size() && isBlank(start[blanks])) {
        ++blanks;
    }
    if (blanks == from || !start.mid(blanks).startsWith("<?xml")) {
        return {};
    }
    const int end = start.indexOf("?>", blanks);
    if (end < 0 || end + 2 > movedDeclarationEnd) {
        return {};
    }
    // Each line end as a lone LF, the bytes as many: behind the declaration, a CR at the end
    // of the blanks would otherwise join the LF that follows it into one line end.
    QByteArray moved = start.mid(from, blanks - from);
    moved.replace("\r\n", " \n");
    moved.replace('\r', '\n');
    return start.left(from) + start.mid(blanks, end + 2 - blanks) + moved;
}

void XmlGuard::appendRepaired(const char *data, qint64 size, bool atEnd)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    qint64 i = 0;
    while (i < size) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            const qint64 from = i;
            while (i < size && bytes[i] < 0x80) {
                ++i;
            }
            pending.append(data + from, int(i - from));
            continue;
        }
        // The length of the sequence this byte starts, and the range its second byte must be in
        // (which rules out overlong forms, surrogates and code points above U+10FFFF).
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        int valid = length > 0 ? 1 : 0;
        while (valid > 0 && valid < length && i + valid < size) {
            const unsigned char next = bytes[i + valid];
            if (next < (valid == 1 ? low : 0x80) || next > (valid == 1 ? high : 0xBF)) {
                break;
            }
            ++valid;
        }
        if (valid == length && length > 0) {
            pending.append(data + i, length);
            i += length;
        } else if (valid > 0 && i + valid == size && !atEnd) {
            raw = QByteArray(data + i, int(size - i)); // completed by the next read
            return;
        } else {
            // Not UTF-8: the byte as the Latin-1 character it would be.
            pending.append(char(0xC0 | (c >> 6)));
            pending.append(char(0x80 | (c & 0x3F)));
            ++i;
        }
    }
}

qint64 XmlGuard::readData(char *data, qint64 maxSize)
{
    if (limit != Limit::None) {
        return -1;
    }
    if (maxSize <= 0) {
        return 0;
    }
    if (firstRead) {
        firstRead = false;
        const QByteArray start = source.peek(movedDeclarationEnd);
        opening = blanksMovedAfterDeclaration(start);
        source.skip(opening.size());
        repairs = !declaresOtherEncoding(opening.isEmpty() ? start : opening);
        raw = repairs ? opening : QByteArray();
    }
    if (!repairs) {
        // When a limit is passed, the bytes up to here still reach the parser; the next read
        // ends the input.
        qint64 got = 0;
        if (!opening.isEmpty()) {
            got = qMin<qint64>(maxSize, opening.size());
            std::memcpy(data, opening.constData(), std::size_t(got));
            opening.remove(0, int(got));
        } else {
            got = source.read(data, maxSize);
        }
        if (got > 0) {
            follow(data, got);
        }
        return got;
    }
    if (pendingAt == pending.size()) {
        pending.resize(0);
        pendingAt = 0;
        // A read that ends inside a sequence gives nothing to pass on yet: read on.
        while (pending.isEmpty()) {
            const QByteArray carried = raw;
            raw.resize(0);
            const QByteArray chunk = carried + source.read(qMax<qint64>(4096, maxSize));
            if (chunk.isEmpty()) {
                return -1;
            }
            appendRepaired(chunk.constData(), chunk.size(), chunk.size() == carried.size());
        }
        follow(pending.constData(), pending.size());
    }
    const qint64 count = qMin<qint64>(maxSize, pending.size() - pendingAt);
    std::memcpy(data, pending.constData() + pendingAt, std::size_t(count));
    pendingAt += count;
    return count;
}

bool XmlGuard::follow(const char *data, qint64 size)
{
    const char *p = data;
    const char *const end = data + size;
    while (p < end) {
        const char *const stop = markup.follow(p, end);
        line += std::count(p, stop, '\n');
        tokenBytes += stop - p;
        if (tokenBytes > longestXmlToken) {
            limit = Limit::Token;
            return false;
        }
        p = stop;
        if (!markup.ended()) {
            break;
        }
        tokenBytes = 0;
        tokenLine = line;
        if (markup.construct() == XmlMarkup::Construct::StartTag && !markup.selfClosing() &&
            ++depth > deepestXmlNesting) {
            limit = Limit::Nesting;
            return false;
        }
        if (markup.construct() == XmlMarkup::Construct::EndTag) {
            depth = std::max(0, depth - 1);
        }
    }
    return true;
}
