#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes the example pair: a half-hour drive logged by a GPS receiver (NMEA 0183, RMC and GGA
once a second) and the PX log recorded during it (a reading every 5 seconds, two channels).

Run it from anywhere; it rewrites drive-gps.txt and drive-px.txt beside itself."""

import math
import os
from datetime import datetime, timedelta, timezone

START = datetime(2026, 6, 3, 8, 0, 0, tzinfo=timezone.utc)
DURATION_S = 30 * 60
ORIGIN_LAT, ORIGIN_LON = 47.3769, 8.5417  # a drive out of Zürich
HERE = os.path.dirname(os.path.abspath(__file__))


def checksum(body):
    value = 0
    for char in body:
        value ^= ord(char)
    return f"{value:02X}"


def sentence(body):
    return f"${body}*{checksum(body)}\n"


def nmea_coordinate(value, degree_digits, positive, negative):
    hemisphere = positive if value >= 0 else negative
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    return f"{degrees:0{degree_digits}d}{minutes:07.4f}", hemisphere


def position(t):
    """A drive that curves gently east, then north-east, at 40 to 70 km/h."""
    speed = 15 + 4 * math.sin(t / 200)  # m/s
    heading = math.radians(70 + 40 * math.sin(t / 600))
    distance = t * 15
    north = distance * math.cos(heading) + 300 * math.sin(t / 300)
    east = distance * math.sin(heading)
    lat = ORIGIN_LAT + north / 111_320
    lon = ORIGIN_LON + east / (111_320 * math.cos(math.radians(ORIGIN_LAT)))
    altitude = 408 + 25 * math.sin(t / 400)
    return lat, lon, altitude, speed, math.degrees(heading)


def write_gps(path):
    with open(path, "w", newline="\r\n") as out:
        for t in range(DURATION_S):
            when = START + timedelta(seconds=t)
            lat, lon, altitude, speed, heading = position(t)
            lat_text, ns = nmea_coordinate(lat, 2, "N", "S")
            lon_text, ew = nmea_coordinate(lon, 3, "E", "W")
            hms = when.strftime("%H%M%S") + ".00"
            dmy = when.strftime("%d%m%y")
            knots = speed * 1.943844
            out.write(sentence(f"GPRMC,{hms},A,{lat_text},{ns},{lon_text},{ew},"
                               f"{knots:.1f},{heading % 360:.1f},{dmy},,,A"))
            out.write(sentence(f"GPGGA,{hms},{lat_text},{ns},{lon_text},{ew},1,09,0.9,"
                               f"{altitude:.1f},M,47.2,M,,"))


def write_px(path):
    local = timezone(timedelta(hours=2))
    with open(path, "w") as out:
        out.write("# PX log, instrument 0042, firmware 3.1\n")
        out.write("# tz=+02:00\n")
        out.write("time,signal_mV,temperature_C\n")
        for t in range(0, DURATION_S, 5):
            when = (START + timedelta(seconds=t)).astimezone(local)
            signal = 120 + 80 * math.sin(t / 240) + 25 * math.sin(t / 37)
            temperature = 18.5 + 2.5 * math.sin(t / 900)
            out.write(f"{when.strftime('%Y-%m-%d %H:%M:%S')},{signal:.1f},{temperature:.2f}\n")


if __name__ == "__main__":
    write_gps(os.path.join(HERE, "drive-gps.txt"))
    write_px(os.path.join(HERE, "drive-px.txt"))
