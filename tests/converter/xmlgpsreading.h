// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TESTS_XMLGPSREADING_H
#define PENDRIX_TESTS_XMLGPSREADING_H

#include "gpslog.h"
#include "xmlgps.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

// GPX and TCX documents made up in the tests, and their reads by the lean scanner and by
// QXmlStreamReader side by side.

QByteArray gpx(const QByteArray &body, const QByteArray &root = "<gpx version=\"1.1\" "
                                                                "xmlns=\"http://www.topografix."
                                                                "com/GPX/1/1\">");
extern const QByteArray pointA;
extern const QByteArray pointB;
extern const QByteArray pointC;
// The fixes of pointA, pointB and pointC as fixTexts() words them.
extern const QString fixA;
extern const QString fixB;
extern const QString fixC;

QByteArray tcx(const QByteArray &trackpoints);
QByteArray trackpoint(const QByteArray &time, const QByteArray &latitude = "47.5",
                      const QByteArray &longitude = "8.25");

// What the lean scanner made of a file: whether it read it to the end, its fixes and its skips
// as the report words them.
struct Scanned {
    bool read = false;
    QStringList fixes;
    QString skipSummary;
    QStringList skipExamples;

    bool operator==(const Scanned &other) const
    {
        return read == other.read && fixes == other.fixes && skipSummary == other.skipSummary &&
               skipExamples == other.skipExamples;
    }
};

Scanned scanWith(const XmlGpsReaders &readers, QIODevice &device, const QString &fileName,
                 const GpsLogOptions &options = {});

// The scanner reads the bytes alike however they come: in one read, in two cut at each place
// in turn (a small file stands for the blocks of a large one, whose seams may fall anywhere),
// and a few bytes at a time.
void checkScannerSeams(const QByteArray &content, const XmlGpsReaders &readers,
                       const QString &fileName, const GpsLogOptions &options = {});

// Reads `content` three ways: in full as the converter does (the scanner, else Qt), with
// QXmlStreamReader alone and with the lean scanner alone. All that read to the end give the
// same fixes and skips; `scanned` tells whether the scanner reads it or leaves it to Qt.
void checkXmlReads(const QByteArray &content, const QString &fileName, const QString &format,
                   const XmlGpsReaders &readers, const GpsLogOptions &options = {});

#endif
