# SPDX-License-Identifier: GPL-3.0-or-later

"""Compares the readings of a KMZ, as GDAL reads it, with those of the GeoJSON and the CSV
written beside it, as GDAL reads them: the same readings in the same order, at the same
positions, with the same time, band and values; numbers as numbers where a column holds
numbers, text where it does not.

Usage: gisreadercheck.py KMZ_AS_GEOJSON GEOJSON_AS_GDAL CSV_AS_GDAL RAW_GEOJSON DOC_KML PX_LOG
                         KMZ_TRACK_AS_GEOJSON
The first three are ogr2ogr's GeoJSON of each file (the KMZ's readings), RAW_GEOJSON the converter's own file (for
its property order), DOC_KML the KMZ's doc.kml (for each reading's style), PX_LOG the log, whose
header gives the columns, and the last ogr2ogr's GeoJSON of the KMZ's track."""
import csv
import json
import math
import re
import sys
import xml.etree.ElementTree as ElementTree

kmz_json, geojson_json, csv_json, raw_geojson, doc_kml, px_log, kmz_track = sys.argv[1:8]
failures = []


def fail(text):
    failures.append(text)


def features(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)["features"]


def number_or_none(text):
    """The number a PX value stands for; None for a mark of a missing value or no value."""
    if text is None or text == "":
        return None
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def gdal_time(text):
    """GDAL's DateTime as ISO 8601 UTC, whichever way the driver gave it."""
    if text is None:
        return None
    match = re.fullmatch(r"(\d{4})[-/](\d\d)[-/](\d\d)[T ](\d\d:\d\d:\d\d(?:\.\d+)?)(Z|\+00(?::?00)?)?", text)
    return f"{match[1]}-{match[2]}-{match[3]}T{match[4]}Z" if match else text


with open(px_log, encoding="utf-8") as file:
    px_rows = list(csv.reader(line for line in file if not line.startswith("#")))
header = px_rows.pop(0)


def kmz_field(name):
    """A column's name as GDAL's KML driver gives it: as the KMZ's schema names it."""
    return name


# GDAL merges fields whose names differ in case only: for those the PX log itself is the
# reference, its rows being the readings when all were placed.
kmz_names = [kmz_field(name) for name in header]
merged = {name for name in kmz_names if [n.lower() for n in kmz_names].count(name.lower()) > 1}
with open(raw_geojson, encoding="utf-8") as file:
    raw = [f for f in json.load(file)["features"] if f["geometry"]["type"] == "Point"]
own = ["time_utc", "band", "band_color"]
gis_names = [name for name in raw[0]["properties"] if name not in own]
if len(gis_names) != len(header):
    fail(f"the GeoJSON has {len(gis_names)} PX columns, the log {len(header)}")

ns = {"kml": "http://www.opengis.net/kml/2.2"}
document = ElementTree.parse(doc_kml).getroot()
# The readings are a document of their own inside the KMZ's, for their schema.
folders = [folder for folder in document.iter()
           if folder.tag in ("{http://www.opengis.net/kml/2.2}Folder",
                             "{http://www.opengis.net/kml/2.2}Document")
           and folder.findtext("kml:name", namespaces=ns) == "Readings"]
kmz_bands = []
for placemark in folders[0].findall("kml:Placemark", ns):
    style = placemark.findtext("kml:styleUrl", namespaces=ns)
    kmz_bands.append(int(style[len("#band-"):]) if style.startswith("#band-") else None)

# A column the converter gave as numbers: a number in one reading at least, text in none.
numeric = {name: any(isinstance(f["properties"][name], (int, float)) for f in raw) and
           not any(isinstance(f["properties"][name], str) for f in raw) for name in gis_names}
print("numeric columns:", [name for name in gis_names if numeric[name]])
kmz = features(kmz_json)
points = [f for f in features(geojson_json) if f["geometry"]["type"] == "Point"]
lines = [f for f in features(geojson_json) if f["geometry"]["type"] != "Point"]
rows = features(csv_json)
print(f"readings: KMZ {len(kmz)}, GeoJSON {len(points)}, CSV {len(rows)}; "
      f"GeoJSON track features: {len(lines)}")
if not (len(kmz) == len(points) == len(rows) == len(kmz_bands)) or not kmz:
    fail("the files hold different numbers of readings")


