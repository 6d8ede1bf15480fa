// SPDX-License-Identifier: GPL-3.0-or-later

#include "nmea.h"

#include "linereader.h"
#include "numbertext.h"
#include "position.h"
#include "readprogress.h"

#include <array>
#include <cstring>

namespace {

// A time of day that goes back by more than this is the next day, not a fix out of order.
constexpr int rolloverThresholdMs = int(msPerDay / 2);

bool isUpperOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Takes both letter cases, and gives -1 for a character that is no hexadecimal digit.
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
    // "123519.50" gives 12 hours, 35 minutes and 19.50 seconds: 755 * 60000 + 19500 = 45319500.
    // The size test also turns away an empty field, before the loop reads six characters.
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
    // Seconds from 60 up to 61 are let in for leap seconds and held at 59.999, so "235960" becomes
    // 86399999 and stays within its day. The same bound keeps 59.9996 from rounding up to a full
    // minute.
    const int ms = int(std::lround(qMin(*seconds, 59.999) * 1000));
    return (hours * 60 + minutes) * 60000 + ms;
}

// The date is checked first, so that a day such as 31 February gives none instead of being
// converted to a number.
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
    // Nine digits reach at most 999999999, which fits an int; a tenth could overflow it.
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
    // A field points into its line and has no terminating zero, so the sizes are compared first
    // and memcmp stays within the field.
    return int(std::strlen(text)) == size && std::memcmp(data, text, std::size_t(size)) == 0;
}

