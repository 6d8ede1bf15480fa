// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMLWRITER_H
#define PENDRIX_KMLWRITER_H

#include "colorbands.h"
#include "matcher.h"
#include "readingballoon.h"
#include "track.h"

#include <QIODevice>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Names of the images inside the KMZ: the white dot that each style tints to its own colour,
// and the legend. QGIS draws an icon of GDAL's style as a hollow square unless the icon's name
// holds one of OGR's symbol names; "ogr-sym-3" is its filled circle, drawn in the icon colour.
// In the name itself, not after a "#": an icon link is a file's name to every other viewer.
inline const char *const dotImagePath = "files/dot-ogr-sym-3.png";
inline const char *const legendImagePath = "files/legend.png";

// The colour of the drawn track.
inline QColor trackColor()
{
    return {0xd6, 0x6b, 0x2e};
}

// Text from the logs without the characters that XML 1.0 cannot carry.
QString xmlSafeText(const QString &text);

// Parts of the document's head that others write, each in its place of the schema's order:
// the description after the name, and the first features after the styles.
struct KmlHeadParts {
    std::function<void(QXmlStreamWriter &)> description;
    std::function<void(QXmlStreamWriter &)> features;
};

// Writes doc.kml as it goes, in the element order of the OGC KML 2.2 schema: the track's
// styles, the folder "GPS track", then the document "Readings": the readings' styles, the
// schema of their values, the legend, and one placemark at a time; and after it the folders
// whose content the readings settle.
class KmlWriter {
public:
    explicit KmlWriter(QIODevice *device);

    // The columns of the readings, before begin(): their names in the KMZ (see kmlFieldNames())
    // and which of them hold numbers (see ChannelStats::isNumberInEveryPlacedReading()).
    void setReadingFields(const QStringList &fieldNames, const std::vector<bool> &numeric);

    // `bands` is empty when no channel has numbers; then there is no legend. `legendSize` is
    // the legend image's own size in pixels.
    void begin(const QString &documentName, const std::optional<ColorBands> &bands,
               QSize legendSize);
    void writeTrack(const std::vector<Fix> &fixes, TimeMs maxGap);
    // Before begin().
    void setHeadParts(KmlHeadParts parts) { head = std::move(parts); }
    // `region` is the readings' KML Region, if any (see appendRegion()).
    void beginReadings(const QByteArray &region = {});
    // The readings of this writer take the styles of this prefix ("alarm-band-3"), and the
    // schema of this id.
    void setStylePrefix(const QByteArray &prefix) { stylePrefix = prefix; }
    void setSchemaId(const QByteArray &id) { schemaId = id; }
    // Hands all that is written to the device: of a writer of placemarks alone.
    void flush() { passOn(true); }
    // Closes the document "Readings" and opens one named `name` with the `styles`, the schema
    // `placemarksSchemaId` and the placemarks that `placemarks` holds, from where it stands to
    // its end; end() closes it.
    void writeDocumentFrom(const QString &name, QIODevice &placemarks,
                           const QByteArray &placemarksSchemaId,
                           const std::function<void(QXmlStreamWriter &)> &styles);
    // `band` is -1 for a reading without a value of the colour channel. `fieldNames` are the
    // columns' names in the KMZ, those given to setReadingFields().
    void writeReading(TimeMs time, const Match &position, int band, const QString &name,
                      const QStringList &fieldNames, const QList<QByteArray> &values);
    // Ends the document "Readings", or the one writeDocumentFrom() began; what follows it, such
    // as the folder "Overview", comes as KML text through writeKml(), in pieces of any size.
    void endReadings();
    void writeKml(const QByteArray &kml);
    // The folder "Track by value": the track in the colours of the readings along it, from
    // the band of each fix (see TrackBands). After endReadings().
    void writeTrackByValue(const std::vector<Fix> &fixes, const ColorBands &bands, TimeMs maxGap);
    // Ends the readings' document too, unless it was ended.
    void end();

    // True from the first write the device refused; what is written after it is dropped, and
    // the caller should stop.
    bool hasError() const { return writeFailed; }

private:
    // The styles of the track, or those of the readings.
    void writeStyles(const std::optional<ColorBands> &bands, bool ofReadings);
    void writeSchema(const QByteArray &id);
    void writeLegend(QSize size);
    void writeTrackLines(const std::vector<Fix> &fixes,
                         const std::vector<std::pair<std::size_t, std::size_t>> &lines);
    // Without the altitude where the line lies on the ground whatever it is.
    void writeLineString(const Fix *points, std::size_t count, bool withAltitude = true);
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
    QStringList readingFields;
    std::vector<bool> numericFields;
    // Written at the head of the document "Readings"; the legend only when there are bands.
    std::optional<ColorBands> readingBands;
    std::optional<QSize> legendToWrite;
    bool writeFailed = false;
    KmlHeadParts head;
    QByteArray stylePrefix;
    QByteArray schemaId = readingSchemaId;
    bool readingsEnded = false;
};

#endif
