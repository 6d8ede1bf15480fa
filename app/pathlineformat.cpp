// SPDX-License-Identifier: GPL-3.0-or-later

#include "pathlineformat.h"

#include <QTextCodec>
#include <algorithm>

namespace {

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool isValidUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Files were written in Latin-1 only; lines that could not be written that way are UTF-8, which
// a line of Latin-1 text practically never happens to be.
QString decodeLine(QByteArray bytes)
{
    const int zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    if (!isAscii(bytes) && isValidUtf8(bytes)) {
        return QString::fromUtf8(bytes);
    }
    return QString::fromLatin1(bytes);
}

bool fitsLatin1(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

std::optional<PathLine> parsePathLine(const QByteArray &bytes)
{
    const QString text = decodeLine(bytes);
    const int separator = text.indexOf(QLatin1Char('='));
    if (separator < 0) {
        return std::nullopt;
    }
    return PathLine{text.left(separator).trimmed(), text.mid(separator + 1).trimmed()};
}

QByteArray encodePathLine(const PathLine &line)
{
    const QString text = line.key + QLatin1Char('=') + line.value;
    QByteArray latin1 = text.toLatin1() + '\n';
    // A Latin-1 line whose bytes also form UTF-8 would read back as other characters.
    if (fitsLatin1(text) && decodeLine(latin1) == text + QLatin1Char('\n')) {
        return latin1;
    }
    return text.toUtf8() + '\n';
}
