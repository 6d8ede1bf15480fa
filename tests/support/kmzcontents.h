// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TESTS_KMZCONTENTS_H
#define PENDRIX_TESTS_KMZCONTENTS_H

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// A KMZ read back the way a viewer reads it: the zip entries, then doc.kml parsed.
struct ZipEntry {
    QString name;
    bool deflated = false;
    QByteArray data;
};

// Empty when the file is no readable zip archive.
QVector<ZipEntry> readZip(const QString &path);

struct KmlPlacemark {
    QString name;
    QString description;
    QString when;
    QString styleUrl;
    QMap<QString, QString> data;
    QString coordinates;
    QStringList childOrder; // element names in document order
};

struct KmlDocument {
    bool parsed = false;
    QString error;
    QString name;
    QStringList styleIds;
    QMap<QString, QString> styleIcons;       // style id: its icon's href
    QMap<QString, QString> styleIconColors;  // style id: its IconStyle colour, aabbggrr
    QMap<QString, QString> styleLabelColors; // style id: its LabelStyle colour, aabbggrr
    QStringList documentChildOrder;          // element names directly under Document
    QStringList folderNames;
    QStringList trackParts;         // coordinates of each LineString and Point of the track
    QStringList trackStyles;        // styleUrl of each placemark of the track
    QVector<KmlPlacemark> readings; // the placemarks of the folder "Readings"
    QStringList overlayIcons;
    QStringList overlaySizes; // "x y xunits yunits" of each overlay's size
};

KmlDocument parseKml(const QByteArray &kml);

#endif