def steps(features):
    """Each step of the lines between two fixes; the KMZ's lone fixes are points, no lines."""
    found = set()
    for feature in features:
        geometry = feature["geometry"]
        if geometry is None or geometry["type"] not in ("LineString", "MultiLineString"):
            continue
        lines = geometry["coordinates"] if geometry["type"] == "MultiLineString" else \
            [geometry["coordinates"]]
        for line in lines:
            found.update((tuple(a), tuple(b)) for a, b in zip(line, line[1:]))
    return found


if any(f["geometry"]["type"] != "MultiLineString" for f in lines) or not lines:
    fail("the track is not drawn by MultiLineStrings")
if steps(lines) != steps(features(kmz_track)):
    fail("the GeoJSON's track is not the KMZ's")

for index, (k, g, c) in enumerate(zip(kmz, points, rows)):
    where = f"reading {index + 1}"
    kp, gp, cp = k["properties"], g["properties"], c["properties"]
    if k["geometry"]["coordinates"] != g["geometry"]["coordinates"]:
        fail(f"{where}: KMZ at {k['geometry']['coordinates']}, GeoJSON at {g['geometry']['coordinates']}")
    csv_position = c["geometry"]["coordinates"][:2] if c["geometry"] else None
    if csv_position != k["geometry"]["coordinates"][:2]:
        fail(f"{where}: CSV point at {csv_position}")
    altitude = k["geometry"]["coordinates"][2:3]
    if [cp.get("altitude")] != altitude and not (cp.get("altitude") is None and not altitude):
        fail(f"{where}: CSV altitude {cp.get('altitude')}, KMZ {altitude}")
    if [cp.get("longitude"), cp.get("latitude")] != k["geometry"]["coordinates"][:2]:
        fail(f"{where}: CSV latitude and longitude fields")
    times = {gdal_time(kp.get("timestamp")), gdal_time(gp.get("time_utc")),
             gdal_time(cp.get("time_utc"))}
    if len(times) != 1:
        fail(f"{where}: times {times}")
    if not (kmz_bands[index] == gp.get("band") == cp.get("band")):
        fail(f"{where}: bands KMZ {kmz_bands[index]}, GeoJSON {gp.get('band')}, "
             f"CSV {cp.get('band')}")
    for column, (px_name, gis_name) in enumerate(zip(header, gis_names)):
        if kmz_names[column] in merged:
            if len(px_rows) != len(kmz):
                continue
            text = px_rows[index][column].strip()
        else:
            text = kp.get(kmz_names[column])
        value = gp.get(gis_name)
        # GDAL's CSV driver drops the quotes inside a quoted name of its header.
        csv_value = cp.get(gis_name.replace('"', ""))
        if csv_value == "":
            csv_value = None
        # ogr2ogr's GeoJSON writes text that reads as a JSON object or array as that value.
        text, value, csv_value = (json.dumps(v) if isinstance(v, (dict, list)) else v
                                  for v in (text, value, csv_value))
        if numeric[gis_name]:
            expected = number_or_none(text)
        else:
            expected = text if text != "" else None
        # GDAL's LIBKML driver reads the text of a SimpleData without its blanks at either end,
        # which the KMZ holds and the GeoJSON and CSV keep.
        if isinstance(expected, str) and isinstance(value, str) and value.strip() == expected:
            expected = value
        if not (value == expected and csv_value == expected and
                (expected is None or type(value) is type(csv_value) or
                 isinstance(expected, float))):
            fail(f"{where}, column {px_name!r}: KMZ {text!r}, GeoJSON {value!r}, CSV {csv_value!r}")
    # A column of numbers stays one in both: its value is a number or null, never text.
    for gis_name in gis_names:
        if isinstance(gp.get(gis_name), (int, float)) != numeric[gis_name] and \
                gp.get(gis_name) is not None:
            fail(f"{where}, column {gis_name!r}: GDAL typed it otherwise than the file")

# The CSV as an RFC 4180 reader other than GDAL reads it: the header's names whole, quotes and
# all, and a row per reading.
with open(raw_geojson[:-len(".geojson")] + ".csv", encoding="utf-8", newline="") as file:
    table = list(csv.reader(file))
if table[0] != ["time_utc", "latitude", "longitude", "altitude", "band"] + gis_names:
    fail(f"the CSV's header as Python reads it: {table[0]}")
if len(table) != len(points) + 1 or any(len(row) != len(table[0]) for row in table):
    fail("the CSV's rows as Python reads them")

for text in failures[:20]:
    print("FAIL:", text)
if failures:
    sys.exit(1)
print("ok: the same readings, positions, times, bands and values")
