// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TEXTENCODING_H
#define PENDRIX_TEXTENCODING_H

#include <QByteArray>
#include <QString>
#include <memory>

class QTextDecoder;

// The encodings a text log is read in. The readers work on UTF-8; a log in another encoding is
// decoded to UTF-8 as it is read (see LineReader).
enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

// UTF-16 when the text starts with its byte order mark, as a spreadsheet's "Unicode Text" does;
// else UTF-8. A UTF-8 text cannot start so: neither byte is ever UTF-8.
TextEncoding encodingByByteOrderMark(const QByteArray &start);
// The encoding of a log whose first bytes are `start`: by its byte order mark, else UTF-8 when
// the start is UTF-8 (a character cut at its end aside) or holds a character of several bytes
// in UTF-8 among bytes that are not, else Windows-1252, as older Windows programs write ("°" as
// the one byte B0).
TextEncoding guessedEncoding(const QByteArray &start);
// "UTF-16LE", "Windows-1252": as the report names it.
QString encodingName(TextEncoding encoding);
// `bytes` in UTF-8, all of them read at once; a character cut at their end is dropped.
QByteArray toUtf8(const QByteArray &bytes, TextEncoding encoding);

// Decodes a text piece by piece into UTF-8: a character cut between two pieces is kept for the
// next one. A byte order mark stays as the UTF-8 one, which the readers drop as they do in a
// UTF-8 text. Never made for UTF-8, which the readers take as it is.
class TextDecoder {
public:
    explicit TextDecoder(TextEncoding encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // Appends the UTF-8 of `size` more bytes to `out`.
    void decode(const char *data, int size, QByteArray &out);
    // Forgets what was cut, for a reading from the start again.
    void restart();
    TextEncoding textEncoding() const { return encoding; }

private:
    TextEncoding encoding;
    std::unique_ptr<QTextDecoder> decoder;
    QString pendingHighSurrogate;
};

#endif
