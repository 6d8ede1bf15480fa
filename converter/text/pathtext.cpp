// SPDX-License-Identifier: GPL-3.0-or-later

#include "pathtext.h"

#include <QTextCodec>
#include <algorithm>

namespace {

// Keeps path bytes intact between a Unix file system and QString, and turns text into a single
// printable line. Both halves share the range U+DC80 to U+DCFF: decoding puts each byte that is
// not valid UTF-8 there, encoding takes it out again, and printing shows it as \xNN. Decoding
// never yields these units alone for anything else, so the way back is unambiguous. The codec
// takes effect only once it is set as the locale's codec.
constexpr ushort escapedBytes = 0xDC00; // + the byte, 0x80 to 0xFF

bool isEscapedByte(QChar c)
{
    return c.unicode() >= escapedBytes + 0x80 && c.unicode() <= escapedBytes + 0xFF;
}

#ifdef Q_OS_UNIX
// UTF-8 whose invalid bytes become lone surrogates and back, as described in the header. Windows
// names files in UTF-16, where no byte needs keeping.
class ByteExactUtf8Codec : public QTextCodec {
public:
    QByteArray name() const override { return QByteArrayLiteral("x-pendrix-utf-8-bytes"); }
    // Not UTF-8's own 106, so that asking for UTF-8 by name or number never gives this codec.
    int mibEnum() const override { return 0x7E57; }

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length,
                                  ConverterState *state) const override;
};

// The length of the sequence that `lead` starts, 0 when it starts none.
int sequenceLength(uchar lead)
{
    // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only codes past
    // U+10FFFF, so these count as no lead, just like a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// Decodes one sequence at a time and checks it fully before taking it. With a `state`, a sequence
// cut by the end of the chunk waits for the next call; without one, its bytes are escaped at once.
QString ByteExactUtf8Codec::convertToUnicode(const char *in, int length,
                                             ConverterState *state) const
{
    // A sequence cut by the end of the last chunk is kept in the state.
    QByteArray held;
    if (state != nullptr) {
        for (int i = 0; i < state->remainingChars; ++i) {
            held += char(state->state_data[i]);
        }
        state->remainingChars = 0;
    }
    // Without held bytes the input is only wrapped, not copied, which is enough because `bytes`
    // does not outlive this call.
    const QByteArray bytes =
        held.isEmpty() ? QByteArray::fromRawData(in, length) : held + QByteArray(in, length);
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    QString text;
    text.reserve(size);
    int i = 0;
    while (i < size) {
        const uchar lead = b[i];
        if (lead < 0x80) {
            text += QLatin1Char(char(lead));
            ++i;
            continue;
        }
        const int needed = sequenceLength(lead);
        int got = 1;
        while (got < needed && i + got < size && (b[i + got] & 0xC0) == 0x80) {
            ++got;
        }
        // Only a sequence that is valid so far and reaches the end of the input is held. That is
        // at most three bytes, as the longest sequence has four.
        if (needed > 0 && got < needed && i + got == size && state != nullptr) {
            for (int k = 0; k < got; ++k) {
                state->state_data[k] = b[i + k];
            }
            state->remainingChars = got;
            break;
        }
        uint code = 0;
        if (needed > 0 && got == needed) {
            // The mask drops the length bits of the lead: for 0xC3 0xA9 it is 0x1F, leaving 3, and
            // (3 << 6) | 0x29 gives U+00E9.
            code = lead & (0x7F >> needed);
            for (int k = 1; k < needed; ++k) {
                code = (code << 6) | (b[i + k] & 0x3F);
            }
        }
        // A code below the least for its length is overlong. Decoded, it would be written back in
        // its shorter form, and the path would name another file.
        const uint least = needed == 2 ? 0x80 : needed == 3 ? 0x800 : 0x10000;
        if (needed == 0 || got < needed || code < least || code > 0x10FFFF ||
            QChar::isSurrogate(code)) {
            // Only the lead is escaped and the next byte is judged afresh: 0xE2 0x82 0x41 gives
            // U+DCE2, U+DC82 and "A". Encoded surrogates end here too; otherwise 0xED 0xB2 0x80
            // would become U+DC80 and return as the single byte 0x80.
            text += QChar(ushort(escapedBytes + lead));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(ushort(code));
        }
        i += needed;
    }
    return text;
}

QByteArray ByteExactUtf8Codec::convertFromUnicode(const QChar *in, int length,
                                                  ConverterState *state) const
{
    QByteArray bytes;
    bytes.reserve(length * 3);
    const auto put = [&bytes](uint code) {
        if (code < 0x80) {
            bytes += char(code);
        } else if (code < 0x800) {
            bytes += char(0xC0 | (code >> 6));
            bytes += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes += char(0xE0 | (code >> 12));
            bytes += char(0x80 | ((code >> 6) & 0x3F));
            bytes += char(0x80 | (code & 0x3F));
        } else {
            bytes += char(0xF0 | (code >> 18));
            bytes += char(0x80 | ((code >> 12) & 0x3F));
            bytes += char(0x80 | ((code >> 6) & 0x3F));
            bytes += char(0x80 | (code & 0x3F));
        }
    };
    // A high surrogate that ended the last chunk.
    ushort high = 0;
    if (state != nullptr && state->remainingChars > 0) {
        high = ushort(state->state_data[0]);
        state->remainingChars = 0;
    }
    for (int i = 0; i < length; ++i) {
        const ushort c = in[i].unicode();
        if (high != 0) {
            // Pairing comes before the test for an escaped byte, since U+DC80 to U+DCFF are also
            // the low halves of ordinary pairs.
            if (QChar::isLowSurrogate(c)) {
                put(QChar::surrogateToUcs4(high, c));
                high = 0;
                continue;
            }
            // The high surrogate had no partner. The current unit is not used up by this and is
            // still handled below.
            put(QChar::ReplacementCharacter);
            high = 0;
        }
        if (QChar::isHighSurrogate(c)) {
            high = c;
        } else if (isEscapedByte(QChar(c))) {
            bytes += char(c - escapedBytes);
        } else if (QChar::isLowSurrogate(c)) {
            put(QChar::ReplacementCharacter);
        } else {
            put(c);
        }
    }
    if (high != 0) {
        if (state != nullptr) {
            state->state_data[0] = high;
            state->remainingChars = 1;
        } else {
            put(QChar::ReplacementCharacter);
        }
    }
    return bytes;
}

#endif

} // namespace

