// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_XMLGUARD_H
#define PENDRIX_XMLGUARD_H

#include "xmlmarkup.h"

#include <QIODevice>

// The limits of the XML GPS readers (GPX, TCX, KML), stated in docs/converter.md.
//
// QXmlStreamReader keeps a whole text run, comment, tag or DOCTYPE in memory until it ends,
// so one that never ends would take all memory; and nesting costs memory per level.
constexpr qint64 longestXmlToken = qint64{64} << 20;
constexpr int deepestXmlNesting = 1000;
// Blanks before the XML declaration are moved behind it when the declaration ends within the
// document's first bytes, this many; the scanner lets them pass only then.
constexpr int movedDeclarationEnd = 4096;

// Lies between a log and QXmlStreamReader and passes the bytes on, following the markup
// (xmlmarkup.h) to know how long the current token is and how deep the elements nest. When a
// limit is passed it ends the input there: the parser then stops with a premature end, and
// limitHit() says why.
//
// A document in UTF-8 (declared so, or without a declared encoding) that holds bytes that are
// no UTF-8, as programs write that take Latin-1 for UTF-8, has each such byte passed on as the
// Latin-1 character it is; the parser would otherwise stop there as at damage.
//
// Blanks before the XML declaration, as some sites export, are passed on after it instead:
// the parser refuses a declaration anywhere but at the very start, and the blanks say nothing.
// The bytes after the declaration keep their lines and offsets.
class XmlGuard : public QIODevice {
public:
    enum class Limit { None, Token, Nesting };

    explicit XmlGuard(QIODevice &source);

    bool isSequential() const override { return true; }
    Limit limitHit() const { return limit; }
    // The line on which the token that passed the limit starts (or the element that is too
    // deep).
    qint64 limitLine() const { return tokenLine; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char * /*data*/, qint64 /*size*/) override { return -1; }

private:
    // Follows data[0…size); false when a limit is passed.
    bool follow(const char *data, qint64 size);
    // Whether the first bytes declare an encoding other than UTF-8.
    static bool declaresOtherEncoding(const QByteArray &start);
    // Appends data[0…size) to `pending` as valid UTF-8; keeps an incomplete sequence at the end
    // for the next call unless `atEnd`.
    void appendRepaired(const char *data, qint64 size, bool atEnd);

    QIODevice &source;
    bool firstRead = true;
    bool repairs = true;
    // The blanks before the declaration, moved after it: what the input opens with.
    static QByteArray blanksMovedAfterDeclaration(const QByteArray &start);
    QByteArray opening; // to be passed on before the rest of the source
    QByteArray raw;     // read from the source, not passed on yet
    QByteArray pending; // to be passed on
    qint64 pendingAt = 0;
    XmlMarkup markup;
    qint64 tokenBytes = 0;
    qint64 line = 1;
    qint64 tokenLine = 1;
    int depth = 0;
    Limit limit = Limit::None;
};

#endif
