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
    QMap<QString, QString> data; // of Data and of SimpleData alike: name, value
    QStringList schemaUrls;      // of each SchemaData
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
    QMap<QString, QString> styleBalloons;    // style id: its BalloonStyle text
    QMap<QString, QString> styleParents;     // style id: the name of its document, "" for the top
    QStringList documentChildOrder;          // element names directly under Document
    QStringList folderNames;                 // of the folders and documents inside it
    QStringList readingsChildOrder;          // element names directly under "Readings"
    QStringList schemaIds;                   // of each Schema, wherever it is
    QStringList schemaNames;
    QStringList schemaFields; // "name type" of each SimpleField of the schemas, in order
    QStringList trackParts;   // coordinates of each LineString and Point of the folder "GPS track"
    QStringList trackStyles;  // styleUrl of each placemark of the folder "GPS track"
    QVector<KmlPlacemark> readings; // the placemarks of the folder "Readings"
    QString snippet;                // the document's own
    QString description;
    // The placemarks of the folder "Summary" and of the readings at or above an alarm level,
    // by folder name.
    QMap<QString, QVector<KmlPlacemark>> summaryFolders;
    QStringList overlayIcons;
    QStringList overlaySizes;   // "x y xunits yunits" of each overlay's size
    QStringList overlayParents; // the name of the folder each overlay is in, "" for Document
};

KmlDocument parseKml(const QByteArray &kml);

#endif
