/*
 * Turns NMEA text into dated fixes in two stages. addLine() checks a line's framing and checksum,
 * and addSentence() puts its values into `current`, the epoch being gathered. A sentence with
 * another time of day makes epochAt() flush that epoch into `fixes`, where it carries only a day
 * index, as the date may not be known yet. Dates go into `segments`, and finish() joins the two
 * into absolute times, so it must come after the last line.
 */
#include "nmea.h"

#include <cstdlib>

namespace {

constexpr int msPerDay = 86400000;
// A time of day that goes back by more than this is the next day, not a fix out of order.
constexpr int rolloverThresholdMs = msPerDay / 2;

bool isUpperOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<double> decimal(const QByteArray &field)
{
    if (field.isEmpty()) {
        return std::nullopt;
    }
    const char *begin = field.constData();
    char *end = nullptr;
    const double value = std::strtod(begin, &end);
    // The number must fill the whole field, so "12.5x" is refused rather than read as 12.5; the
    // "nan" and "inf" that strtod accepts are refused too.
    if (end != begin + field.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "hhmmss" with an optional fraction, as milliseconds of the day.
std::optional<int> timeOfDay(const QByteArray &field)
{
    if (field.size() < 6) {
        return std::nullopt;
    }
    for (int i = 0; i < 6; ++i) {
        if (field.at(i) < '0' || field.at(i) > '9') {
            return std::nullopt;
        }
    }
    const int hours = (field.at(0) - '0') * 10 + (field.at(1) - '0');
    const int minutes = (field.at(2) - '0') * 10 + (field.at(3) - '0');
    const std::optional<double> seconds = decimal(field.mid(4));
    if (!seconds || hours > 23 || minutes > 59 || *seconds < 0 || *seconds >= 61) {
        return std::nullopt;
    }
    // A leap second (60 up to 61) is held at 59.999, and so is anything that would round up to 60,
    // so the result stays below msPerDay. "235959.50" gives 86399500.
    const int ms = int(std::lround(qMin(*seconds, 59.999) * 1000));
    return (hours * 60 + minutes) * 60000 + ms;
}

// "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere letter.
std::optional<double> coordinate(const QByteArray &value, const QByteArray &hemisphere,
                                 int degreeDigits, char positive, char negative, double limit)
{
    if (value.size() < degreeDigits + 2 || hemisphere.size() != 1) {
        return std::nullopt;
    }
    const char side = hemisphere.at(0);
    if (side != positive && side != negative) {
        return std::nullopt;
    }
    // The degrees have a fixed width and the minutes take the rest: "4807.038" with two degree
    // digits is 48 + 7.038 / 60 = 48.1173, negated for the `negative` hemisphere.
    const std::optional<double> degrees = decimal(value.left(degreeDigits));
    const std::optional<double> minutes = decimal(value.mid(degreeDigits));
    if (!degrees || !minutes || *minutes < 0 || *minutes >= 60 || *degrees < 0) {
        return std::nullopt;
    }
    const double result = *degrees + *minutes / 60.0;
    if (result > limit) {
        return std::nullopt;
    }
    return side == negative ? -result : result;
}

std::optional<qint64> dayOf(int year, int month, int day)
{
    if (!isValidDate(year, month, day)) {
        return std::nullopt;
    }
    return daysFromCivil(year, month, day);
}

// RMC's "ddmmyy": years 70 to 99 are 19xx, the others 20xx.
std::optional<qint64> rmcDay(const QByteArray &field)
{
    if (field.size() != 6) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = field.toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    // Taken apart as one number: 230394 gives year 94, month 2303 % 100 = 3 and day 23. A leading
    // zero lost in the conversion does no harm.
    const int yy = value % 100;
    return dayOf(yy >= 70 ? 1900 + yy : 2000 + yy, value / 100 % 100, value / 10000);
}

} // namespace

bool looksLikeNmea(const QByteArray &line)
{
    const int dollar = line.indexOf('$');
    // Seven characters are needed from the dollar sign on: the sign, five for the address and the
    // comma. Text before the sign is allowed.
    if (dollar < 0 || line.size() < dollar + 7) {
        return false;
    }
    for (int i = dollar + 1; i <= dollar + 5; ++i) {
        if (!isUpperOrDigit(line.at(i))) {
            return false;
        }
    }
    return line.at(dollar + 6) == ',';
}

void NmeaTrackBuilder::addLine(const QByteArray &line, qint64 lineNumber)
{
    const int dollar = line.indexOf('$');
    if (dollar < 0) {
        const QByteArray trimmed = line.trimmed();
        // Blank lines and "#" comments are passed over without being counted as skipped.
        if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
            skips.skip(lineNumber, QStringLiteral("not an NMEA sentence"));
        }
        return;
    }
    QByteArray sentence = line.mid(dollar + 1).trimmed();
    // The checksum is optional: a sentence without "*" is taken as it is, but one that has it must
    // match.
    const int star = sentence.lastIndexOf('*');
    if (star >= 0) {
        const QByteArray given = sentence.mid(star + 1);
        const int high = given.size() == 2 ? hexValue(given.at(0)) : -1;
        const int low = given.size() == 2 ? hexValue(given.at(1)) : -1;
        if (high < 0 || low < 0) {
            skips.skip(lineNumber, QStringLiteral("damaged checksum"));
            return;
        }
        // The checksum is the XOR of the characters between "$" and "*", written as two hex
        // digits: "*47" stands for 4 * 16 + 7 = 71.
        unsigned char sum = 0;
        for (int i = 0; i < star; ++i) {
            sum ^= static_cast<unsigned char>(sentence.at(i));
        }
        if (sum != high * 16 + low) {
            skips.skip(lineNumber, QStringLiteral("checksum mismatch"));
            return;
        }
        sentence.truncate(star);
    }
    const QList<QByteArray> fields = sentence.split(',');
    if (fields.first().size() != 5) {
        skips.skip(lineNumber, QStringLiteral("not an NMEA sentence"));
        return;
    }
    addSentence(fields, lineNumber);
}

NmeaTrackBuilder::Epoch &NmeaTrackBuilder::epochAt(int timeOfDayMs)
{
    // A new time of day closes the epoch before it. The first sentence also gets here, as an
    // unused epoch has time -1, which flushEpoch() ignores.
    if (current.timeOfDayMs != timeOfDayMs) {
        flushEpoch();
        current = Epoch();
        current.timeOfDayMs = timeOfDayMs;
    }
    return current;
}

void NmeaTrackBuilder::addSentence(const QList<QByteArray> &fields, qint64 lineNumber)
{
    const QByteArray type = fields.first().mid(2);
    const auto field = [&](int index) {
        // value() gives an empty array past the last field, so a sentence cut short fails the
        // checks below instead of reading out of range.
        return fields.value(index);
    };
    const auto skip = [&](const char *reason) {
        skips.skip(lineNumber, QString::fromLatin1(reason));
    };

    if (type != "RMC" && type != "GGA" && type != "GLL" && type != "ZDA") {
        return;
    }
    const int timeField = type == "GLL" ? 5 : 1;
    const std::optional<int> time = timeOfDay(field(timeField));
    if (!time) {
        skip(type == "ZDA" ? "ZDA without a valid time" : "fix without a valid time");
        return;
    }

    if (type == "ZDA") {
        bool okDay = false;
        bool okMonth = false;
        bool okYear = false;
        const std::optional<qint64> day =
            dayOf(field(4).toInt(&okYear), field(3).toInt(&okMonth), field(2).toInt(&okDay));
        if (!okDay || !okMonth || !okYear || !day) {
            skip("ZDA without a valid date");
            return;
        }
        epochAt(*time).day = day;
        ++used;
        return;
    }

    // Where the latitude stands: field 2 in GGA, 3 in RMC (after the status) and 1 in GLL. Its
    // hemisphere, the longitude and that one's hemisphere follow in order.
    int latitudeField = 2;
    if (type == "RMC") {
        if (field(2) != "A") {
            skip("invalid fix (RMC status not A)");
            return;
        }
        latitudeField = 3;
    } else if (type == "GGA") {
        if (field(6).isEmpty() || field(6) == "0") {
            skip("invalid fix (GGA quality 0)");
            return;
        }
    } else if (field(6) != "A") {
        skip("invalid fix (GLL status not A)");
        return;
    } else {
        latitudeField = 1;
    }

    const std::optional<double> latitude =
        coordinate(field(latitudeField), field(latitudeField + 1), 2, 'N', 'S', 90);
    const std::optional<double> longitude =
        coordinate(field(latitudeField + 2), field(latitudeField + 3), 3, 'E', 'W', 180);
    if (!latitude || !longitude) {
        skip("fix without a valid position");
        return;
    }
    std::optional<qint64> day;
    if (type == "RMC") {
        day = rmcDay(field(9));
    }

    // Asked for only after every check that can reject the sentence, so a rejected one neither
    // closes the current epoch nor changes it.
    Epoch &epoch = epochAt(*time);
    // The first position of an epoch stands; later sentences of the same time can still add the
    // altitude or the date.
    if (!epoch.hasPosition) {
        epoch.hasPosition = true;
        epoch.latitude = *latitude;
        epoch.longitude = *longitude;
    }
    if (type == "GGA") {
        if (const std::optional<double> altitude = decimal(field(9))) {
            epoch.altitude = *altitude;
        }
    }
    if (day) {
        epoch.day = day;
    }
    ++used;
}

void NmeaTrackBuilder::flushEpoch()
{
    if (current.timeOfDayMs < 0) {
        return;
    }
    // Compared even for epochs without a position. From 86399000 (23:59:59) to 1000 is a new day,
    // as 1000 is below 43199000; a step back of a few seconds is not.
    if (previousTimeOfDayMs >= 0 &&
        current.timeOfDayMs < previousTimeOfDayMs - rolloverThresholdMs) {
        ++dayIndex;
    }
    previousTimeOfDayMs = current.timeOfDayMs;

    if (segments.empty()) {
        segments.push_back({0, std::nullopt});
    }
    if (current.day) {
        // The date that day index 0 would have, so the index must already be raised for this
        // epoch. If day 20000 is first seen at index 1, the base is 19999, which also dates the
        // earlier fixes of index 0.
        const qint64 base = *current.day - dayIndex;
        Segment &segment = segments.back();
        if (!segment.baseDay) {
            segment.baseDay = base;
        } else if (*segment.baseDay != base) {
            // The log's date no longer fits the counted midnights, as after a gap of several days.
            // The new base holds from the fix this epoch is about to add, so this has to come
            // before the push below.
            segments.push_back({fixes.size(), base});
        }
    }
    if (current.hasPosition) {
        fixes.push_back(
            {dayIndex, current.timeOfDayMs, current.latitude, current.longitude, current.altitude});
    }
    current = Epoch();
}

bool NmeaTrackBuilder::finish(std::optional<qint64> fallbackDay, Track &track)
{
    flushEpoch();
    if (fixes.empty()) {
        return true;
    }
    // Only the first segment can lack a date, since later ones are created with theirs. Returning
    // false keeps the fixes, so a second call with a day can still succeed.
    if (!segments.front().baseDay) {
        if (!fallbackDay) {
            return false;
        }
        segments.front().baseDay = *fallbackDay;
    }
    std::size_t segmentIndex = 0;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        // Segments may share a `firstFix` when dates changed without a position between them; the
        // loop then ends on the last of them.
        while (segmentIndex + 1 < segments.size() && segments[segmentIndex + 1].firstFix <= i) {
            ++segmentIndex;
        }
        const PendingFix &fix = fixes[i];
        const qint64 day = *segments[segmentIndex].baseDay + fix.dayIndex;
        track.add({day * msPerDay + fix.timeOfDayMs, fix.latitude, fix.longitude, fix.altitude});
    }
    fixes.clear();
    fixes.shrink_to_fit();
    return true;
}
