# SPDX-License-Identifier: GPL-3.0-or-later

# Opens a KMZ in QGIS as a user would (every layer GDAL finds in its doc.kml) and renders the
# full extent of all layers once, as the first full image of the map canvas. Prints the wall
# time from the start of this process to the finished image, and the layers with their feature
# counts. Usage: QT_QPA_PLATFORM=offscreen python3 qgisfirstimage.py KMZ PNG_OUT [PIXELS]
import os
import sys
import time

started = time.time()

from qgis.core import (  # noqa: E402
    QgsApplication,
    QgsMapRendererSequentialJob,
    QgsMapSettings,
    QgsDataProvider,
    QgsRectangle,
    QgsVectorLayer,
)
from qgis.PyQt.QtCore import QSize  # noqa: E402
from qgis.PyQt.QtGui import QColor  # noqa: E402

kmz, png = sys.argv[1], sys.argv[2]
pixels = int(sys.argv[3]) if len(sys.argv) > 3 else 1200
app = QgsApplication([], False)
app.initQgis()

source = "/vsizip/" + os.path.abspath(kmz) + "/doc.kml"
# The sublayers as the "add vector layer" dialog lists them: "index!!::!!name!!::!!count...".
probe = QgsVectorLayer(source, "probe", "ogr")
names = [entry.split(QgsDataProvider.SUBLAYER_SEPARATOR)[1]
         for entry in probe.dataProvider().subLayers()]
del probe
layers = []
for name in names:
    layer = QgsVectorLayer(source + "|layername=" + name, name, "ogr")
    if not layer.isValid():
        sys.exit("QGIS could not open the layer %s of %s" % (name, kmz))
    layers.append(layer)
if not layers:
    sys.exit("QGIS found no layer in %s" % kmz)
extent = QgsRectangle()
extent.setMinimal()
for layer in layers:
    if layer.featureCount() > 0:
        extent.combineExtentWith(layer.extent())

settings = QgsMapSettings()
settings.setLayers(list(reversed(layers)))  # the first layer listed is drawn on top
settings.setDestinationCrs(layers[0].crs())
settings.setBackgroundColor(QColor("white"))
settings.setOutputSize(QSize(pixels, pixels))
settings.setExtent(extent.buffered(extent.width() * 0.02))
job = QgsMapRendererSequentialJob(settings)
job.start()
job.waitForFinished()
image = job.renderedImage()
finished = time.time()
if job.errors():
    sys.exit("QGIS could not draw %s: %s" % (kmz, job.errors()[0].message))
image.save(png)
print("first image %.2f s after start (%.2f s rendering); %d x %d; layers: %s" % (
    finished - started, job.renderingTime() / 1000.0, image.width(), image.height(),
    ", ".join("%s (%d)" % (l.name(), l.featureCount()) for l in layers)))
sys.stdout.flush()
# Leaving now, as a user would see the image: QGIS's own teardown is not part of the time.
os._exit(0)
