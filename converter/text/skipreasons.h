// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SKIPREASONS_H
#define PENDRIX_SKIPREASONS_H

#include <QString>

// Why a line, point, record or frame of a log was passed over. Readers give these codes; the
// words the report shows for them are written once, in skipReasonText().
enum class SkipReason {
    // Any log
    LineTooLong,
    TimeNotUnderstood,
    TimeOutsideWritableYears,
    // GPS logs, after reading
    TimeOfAnEarlierFix,
    TimeFarOutsideTheLog,
    // The PX log
    TimeOutsideWritableYearsWithOffset,
    MoreFieldsThanHeader,
    // Tables
    NoValidPosition,
    RecordOfAnotherType,
    // GPX, TCX and KML
    PointWithoutValidPosition,
    // NMEA 0183
    NotNmeaSentence,
    DamagedChecksum,
    ChecksumMismatch,
    ZdaWithoutValidTime,
    FixWithoutValidTime,
    ZdaWithoutValidDate,
    RmcStatusNotA,
    GgaQualityZero,
    GllStatusNotA,
    FixWithoutValidPosition,
    // GPX
    TrackPointWithoutTime,
    RouteOrWayPointWithoutTime,
    // TCX
    TrackpointWithoutPosition,
    TrackpointWithoutTime,
    // KML
    TimeWithoutCoordinate,
    CoordinateWithoutTime,
    PlacemarkWithoutTimeStamp,
    // FIT
    RecordWithoutTime,
    RecordWithoutPosition,
    RecordInDeviceTime,
    // u-blox UBX
    NavPvtWithoutFix,
    OtherUbxFrame,
    NavPvtChecksumMismatch,
    UbxFramePastEnd,
    NmeaFixOfNavPvtEpoch,
};

// The reason in a few words, as the report lists it ("3 checksum mismatch").
QString skipReasonText(SkipReason reason);

#endif
