// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_XMLPROLOG_H
#define PENDRIX_XMLPROLOG_H

#include <QByteArray>
#include <QString>

// The root element of an XML document, from its first bytes. Only the markup before the root
// and the root's tag are looked at: the text of the document may be in any encoding, or even
// damaged, and the root still tells the format.
struct XmlRoot {
    QString name; // local name, empty when the bytes are no XML document
    QString namespaceUri;
    QString version; // the root's "version" attribute
};
XmlRoot xmlRootOf(const QByteArray &start);
// Whether the bytes start an XML document in UTF-16 (with or without a byte order mark).
bool isUtf16Xml(const QByteArray &start);

#endif
