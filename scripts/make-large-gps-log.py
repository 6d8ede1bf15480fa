#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later

"""Writes a FIT or u-blox UBX log of about BYTES bytes (any size, also past 4 GiB) with one fix
in each MiB: the fixes are a second apart from 2026-06-03T08:00:00Z, moving north from 47 N
8 E, and between them are messages of another kind that the reader passes over. The file is
valid throughout (its checksums match), so that a reader must read it to its end.

make-large-gps-log.py fit|ubx OUTPUT BYTES

The filler of each MiB is the same bytes, written as they are; a FIT file's checksum over them
is carried across by its linearity instead of byte by byte, so 3 GiB take seconds, not hours.
"""
import struct
import sys

START = 1780473600  # 2026-06-03T08:00:00Z
FIT_EPOCH = 631065600
FILLERS_PER_FIX = 16


def fit_crc_table():
    table = []
    for i in range(256):
        crc = i
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
        table.append(crc)
    return table


TABLE = fit_crc_table()


def fit_crc(state, data):
    for byte in data:
        state = (state >> 8) ^ TABLE[(state ^ byte) & 0xFF]
    return state


def apply(linear, state):
    result = 0
    for bit in range(16):
        if state >> bit & 1:
            result ^= linear[bit]
    return result


def zero_bytes_map(count):
    """The CRC state after `count` zero bytes, as a linear map of the state before."""
    one = [fit_crc(1 << bit, b"\0") for bit in range(16)]
    result = [1 << bit for bit in range(16)]
    while count:
        if count & 1:
            result = [apply(one, image) for image in result]
        one = [apply(one, image) for image in one]
        count >>= 1
    return result


def semicircles(degrees):
    return round(degrees * 2**31 / 180)


def write_fit(out, size):
    record_definition = b"\x40\x00\x00" + struct.pack("<HB", 20, 4) + bytes(
        [253, 4, 0x86, 0, 4, 0x85, 1, 4, 0x85, 2, 2, 0x84])
    # A manufacturer-specific message of 255 byte fields of 255 bytes: 65,025 bytes.
    filler_definition = b"\x41\x00\x00" + struct.pack("<HB", 0xFF00, 255) + b"".join(
        bytes([number, 255, 0x0D]) for number in range(255))
    filler = (b"\x01" + bytes([0x55]) * 65025) * FILLERS_PER_FIX
    block = 15 + len(filler)
    fixes = max(1, (size - 14 - len(record_definition) - len(filler_definition) - 2) // block)
    data_size = len(record_definition) + len(filler_definition) + fixes * block
    if data_size >= 2**32:
        sys.exit("a FIT file holds at most 4 GiB of messages")
    header = struct.pack("<BBHI4s", 14, 0x20, 2132, data_size, b".FIT")
    header += struct.pack("<H", fit_crc(0, header))
    state = fit_crc(0, header + record_definition + filler_definition)
    out.write(header + record_definition + filler_definition)
    shift = zero_bytes_map(len(filler))
    filler_crc = fit_crc(0, filler)
    for i in range(fixes):
        record = b"\x00" + struct.pack("<IiiH", START - FIT_EPOCH + i, semicircles(47 + i * 1e-4),
                                       semicircles(8), (400 + 500) * 5)
        state = fit_crc(state, record)
        state = apply(shift, state) ^ filler_crc
        out.write(record)
        out.write(filler)
    out.write(struct.pack("<H", state))


def ubx_frame(message_class, message_id, payload):
    body = struct.pack("<BBH", message_class, message_id, len(payload)) + payload
    a = b = 0
    for byte in body:
        a = (a + byte) & 0xFF
        b = (b + a) & 0xFF
    return b"\xb5\x62" + body + bytes([a, b])


def nav_pvt(second):
    seconds = 8 * 3600 + second
    payload = bytearray(92)
    struct.pack_into("<HBBBBBB", payload, 4, 2026, 6, 3 + seconds // 86400,
                     seconds // 3600 % 24, seconds // 60 % 60, seconds % 60, 0x07)
    payload[20] = 3  # 3D fix
    payload[21] = 0x01  # gnssFixOK
    struct.pack_into("<ii", payload, 24, 80000000, 470000000 + second * 1000)
    struct.pack_into("<ii", payload, 32, 447000, 400000)
    return ubx_frame(0x01, 0x07, bytes(payload))


def write_ubx(out, size):
    # NAV-SAT frames of the longest length a frame can have.
    filler = ubx_frame(0x01, 0x35, bytes([0x55]) * 65535) * FILLERS_PER_FIX
    block = 100 + len(filler)
    for i in range(max(1, size // block)):
        out.write(nav_pvt(i))
        out.write(filler)


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("fit", "ubx"):
        sys.exit(__doc__)
    kind, output, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(output, "wb") as out:
        (write_fit if kind == "fit" else write_ubx)(out, size)


if __name__ == "__main__":
    main()
