#ifndef PENDRIX_KMLWRITER_H
#define PENDRIX_KMLWRITER_H

#include "colorbands.h"
#include "matcher.h"
#include "track.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>
#include <optional>

// Names of the images inside the KMZ: a dot in each band's colour (band -1: no value), a dot in
// the track's colour for lone fixes, and the legend.
QString dotImagePath(int band);
inline const char *const trackDotImagePath = "files/dot-track.png";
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

    // `bands` is empty when no channel has numbers; then there is no legend.
    void begin(const QString &documentName, const std::optional<ColorBands> &bands);
    void writeTrack(const std::vector<Fix> &fixes, TimeMs maxGap);
    void beginReadings();
    // `band` is -1 for a reading without a value of the colour channel.
    void writeReading(TimeMs time, const Match &position, int band, const QString &name,
                      const QStringList &columnNames, const QList<QByteArray> &values);
    void end();

    bool hasError() const { return xml.hasError(); }

private:
    void writeStyles(const std::optional<ColorBands> &bands);

    QXmlStreamWriter xml;
};

#endif
