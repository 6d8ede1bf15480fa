#ifndef PENDRIX_XMLGPS_H
#define PENDRIX_XMLGPS_H

#include "gpsformat.h"
#include "timeparse.h"
#include "xmlguard.h"
#include "xmlscanner.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <functional>
#include <optional>

// What the XML GPS formats (GPX, TCX, KML) share.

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

// Both below take at most 48 characters besides the blanks around them, so that a reader
// may keep them in a small buffer of its own and still read what another reader reads.
constexpr int longestXmlValue = 48;

// An xsd:dateTime as GPX, TCX and KML write it (DateTimeForm::Xml), with blanks around it; a
// time without an offset is UTC.
std::optional<TimeMs> parseXmlDateTime(const char *data, int size);
// An xsd:decimal or xsd:double (parseDecimal), with blanks around it.
std::optional<double> parseXmlNumber(const char *data, int size);

// QXmlStreamReader's text as bytes, into a buffer that is reused from call to call (ASCII is
// all that numbers and times are made of; anything else becomes '?').
void toAsciiInto(const QStringRef &text, QByteArray &buffer);
// The text of the current element, read up to its end tag, into a reused buffer: no string is
// made for it. The text of child elements is left out.
void readElementBytes(QXmlStreamReader &xml, QByteArray &buffer);

// Hands the points a lean scanner passed over on to the report, as a full reader would have.
void reportSkips(const ScannedSkips &skips, GpsSource &source);

// The two ways of reading an XML GPS format: the lean scanner (xmlscanner.h), which returns
// false where it gives up and has then handed nothing to `skips`, and the full read with
// QXmlStreamReader, which reads whatever XML holds and words any damage.
struct XmlGpsReaders {
    bool (*scan)(QIODevice &device, Track &track, ScannedSkips &skips,
                 const std::function<void(qint64)> &progress);
    GpsReadResult (*readWithQt)(QIODevice &device, GpsSource &source, Track &track);
};
// Reads the file with the scanner; where it gives up, the fixes it found are dropped and the
// file is read again from its start with QXmlStreamReader, so that the result is always the
// full parser's.
GpsReadResult readXmlGps(GpsSource &source, Track &track, const XmlGpsReaders &readers);

// How a QXmlStreamReader that reads through `guard` ended: at the end, at a limit of the
// guard, or at damage (where and why).
GpsReadResult xmlEnding(const QXmlStreamReader &xml, const XmlGuard &guard);

#endif
