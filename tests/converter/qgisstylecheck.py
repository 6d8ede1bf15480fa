# SPDX-License-Identifier: GPL-3.0-or-later

"""Opens the GeoJSON written beside a KMZ in QGIS, headless, and checks that QGIS applies the
style beside it by itself: a graduated renderer with a class for each of the KMZ's bands in the
band's colour, one for readings without a value in grey, one drawing the track as a line; that
each reading is drawn in the colour of its style in the KMZ; and that a map of the layer shows
the bands' colours and the track's.

Usage: qgisstylecheck.py GEOJSON DOC_KML PNG (the map; beside it the zoomed one and the track's)"""
import sys
import xml.etree.ElementTree as ElementTree

from qgis.core import (QgsApplication, QgsExpressionContext, QgsExpressionContextUtils,
                       QgsMapRendererCustomPainterJob, QgsMapSettings, QgsRectangle,
                       QgsRenderContext,
                       QgsVectorLayer)
from qgis.PyQt.QtCore import QSize
from qgis.PyQt.QtGui import QColor, QImage, QPainter

geojson, doc_kml, png = sys.argv[1:4]
failures = []


def fail(text):
    failures.append(text)
    if len(failures) <= 10:
        print("FAIL:", text)


# The KMZ's styles: band number to colour, from KML's aabbggrr.
kml = "{http://www.opengis.net/kml/2.2}"
document = ElementTree.parse(doc_kml).getroot()
kmz_colours = {}
for style in document.iter(kml + "Style"):
    colour = style.findtext(f"{kml}IconStyle/{kml}color")
    if colour and style.get("id"):
        kmz_colours[style.get("id")] = "#" + colour[6:8] + colour[4:6] + colour[2:4]
kmz_bands = {int(name[len("band-"):]): colour for name, colour in kmz_colours.items()
             if name.startswith("band-")}
reading_styles = {}
for placemark in document.iter(kml + "Placemark"):
    when = placemark.findtext(f"{kml}TimeStamp/{kml}when")
    style = placemark.findtext(kml + "styleUrl") or ""
    # The readings, not the summary's placemarks, which have styles of their own.
    if when and (style.startswith("#band-") or style == "#no-value"):
        reading_styles[when] = kmz_colours[style[1:]]

app = QgsApplication([], False)
app.initQgis()
layer = QgsVectorLayer(geojson, "readings", "ogr")
if not layer.isValid():
    fail("QGIS cannot open the GeoJSON")
    sys.exit(1)
renderer = layer.renderer()
print(f"QGIS: {layer.featureCount()} features, renderer {renderer.type()}")
if renderer.type() != "graduatedSymbol":
    fail("the style beside the GeoJSON was not applied")
    sys.exit(1)
ranges = renderer.ranges()
band_ranges = [r for r in ranges if r.label() not in ("no value", "GPS track")]
print(f"classes: {[(r.label(), r.symbol().color().name()) for r in ranges]}")
if len(band_ranges) != len(kmz_bands):
    fail(f"{len(band_ranges)} band classes, the KMZ has {len(kmz_bands)} bands")
if sorted(r.symbol().color().name() for r in band_ranges) != sorted(kmz_bands.values()):
    fail("the band classes' colours are not the KMZ's")
grey = [r for r in ranges if r.label() == "no value"]
if len(grey) != 1 or grey[0].symbol().color().name() != kmz_colours["no-value"]:
    fail("no grey class for readings without a value")
track = [r.symbol() for r in ranges if r.label() == "GPS track"]
if len(track) != 1 or track[0].type() != 1:  # a line symbol
    fail("the track is not drawn as a line")
track_colour = track[0].color().name() if track else None

# Each reading in its KMZ colour, as the renderer picks its class.
context = QgsRenderContext()
context.setExpressionContext(
    QgsExpressionContext(QgsExpressionContextUtils.globalProjectLayerScopes(layer)))
renderer.startRender(context, layer.fields())
readings = 0
for feature in layer.getFeatures():
    context.expressionContext().setFeature(feature)
    symbol = renderer.symbolForFeature(feature, context)
    colour = symbol.color().name() if symbol else None
    if feature.geometry().type() == 0:  # a point
        readings += 1
        when = feature["time_utc"]
        when = when.toString("yyyy-MM-ddTHH:mm:ssZ") if hasattr(when, "toString") else when
        if colour != reading_styles.get(when):
            fail(f"reading at {when}: QGIS draws {colour}, the KMZ {reading_styles.get(when)}")
    elif symbol is None or symbol.type() != 1 or colour != track_colour:
        fail("the track is not drawn with the track's line")
renderer.stopRender(context)
if readings != len(reading_styles):
    fail(f"{readings} readings in QGIS, {len(reading_styles)} in the KMZ")



def render(shown, extent, path):
    """The colours of a map of the layer `shown` over `extent`, with their pixel counts."""
    settings = QgsMapSettings()
    settings.setLayers([shown])
    settings.setDestinationCrs(shown.crs())
    settings.setExtent(extent)
    settings.setOutputSize(QSize(600, 600))
    image = QImage(settings.outputSize(), QImage.Format_ARGB32)
    image.fill(QColor("white"))
    painter = QPainter(image)
    job = QgsMapRendererCustomPainterJob(settings, painter)
    job.start()
    job.waitForFinished()
    painter.end()
    image.save(path)
    seen = {}
    for y in range(image.height()):
        for x in range(image.width()):
            name = QColor(image.pixel(x, y)).name()
            seen[name] = seen.get(name, 0) + 1
    return seen


# The whole survey shows the colour of every band in use. Zoomed in, where the dots no longer
# cover it, the track shows as well, beneath them.
whole = render(layer, layer.extent().buffered(0.001), png)
in_use = set(reading_styles.values())
missing = sorted(in_use - set(whole))
print(f"whole map: {len(whole)} colours; of the {len(in_use)} reading colours missing: "
      f"{missing or 'none'}")
if missing:
    fail(f"the map lacks the colours {missing}")
# Around the first reading, a fiftieth of the survey wide.
first = next(f for f in layer.getFeatures() if f.geometry().type() == 0).geometry().asPoint()
half = max(layer.extent().width(), layer.extent().height()) / 100
zoomed = render(layer, QgsRectangle(first.x() - half, first.y() - half, first.x() + half, first.y() + half),
                png.replace(".png", "-zoomed.png"))
print(f"zoomed map: {zoomed.get(track_colour, 0)} pixels of the track's colour")
if zoomed.get(track_colour, 0) == 0:
    fail("the zoomed map shows no track")
# Where QGIS offers the file's points and lines as two layers, the lines take the style too.
lines = QgsVectorLayer(geojson + "|geometrytype=LineString25D", "track", "ogr")
if not lines.isValid() or lines.renderer().type() != "graduatedSymbol":
    fail("the track's own layer does not take the style")
else:
    track_map = render(lines, lines.extent(), png.replace(".png", "-track.png"))
    print(f"the track's own layer: {track_map.get(track_colour, 0)} pixels of its colour")
    if track_map.get(track_colour, 0) == 0:
        fail("the track's own layer draws no track")
if len(failures) > 10:
    print(f"... {len(failures)} failures in all")
sys.exit(1 if failures else 0)