namespace {

// A sentence that starts with `mark` on the line: the mark, a talker and type of five upper-case
// letters or digits, then a comma.
bool holdsSentenceMarkedBy(char mark, const char *data, int size)
{
    // The mark may stand anywhere on the line, so text that a logger puts before it does no harm.
    // Only the first mark is tried.
    const char *found = static_cast<const char *>(std::memchr(data, mark, std::size_t(size)));
    if (found == nullptr) {
        return false;
    }
    const int at = int(found - data);
    // The mark, five characters and the comma make seven, as in "$GPRMC,"; with this test the
    // reads below stay inside the line.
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

// "!AIVDM,…": AIS and the other encapsulated sentences that multiplexers put between the
// position sentences. They carry no fix, but they are NMEA 0183 all the same.
bool holdsEncapsulatedSentence(const char *data, int size)
{
    return holdsSentenceMarkedBy('!', data, size);
}

} // namespace

bool looksLikeNmea(const char *data, int size)
{
    return holdsSentenceMarkedBy('$', data, size);
}

void NmeaTrackBuilder::addLine(const char *data, int size, qint64 lineNumber)
{
    // Reading starts at the first '$', and whatever stands before it is dropped. A line without
    // one is reported, unless it holds an encapsulated sentence, is blank or starts with '#'.
    const char *dollar = static_cast<const char *>(std::memchr(data, '$', std::size_t(size)));
    if (dollar == nullptr) {
        if (holdsEncapsulatedSentence(data, size)) {
            return;
        }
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
    // Trailing blanks have to go before the checksum is looked for, since its two digits must be
    // the last characters.
    while (length > 0 && (sentence[length - 1] == ' ' || sentence[length - 1] == '\t' ||
                          sentence[length - 1] == '\r')) {
        --length;
    }
    int star = length - 1;
    while (star >= 0 && sentence[star] != '*') {
        --star;
    }
    if (star >= 0) {
        // A star and two digits make exactly 3, as in "GPGLL*31", where the star is at 5 and the
        // length is 8. With more or fewer characters the digits are not even read.
        const int high = length - star == 3 ? hexValue(sentence[star + 1]) : -1;
        const int low = length - star == 3 ? hexValue(sentence[star + 2]) : -1;
        if (high < 0 || low < 0) {
            skips.skip(lineNumber, SkipReason::DamagedChecksum);
            return;
        }
        // The checksum is the XOR of the characters between '$' and '*', both left out. A sentence
        // without a star never gets here and is taken unchecked.
        unsigned char sum = 0;
        for (int i = 0; i < star; ++i) {
            sum ^= static_cast<unsigned char>(sentence[i]);
        }
        if (sum != high * 16 + low) {
            skips.skip(lineNumber, SkipReason::ChecksumMismatch);
            return;
        }
        // Cuts off the star and the digits, which would otherwise end up in the last field.
        length = star;
    }
    std::array<Field, maxFields> fields;
    int count = 0;
    int start = 0;
    // Running up to i == length closes the last field, which has no comma after it. Fields beyond
    // maxFields are dropped. The fields point into the caller's line, so nothing may keep them
    // after this call.
    for (int i = 0; i <= length && count < maxFields; ++i) {
        if (i == length || sentence[i] == ',') {
            fields[count++] = {sentence + start, i - start};
            start = i + 1;
        }
    }
    // typeOf reads five characters of the address without a check of its own, so other sizes must
    // be stopped here.
    if (fields[0].size != 5) {
        skips.skip(lineNumber, SkipReason::NotNmeaSentence);
        return;
    }
    addSentence(fields.data(), count, lineNumber);
}

// Opens the epoch for this time, closing the one before if its time differs. Sentences merge only
// while their times follow each other unchanged; a time that comes back later makes a new epoch.
// Callers check their sentence first, so a rejected one does not close the current epoch.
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
    // Sentences of other types are passed over without a skip, as they are valid but not used.
    const std::optional<SentenceType> type = typeOf(fields[0]);
    if (!type) {
        return;
    }
    const Sentence sentence{fields, count};
    // GLL has its position first and the time in field 5; the other three have the time in field
    // 1. A field missing from a short sentence reads as empty and fails as a time.
    const Field timeField = sentence[*type == SentenceType::Gll ? 5 : 1];
    const std::optional<int> time = timeOfDay(timeField.data, timeField.size);
    if (!time) {
        skips.skip(lineNumber, *type == SentenceType::Zda ? SkipReason::ZdaWithoutValidTime
                                                          : SkipReason::FixWithoutValidTime);
        return;
    }
    if (*type == SentenceType::Zda) {
        addDate(sentence, *time, lineNumber);
    } else {
        addFix(*type, sentence, *time, lineNumber);
    }
}

// The sentences read, of any talker ("$GP", "$GN", …); none for the others.
std::optional<NmeaTrackBuilder::SentenceType> NmeaTrackBuilder::typeOf(const Field &address)
{
    // The first two characters are the talker and are ignored, so "GPRMC" and "GNRMC" both compare
    // as "RMC".
    const Field type{address.data + 2, 3};
    if (type.is("RMC")) {
        return SentenceType::Rmc;
    }
    if (type.is("GGA")) {
        return SentenceType::Gga;
    }
    if (type.is("GLL")) {
        return SentenceType::Gll;
    }
    if (type.is("ZDA")) {
        return SentenceType::Zda;
    }
    return std::nullopt;
}

// ZDA: the date of its epoch.
void NmeaTrackBuilder::addDate(const Sentence &zda, int timeOfDayMs, qint64 lineNumber)
{
    const std::optional<int> day = digitsValue(zda[2].data, zda[2].size);
    const std::optional<int> month = digitsValue(zda[3].data, zda[3].size);
    const std::optional<int> year = digitsValue(zda[4].data, zda[4].size);
    const std::optional<qint64> date =
        day && month && year ? dayOf(*year, *month, *day) : std::nullopt;
    if (!date) {
        skips.skip(lineNumber, SkipReason::ZdaWithoutValidDate);
        return;
    }
    // A ZDA can open an epoch without a position. Such an epoch adds no fix, but its date still
    // serves the fixes around it. A date already set for the epoch is replaced.
    epochAt(timeOfDayMs).day = date;
}

// RMC, GGA or GLL: the position of its epoch, with the altitude of GGA and the date of RMC.
void NmeaTrackBuilder::addFix(SentenceType type, const Sentence &sentence, int timeOfDayMs,
                              qint64 lineNumber)
{
    if (const std::optional<SkipReason> reason = withoutFix(type, sentence)) {
        skips.skip(lineNumber, *reason);
        return;
    }
    // Index of the latitude; its hemisphere, the longitude and that one's hemisphere follow in the
    // next three fields in each type.
    const int at = type == SentenceType::Rmc ? 3 : type == SentenceType::Gga ? 2 : 1;
    const std::optional<double> latitude = coordinate(sentence[at], sentence[at + 1], 2, 'N', 'S');
    const std::optional<double> longitude =
        coordinate(sentence[at + 2], sentence[at + 3], 3, 'E', 'W');
    if (!latitude || !longitude || !isValidPosition(*latitude, *longitude)) {
        skips.skip(lineNumber, SkipReason::FixWithoutValidPosition);
        return;
    }
    Epoch &epoch = epochAt(timeOfDayMs);
    // The first valid position of an epoch stays; later sentences of the same time can still add
    // the altitude or the date.
    if (!epoch.hasPosition) {
        epoch.hasPosition = true;
        epoch.latitude = *latitude;
        epoch.longitude = *longitude;
    }
    if (type == SentenceType::Gga) {
        if (const std::optional<double> altitude = decimal(sentence[9].data, sentence[9].size)) {
            epoch.altitude = *altitude;
        }
    }
    if (type == SentenceType::Rmc) {
        // An RMC whose date cannot be read still counts for its position.
        if (const std::optional<qint64> day = rmcDay(sentence[9])) {
            epoch.day = day;
        }
    }
}

// Why a sentence carries no fix, by its status or quality field; none when it does.
std::optional<SkipReason> NmeaTrackBuilder::withoutFix(SentenceType type, const Sentence &sentence)
{
    // Missing fields read as empty, so an RMC or GLL without its status is refused, and so is a
    // GGA without its quality.
    switch (type) {
    case SentenceType::Rmc:
        return sentence[2].is("A") ? std::nullopt : std::optional(SkipReason::RmcStatusNotA);
    case SentenceType::Gga:
        return sentence[6].isEmpty() || sentence[6].is("0")
                   ? std::optional(SkipReason::GgaQualityZero)
                   : std::nullopt;
    case SentenceType::Gll:
        return sentence[6].is("A") ? std::nullopt : std::optional(SkipReason::GllStatusNotA);
    case SentenceType::Zda:
        break;
    }
    return std::nullopt;
}

// "ddmm.mmmm" / "dddmm.mmmm" and the hemisphere letter.
std::optional<double> NmeaTrackBuilder::coordinate(const Field &value, const Field &side,
                                                   int degreeDigits, char positive, char negative)
{
    if (value.size < degreeDigits + 2 || side.size != 1 ||
        (side.data[0] != positive && side.data[0] != negative)) {
        return std::nullopt;
    }
    // "4807.038" with N splits after two digits into 48 degrees and 7.038 minutes, giving 48 +
    // 7.038 / 60 = 48.1173; with S it is negative. A longitude has three digits of degrees.
    const std::optional<int> degrees = digitsValue(value.data, degreeDigits);
    const std::optional<double> minutes =
        decimal(value.data + degreeDigits, value.size - degreeDigits);
    // Exactly 60 minutes is the next whole degree, as tools that round write it.
    if (!degrees || !minutes || *minutes < 0 || *minutes > 60) {
        return std::nullopt;
    }
    const double result = *degrees + *minutes / 60.0;
    return side.data[0] == negative ? -result : result;
}

// "ddmmyy": years 70 to 99 are 19xx, the others 20xx.
std::optional<qint64> NmeaTrackBuilder::rmcDay(const Field &date)
{
    const std::optional<int> value = date.size == 6 ? digitsValue(date.data, 6) : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    // "230394" is 230394 as a number: the last two digits give 94 and so 1994, 2303 % 100 gives
    // month 3, and the division by 10000 gives day 23.
    const int yy = *value % 100;
    return dayOf(yy >= 70 ? 1900 + yy : 2000 + yy, *value / 100 % 100, *value / 10000);
}

void NmeaTrackBuilder::flushEpoch()
{
    // A negative time marks that no epoch is open, as before the first sentence and after a flush.
    if (current.timeOfDayMs < 0) {
        return;
    }
    // From 23:59:59 (86399000) to 00:00:01 (1000) the time falls by more than half a day, so the
    // day index rises. A step back of a few seconds leaves it alone. Epochs without a position
    // count too.
    if (previousTimeOfDayMs >= 0 &&
        current.timeOfDayMs < previousTimeOfDayMs - rolloverThresholdMs) {
        ++dayIndex;
    }
    previousTimeOfDayMs = current.timeOfDayMs;

    std::vector<Fix> &fixes = track.mutablePoints();
    // The first segment starts at the track's present size, so points that were there before are
    // not dated by this builder.
    if (segments.empty()) {
        segments.push_back({fixes.size(), std::nullopt});
    }
    if (current.day) {
        // The date that day index 0 would have. Day 10000 at index 0 and day 10001 at index 1 both
        // give 10000, so midnight starts no segment; day 10005 at index 1 gives 10004 and does.
        const qint64 base = *current.day - dayIndex;
        Segment &segment = segments.back();
        if (!segment.baseDay) {
            // The first date found fills the open segment, which also dates the fixes already in
            // it. A differing one opens the next segment before this epoch's fix is added, so that
            // the fix falls under the new date.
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
    // An epoch is otherwise closed only by a sentence with another time, so the last one is still
    // open here.
    flushEpoch();
    if (segments.empty()) {
        return true;
    }
    // Just the first segment can lack a date, since later ones are created with theirs. The
    // fallback is therefore ignored once the log has given a date.
    if (!segments.front().baseDay) {
        if (!fallbackDay) {
            return false;
        }
        segments.front().baseDay = *fallbackDay;
    }
    std::vector<Fix> &fixes = track.mutablePoints();
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const std::size_t end = s + 1 < segments.size() ? segments[s + 1].firstFix : fixes.size();
        // Turns the times counted from day 0 into absolute ones by adding to them in place, so
        // finish must run only once for a builder.
        const TimeMs base = *segments[s].baseDay * msPerDay;
        for (std::size_t i = segments[s].firstFix; i < end; ++i) {
            fixes[i].time += base;
        }
    }
    return true;
}

QString nmeaWithoutDateError(const GpsLogOptions &options)
{
    return QStringLiteral("The GPS log carries no date (it has no RMC or ZDA sentence with a valid "
                          "fix), so its times of day cannot be placed. Give the day the log was "
                          "recorded with %1.")
        .arg(options.dateAdvice);
}

namespace {

// Any sentence in the first bytes, however many lines come before it: a ship's multiplexer
// may write hundreds of AIS sentences before the receiver's first fix.
QString recognizeNmea(const QByteArray &start)
{
    int from = 0;
    while (from < start.size()) {
        int end = start.indexOf('\n', from);
        // The first bytes may stop in the middle of a line, which then ends where they end.
        if (end < 0) {
            end = start.size();
        }
        const char *line = start.constData() + from;
        if (looksLikeNmea(line, end - from) || holdsEncapsulatedSentence(line, end - from)) {
            return QStringLiteral("NMEA 0183");
        }
        from = end + 1;
    }
    return {};
}

GpsReadResult readNmea(GpsSource &source, Track &track)
{
    // An NMEA sentence with a position takes more than 40 bytes.
    track.reserveFor(source.size(), 40);
    LineReader lines(source.file());
    NmeaTrackBuilder builder(source.skipLog(), track);
    const char *data = nullptr;
    int size = 0;
    for (;;) {
        const LineReader::Result result = lines.next(data, size);
        if (result == LineReader::Result::End) {
            break;
        }
        const qint64 number = lines.lineNumber();
        if (result == LineReader::Result::TooLong) {
            source.skip(number, SkipReason::LineTooLong);
        } else {
            builder.addLine(data, size, number);
        }
        if (number % progressEvery == 0) {
            source.progressAt(lines.deviceBytesRead());
        }
    }
    // Dates can be settled only after the last line, because a date found late also applies to the
    // fixes before it.
    if (!builder.finish(source.options().fallbackDay)) {
        return GpsReadResult::failed(nmeaWithoutDateError(source.options()));
    }
    return {};
}

} // namespace

const GpsFormat nmeaFormat{GpsFormat::Content::Text, true, recognizeNmea, readNmea};
