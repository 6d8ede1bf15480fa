#include "nmea.h"

#include "numbertext.h"
#include "position.h"

#include <array>
#include <cstring>

namespace {

// A time of day that goes back by more than this is the next day, not a fix out of order.
constexpr int rolloverThresholdMs = int(msPerDay / 2);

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

// A number field; an empty one is none.
std::optional<double> decimal(const char *data, int size)
{
    return size > 0 ? parseDecimal({data, std::size_t(size)}) : std::nullopt;
}

// "hhmmss" with an optional fraction, as milliseconds of the day.
std::optional<int> timeOfDay(const char *data, int size)
{
    if (size < 6) {
        return std::nullopt;
    }
    for (int i = 0; i < 6; ++i) {
        if (data[i] < '0' || data[i] > '9') {
            return std::nullopt;
        }
    }
    const int hours = (data[0] - '0') * 10 + (data[1] - '0');
    const int minutes = (data[2] - '0') * 10 + (data[3] - '0');
    const std::optional<double> seconds = decimal(data + 4, size - 4);
    if (!seconds || hours > 23 || minutes > 59 || *seconds >= 61) {
        return std::nullopt;
    }
    const int ms = int(std::lround(qMin(*seconds, 59.999) * 1000));
    return (hours * 60 + minutes) * 60000 + ms;
}

std::optional<qint64> dayOf(int year, int month, int day)
{
    if (!isValidDate(year, month, day)) {
        return std::nullopt;
    }
    return daysFromCivil(year, month, day);
}

// A whole number of exactly `size` digits.
std::optional<int> digitsValue(const char *data, int size)
{
    if (size <= 0 || size > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (int i = 0; i < size; ++i) {
        if (data[i] < '0' || data[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (data[i] - '0');
    }
    return value;
}

} // namespace

bool NmeaTrackBuilder::Field::is(const char *text) const
{
    return int(std::strlen(text)) == size && std::memcmp(data, text, std::size_t(size)) == 0;
}

bool looksLikeNmea(const char *data, int size)
{
    const char *dollar = static_cast<const char *>(std::memchr(data, '$', std::size_t(size)));
    if (dollar == nullptr) {
        return false;
    }
    const int at = int(dollar - data);
    if (size < at + 7) {
        return false;
    }
    for (int i = at + 1; i <= at + 5; ++i) {
        if (!isUpperOrDigit(data[i])) {
            return false;
        }
    }
    return data[at + 6] == ',';
}

void NmeaTrackBuilder::addLine(const char *data, int size, qint64 lineNumber)
{
    const char *dollar = static_cast<const char *>(std::memchr(data, '$', std::size_t(size)));
    if (dollar == nullptr) {
        int start = 0;
        while (start < size && (data[start] == ' ' || data[start] == '\t')) {
            ++start;
        }
        if (start < size && data[start] != '#') {
            skips.skip(lineNumber, SkipReason::NotNmeaSentence);
        }
        return;
    }
    const char *sentence = dollar + 1;
    int length = int(data + size - sentence);
    while (length > 0 && (sentence[length - 1] == ' ' || sentence[length - 1] == '\t' ||
                          sentence[length - 1] == '\r')) {
        --length;
    }
    int star = length - 1;
    while (star >= 0 && sentence[star] != '*') {
        --star;
    }
    if (star >= 0) {
        const int high = length - star == 3 ? hexValue(sentence[star + 1]) : -1;
        const int low = length - star == 3 ? hexValue(sentence[star + 2]) : -1;
        if (high < 0 || low < 0) {
            skips.skip(lineNumber, SkipReason::DamagedChecksum);
            return;
        }
        unsigned char sum = 0;
        for (int i = 0; i < star; ++i) {
            sum ^= static_cast<unsigned char>(sentence[i]);
        }
        if (sum != high * 16 + low) {
            skips.skip(lineNumber, SkipReason::ChecksumMismatch);
            return;
        }
        length = star;
    }
    std::array<Field, maxFields> fields;
    int count = 0;
    int start = 0;
    for (int i = 0; i <= length && count < maxFields; ++i) {
        if (i == length || sentence[i] == ',') {
            fields[count++] = {sentence + start, i - start};
            start = i + 1;
        }
    }
    if (fields[0].size != 5) {
        skips.skip(lineNumber, SkipReason::NotNmeaSentence);
        return;
    }
    addSentence(fields.data(), count, lineNumber);
}

NmeaTrackBuilder::Epoch &NmeaTrackBuilder::epochAt(int timeOfDayMs)
{
    if (current.timeOfDayMs != timeOfDayMs) {
        flushEpoch();
        current = Epoch();
        current.timeOfDayMs = timeOfDayMs;
    }
    return current;
}

void NmeaTrackBuilder::addSentence(const Field *fields, int count, qint64 lineNumber)
{
    const Field type{fields[0].data + 2, 3};
    const auto field = [&](int index) {
        return index < count ? fields[index] : Field();
    };
    const auto skip = [&](SkipReason reason) {
        skips.skip(lineNumber, reason);
    };
    const bool rmc = type.is("RMC");
    const bool gga = type.is("GGA");
    const bool gll = type.is("GLL");
    const bool zda = type.is("ZDA");
    if (!rmc && !gga && !gll && !zda) {
        return;
    }
    const Field timeField = field(gll ? 5 : 1);
    const std::optional<int> time = timeOfDay(timeField.data, timeField.size);
    if (!time) {
        skip(zda ? SkipReason::ZdaWithoutValidTime : SkipReason::FixWithoutValidTime);
        return;
    }

    if (zda) {
        const std::optional<int> day = digitsValue(field(2).data, field(2).size);
        const std::optional<int> month = digitsValue(field(3).data, field(3).size);
        const std::optional<int> year = digitsValue(field(4).data, field(4).size);
        const std::optional<qint64> date =
            day && month && year ? dayOf(*year, *month, *day) : std::nullopt;
        if (!date) {
            skip(SkipReason::ZdaWithoutValidDate);
            return;
        }
        epochAt(*time).day = date;
        return;
    }

    int latitudeField = 2;
    if (rmc) {
        if (!field(2).is("A")) {
            skip(SkipReason::RmcStatusNotA);
            return;
        }
        latitudeField = 3;
    } else if (gga) {
        if (field(6).isEmpty() || field(6).is("0")) {
            skip(SkipReason::GgaQualityZero);
            return;
        }
    } else if (!field(6).is("A")) {
        skip(SkipReason::GllStatusNotA);
        return;
    } else {
        latitudeField = 1;
    }

    // "ddmm.mmmm" / "dddmm.mmmm" and the hemisphere letter.
    const auto coordinate = [&](int index, int degreeDigits, char positive,
                                char negative) -> std::optional<double> {
        const Field value = field(index);
        const Field side = field(index + 1);
        if (value.size < degreeDigits + 2 || side.size != 1 ||
            (side.data[0] != positive && side.data[0] != negative)) {
            return std::nullopt;
        }
        const std::optional<int> degrees = digitsValue(value.data, degreeDigits);
        const std::optional<double> minutes =
            decimal(value.data + degreeDigits, value.size - degreeDigits);
        // Exactly 60 minutes is the next whole degree, as tools that round write it.
        if (!degrees || !minutes || *minutes < 0 || *minutes > 60) {
            return std::nullopt;
        }
        const double result = *degrees + *minutes / 60.0;
        return side.data[0] == negative ? -result : result;
    };
    const std::optional<double> latitude = coordinate(latitudeField, 2, 'N', 'S');
    const std::optional<double> longitude = coordinate(latitudeField + 2, 3, 'E', 'W');
    if (!latitude || !longitude || !isValidPosition(*latitude, *longitude)) {
        skip(SkipReason::FixWithoutValidPosition);
        return;
    }
    std::optional<qint64> day;
    if (rmc) {
        // "ddmmyy": years 70 to 99 are 19xx, the others 20xx.
        const Field date = field(9);
        const std::optional<int> value = date.size == 6 ? digitsValue(date.data, 6) : std::nullopt;
        if (value) {
            const int yy = *value % 100;
            day = dayOf(yy >= 70 ? 1900 + yy : 2000 + yy, *value / 100 % 100, *value / 10000);
        }
    }

    Epoch &epoch = epochAt(*time);
    if (!epoch.hasPosition) {
        epoch.hasPosition = true;
        epoch.latitude = *latitude;
        epoch.longitude = *longitude;
    }
    if (gga) {
        if (const std::optional<double> altitude = decimal(field(9).data, field(9).size)) {
            epoch.altitude = *altitude;
        }
    }
    if (day) {
        epoch.day = day;
    }
}

void NmeaTrackBuilder::flushEpoch()
{
    if (current.timeOfDayMs < 0) {
        return;
    }
    if (previousTimeOfDayMs >= 0 &&
        current.timeOfDayMs < previousTimeOfDayMs - rolloverThresholdMs) {
        ++dayIndex;
    }
    previousTimeOfDayMs = current.timeOfDayMs;

    std::vector<Fix> &fixes = track.mutablePoints();
    if (segments.empty()) {
        segments.push_back({fixes.size(), std::nullopt});
    }
    if (current.day) {
        const qint64 base = *current.day - dayIndex;
        Segment &segment = segments.back();
        if (!segment.baseDay) {
            segment.baseDay = base;
        } else if (*segment.baseDay != base) {
            segments.push_back({fixes.size(), base});
        }
    }
    if (current.hasPosition) {
        // Until the dates are settled, a fix's time counts from the log's first day.
        fixes.push_back(Fix::at(dayIndex * msPerDay + current.timeOfDayMs, current.latitude,
                                current.longitude, current.altitude));
    }
    current = Epoch();
}

bool NmeaTrackBuilder::finish(std::optional<qint64> fallbackDay)
{
    flushEpoch();
    if (segments.empty()) {
        return true;
    }
    if (!segments.front().baseDay) {
        if (!fallbackDay) {
            return false;
        }
        segments.front().baseDay = *fallbackDay;
    }
    std::vector<Fix> &fixes = track.mutablePoints();
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const std::size_t end = s + 1 < segments.size() ? segments[s + 1].firstFix : fixes.size();
        const TimeMs base = *segments[s].baseDay * msPerDay;
        for (std::size_t i = segments[s].firstFix; i < end; ++i) {
            fixes[i].time += base;
        }
    }
    return true;
}
