// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMLWRITER_H
#define PENDRIX_KMLWRITER_H

#include "colorbands.h"
#include "matcher.h"
#include "track.h"

#include <QIODevice>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>
#include <optional>
#include <utility>
#include <vector>

// Names of the images inside the KMZ: the white dot that each style tints to its own colour,
// and the legend.
inline const char *const dotImagePath = "files/dot.png";
inline const char *const legendImagePath = "files/legend.png";

// The colour of the drawn track.
inline QColor trackColor()
{
    return {0xd6, 0x6b, 0x2e};
}

// Writes doc.kml as it goes, in the element order of the OGC KML 2.2 schema: the document's
// styles and legend, the folder "GPS track", then the folder "Readings" one placemark at a time.
class KmlWriter {
public:
    explicit KmlWriter(QIODevice *device);

    // `bands` is empty when no channel has numbers; then there is no legend. `legendSize` is
    // the legend image's own size in pixels.
    void begin(const QString &documentName, const std::optional<ColorBands> &bands,
               QSize legendSize);
    void writeTrack(const std::vector<Fix> &fixes, TimeMs maxGap);
    void beginReadings();
    // `band` is -1 for a reading without a value of the colour channel. `name` is also its
    // description. `fieldNames` are the columns' names in the KMZ (see kmlFieldNames()).
    void writeReading(TimeMs time, const Match &position, int band, const QString &name,
                      const QStringList &fieldNames, const QList<QByteArray> &values);
    void end();

    // True from the first write the device refused; what is written after it is dropped, and
    // the caller should stop.
    bool hasError() const { return writeFailed; }

private:
    void writeStyles(const std::optional<ColorBands> &bands);
    void writeLegend(QSize size);
    void writeTrackLines(const std::vector<Fix> &fixes,
                         const std::vector<std::pair<std::size_t, std::size_t>> &lines);
    // Hands the text written so far to the device once there is enough of it, or all of it.
    void passOn(bool all = false);
    // Moves what the XML writer has formatted into `bytes`, ahead of what comes next.
    void takeWrittenText();

    QIODevice *device;
    // The writer formats into this text and the device gets it as UTF-8 in large pieces: one
    // device write for each of the many small pieces of a placemark would cost more than the
    // formatting itself.
    QString pending;
    QXmlStreamWriter xml;
    // UTF-8 on its way to the device. Readings, a million in a long survey, are formatted
    // straight into it, without the XML writer's text.
    QByteArray bytes;
    QStringList escapedNamesOf;
    QList<QByteArray> escapedNames;
    bool writeFailed = false;
};

#endif