void useByteExactPaths()
{
#ifdef Q_OS_UNIX
    const QTextCodec *locale = QTextCodec::codecForLocale();
    // 106 is the number of UTF-8. A locale with another codec keeps it, and a second call finds
    // this codec's own number and does nothing.
    if (locale != nullptr && locale->mibEnum() == 106) {
        // Made once; Qt owns every codec made and deletes it at exit.
        static auto *const codec = new ByteExactUtf8Codec;
        QTextCodec::setCodecForLocale(codec);
    }
#endif
}

QString printableText(const QString &text)
{
    // Halves of valid pairs match too, so such text takes the slow path, where the loop keeps each
    // pair whole before it tests single units.
    const auto needsEscape = [](QChar c) {
        const ushort code = c.unicode();
        return code < 0x20 || code == 0x7F || code == 0x85 || code == 0x2028 || code == 0x2029 ||
               c.isSurrogate();
    };
    if (std::none_of(text.cbegin(), text.cend(), needsEscape)) {
        return text;
    }
    QString shown;
    shown.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            shown += c;
            shown += text.at(++i);
        } else if (!needsEscape(c)) {
            shown += c;
        } else if (c == QLatin1Char('\n')) {
            shown += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            shown += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            shown += QStringLiteral("\\t");
        } else if (c.unicode() < 0x80 || isEscapedByte(c)) {
            // The low eight bits serve both cases: U+001B shows as \x1b, and U+DCFF as \xff, the
            // byte it stands for.
            shown += QStringLiteral("\\x%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0'));
        } else {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return shown;
}
