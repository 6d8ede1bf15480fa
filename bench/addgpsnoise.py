# SPDX-License-Identifier: GPL-3.0-or-later

# Adds a receiver's position error to the fixes of an NMEA log that bench_make_logs wrote, whose
# tracks are exact: each second the error east and north is RHO times the last one plus a new
# part, with SIGMA metres of spread in all. RHO near 1 wanders slowly, as a receiver's error
# does; 0 is new noise each second. Used to see how much of the track by value its
# simplification keeps on a track that is not straight.
# Usage: python3 bench/addgpsnoise.py GPS_IN GPS_OUT [SIGMA_METRES [RHO]]   (1.5 and 0.95)
import math
import random
import sys

source, target = sys.argv[1], sys.argv[2]
sigma = float(sys.argv[3]) if len(sys.argv) > 3 else 1.5
rho = float(sys.argv[4]) if len(sys.argv) > 4 else 0.95
random.seed(5)
metres_per_degree = 111320


def degrees_minutes(value, degree_digits):
    degrees = int(value)
    return "%0*d%07.4f" % (degree_digits, degrees, (value - degrees) * 60)


error = [0.0, 0.0]  # metres east, north
second = None
with open(source) as lines, open(target, "w") as out:
    for line in lines:
        sentence = line.strip()
        if sentence.startswith(("$GPRMC", "$GPGGA")):
            fields = sentence[1 : sentence.index("*")].split(",")
            if fields[1] != second:
                second = fields[1]
                error = [rho * e + math.sqrt(1 - rho * rho) * random.gauss(0, sigma) for e in error]
            at = 3 if fields[0] == "GPRMC" else 2
            latitude = int(fields[at][:2]) + float(fields[at][2:]) / 60
            longitude = int(fields[at + 2][:3]) + float(fields[at + 2][3:]) / 60
            latitude += error[1] / metres_per_degree
            longitude += error[0] / (metres_per_degree * math.cos(math.radians(latitude)))
            fields[at] = degrees_minutes(latitude, 2)
            fields[at + 2] = degrees_minutes(longitude, 3)
            body = ",".join(fields)
            checksum = 0
            for character in body:
                checksum ^= ord(character)
            sentence = "$%s*%02X" % (body, checksum)
        out.write(sentence + "\n")
