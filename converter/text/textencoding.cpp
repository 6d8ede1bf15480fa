// SPDX-License-Identifier: GPL-3.0-or-later

#include "textencoding.h"

#include <QTextCodec>
#include <algorithm>

namespace {

QTextCodec *codecFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LittleEndian:
        return QTextCodec::codecForMib(1014);
    case TextEncoding::Utf16BigEndian:
        return QTextCodec::codecForMib(1013);
    case TextEncoding::Windows1252:
        // A Qt built without its codecs still has Latin-1, which differs only in 80 to 9F.
        if (QTextCodec *codec = QTextCodec::codecForMib(2252)) {
            return codec;
        }
        return QTextCodec::codecForMib(4);
    case TextEncoding::Utf8:
        break;
    }
    return QTextCodec::codecForMib(106);
}

// UTF-8, or UTF-8 with a stray byte: a text with a character of several bytes is taken for
// UTF-8 whatever else it holds, since Windows-1252 text hardly ever forms one ("Ã©").
bool isUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text =
        codecFor(TextEncoding::Utf8)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 || std::any_of(text.cbegin(), text.cend(), [](QChar c) {
               return c.unicode() > 0x7F && c != QChar::ReplacementCharacter;
           });
}

} // namespace

TextEncoding encodingByByteOrderMark(const QByteArray &start)
{
    if (start.startsWith("\xFF\xFE")) {
        return TextEncoding::Utf16LittleEndian;
    }
    if (start.startsWith("\xFE\xFF")) {
        return TextEncoding::Utf16BigEndian;
    }
    return TextEncoding::Utf8;
}

TextEncoding guessedEncoding(const QByteArray &start)
{
    const TextEncoding marked = encodingByByteOrderMark(start);
    if (marked != TextEncoding::Utf8 || isUtf8(start)) {
        return marked;
    }
    return TextEncoding::Windows1252;
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LittleEndian:
        return QStringLiteral("UTF-16LE");
    case TextEncoding::Utf16BigEndian:
        return QStringLiteral("UTF-16BE");
    case TextEncoding::Windows1252:
        return QStringLiteral("Windows-1252");
    case TextEncoding::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

QByteArray toUtf8(const QByteArray &bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8) {
        return bytes;
    }
    QByteArray text;
    TextDecoder(encoding).decode(bytes.constData(), bytes.size(), text);
    return text;
}

TextDecoder::TextDecoder(TextEncoding encoding) : encoding(encoding)
{
    restart();
}

TextDecoder::~TextDecoder() = default;

void TextDecoder::decode(const char *data, int size, QByteArray &out)
{
    QString text = pendingHighSurrogate + decoder->toUnicode(data, size);
    pendingHighSurrogate.clear();
    // The pair's other half comes with the next piece; alone, each would be a "?".
    if (!text.isEmpty() && QChar(text.back()).isHighSurrogate()) {
        pendingHighSurrogate = text.back();
        text.chop(1);
    }
    out += text.toUtf8();
}

void TextDecoder::restart()
{
    // The byte order mark is read as a character, so that the text keeps it, as UTF-8.
    decoder.reset(codecFor(encoding)->makeDecoder(QTextCodec::IgnoreHeader));
    pendingHighSurrogate.clear();
}
