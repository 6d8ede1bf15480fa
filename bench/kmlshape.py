# SPDX-License-Identifier: GPL-3.0-or-later

# Prints what a doc.kml is made of that the readers' cost depends on, as
# "LINESTRINGS MAX_POINTS PLACEMARKS": its LineStrings, the points of the longest, and its
# placemarks. Reads the file through mmap, so that a doc.kml of several hundred MB costs no
# memory of its own. Usage: python3 kmlshape.py DOC_KML
import mmap
import re
import sys

with open(sys.argv[1], "rb") as file, mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as text:
    lines = 0
    longest = 0
    for match in re.finditer(rb"<LineString\b.*?<coordinates>(.*?)</coordinates>", text, re.S):
        lines += 1
        longest = max(longest, len(match.group(1).split()))
    placemarks = len(re.findall(rb"<Placemark\b", text))
print(lines, longest, placemarks)
