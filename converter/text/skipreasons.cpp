// SPDX-License-Identifier: GPL-3.0-or-later

#include "skipreasons.h"

// Turns a skip code into the short English words the user reads. SkipLog asks for them in two
// places: when it words an example, and when summary() lists the counts. The words follow a number
// or a place there, so they are phrases without a full stop. summary() sorts by them, so their
// first letters decide the order of its list, capitals before small letters.
QString skipReasonText(SkipReason reason)
{
    // There is no default case, so a compiler that checks switches over an enum can warn when a
    // new code has no words here.
    switch (reason) {
    case SkipReason::LineTooLong:
        return QStringLiteral("line too long");
    case SkipReason::TimeNotUnderstood:
        return QStringLiteral("time not understood");
    case SkipReason::TimeOutsideWritableYears:
        return QStringLiteral("time outside the years 1 to 9999");
    case SkipReason::TimeOfAnEarlierFix:
        return QStringLiteral("time of an earlier fix");
    case SkipReason::TimeFarOutsideTheLog:
        return QStringLiteral("time far outside the log");
    // Worded apart from the plain case above, so the user can tell that the offset was applied
    // when the time left the range.
    case SkipReason::TimeOutsideWritableYearsWithOffset:
        return QStringLiteral("time outside the years 1 to 9999 with the time offset");
    case SkipReason::MoreFieldsThanHeader:
        return QStringLiteral("more fields than the header");
    case SkipReason::NoValidPosition:
        return QStringLiteral("no valid position");
    case SkipReason::RecordOfAnotherType:
        return QStringLiteral("record of another type");
    case SkipReason::PointWithoutValidPosition:
        return QStringLiteral("point without a valid position");
    case SkipReason::NotNmeaSentence:
        return QStringLiteral("not an NMEA sentence");
    case SkipReason::DamagedChecksum:
        return QStringLiteral("damaged checksum");
    case SkipReason::ChecksumMismatch:
        return QStringLiteral("checksum mismatch");
    case SkipReason::ZdaWithoutValidTime:
        return QStringLiteral("ZDA without a valid time");
    case SkipReason::FixWithoutValidTime:
        return QStringLiteral("fix without a valid time");
    case SkipReason::ZdaWithoutValidDate:
        return QStringLiteral("ZDA without a valid date");
    // This reason and the GGA and GLL ones begin with the same words, so the sorted summary lists
    // them side by side, with the sentence type telling them apart.
    case SkipReason::RmcStatusNotA:
        return QStringLiteral("invalid fix (RMC status not A)");
    case SkipReason::GgaQualityZero:
        return QStringLiteral("invalid fix (GGA quality 0)");
    case SkipReason::GllStatusNotA:
        return QStringLiteral("invalid fix (GLL status not A)");
    case SkipReason::FixWithoutValidPosition:
        return QStringLiteral("fix without a valid position");
    case SkipReason::TrackPointWithoutTime:
        return QStringLiteral("track point without a time");
    case SkipReason::RouteOrWayPointWithoutTime:
        return QStringLiteral("route or way point without a time");
    case SkipReason::TrackpointWithoutPosition:
        return QStringLiteral("trackpoint without a position");
    // "trackpoint" in one word, against "track point" for the similar code above: the two are
    // counted as separate reasons, and their words must differ to be told apart in a summary.
    case SkipReason::TrackpointWithoutTime:
        return QStringLiteral("trackpoint without a time");
    case SkipReason::TimeWithoutCoordinate:
        return QStringLiteral("time without a coordinate");
    case SkipReason::CoordinateWithoutTime:
        return QStringLiteral("coordinate without a time");
    case SkipReason::PlacemarkWithoutTimeStamp:
        return QStringLiteral("placemark without a time stamp");
    case SkipReason::RecordWithoutTime:
        return QStringLiteral("record without a time");
    case SkipReason::RecordWithoutPosition:
        return QStringLiteral("record without a position");
    case SkipReason::RecordInDeviceTime:
        return QStringLiteral(
            "record in the device's own time, without a timestamp_correlation to date it");
    case SkipReason::NavPvtWithoutFix:
        return QStringLiteral("NAV-PVT frame without a valid fix");
    case SkipReason::OtherUbxFrame:
        return QStringLiteral("UBX frame of another kind");
    case SkipReason::NavPvtChecksumMismatch:
        return QStringLiteral("NAV-PVT frame with a checksum mismatch");
    case SkipReason::UbxFramePastEnd:
        return QStringLiteral("UBX frame longer than the rest of the file");
    case SkipReason::NmeaFixOfNavPvtEpoch:
        return QStringLiteral("NMEA fix of an epoch that NAV-PVT gave");
    }
    // Reached only by a value that is none of the enumerators; the result is then an empty string.
    return {};
}
