// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_XMLTEXT_H
#define PENDRIX_XMLTEXT_H

#include "timeparse.h"

#include <QByteArray>
#include <QStringRef>
#include <QXmlStreamReader>
#include <optional>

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

#endif
