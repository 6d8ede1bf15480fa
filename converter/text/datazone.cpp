// SPDX-License-Identifier: GPL-3.0-or-later

#include "datazone.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr TimeMs msPerSecond = 1000;
// Farther than a transition's change of offset reaches, and nearer than two transitions come.
constexpr TimeMs transitionReach = msPerDay;
// Ends of a period without a transition before or after it, far from overflowing.
constexpr TimeMs noTransitionBefore = std::numeric_limits<TimeMs>::min() / 4;
constexpr TimeMs noTransitionAfter = std::numeric_limits<TimeMs>::max() / 4;

// Capitals alone, as zone abbreviations are written: "CEST", "EST", "AEDT".
bool isAbbreviation(const QByteArray &text)
{
    return text.size() >= 2 && text.size() <= 5 &&
           std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

TimeMs offsetAt(const QTimeZone &zone, TimeMs utc)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC)) * msPerSecond;
}

} // namespace

DataZone DataZone::fixedOffset(int minutesEastOfUtc)
{
    DataZone zone;
    zone.minutes = minutesEastOfUtc;
    return zone;
}

std::optional<DataZone> DataZone::parse(const QByteArray &text)
{
    QByteArray trimmed = text.trimmed();
    // "UTC+2", "GMT-05:00": an offset after the name of UTC, as clocks and phones show it.
    const QByteArray lead = trimmed.left(3).toUpper();
    if ((lead == "UTC" || lead == "GMT") && trimmed.size() > 3 &&
        (trimmed[3] == '+' || trimmed[3] == '-')) {
        trimmed.remove(0, 3);
    }
    // "+2": the hours of an offset in one digit, as people write them.
    if (trimmed.size() == 2 && (trimmed[0] == '+' || trimmed[0] == '-') && trimmed[1] >= '0' &&
        trimmed[1] <= '9') {
        trimmed.insert(1, '0');
    }
    if (const std::optional<int> offset = parseZoneOffset(trimmed)) {
        return fixedOffset(*offset);
    }
    if (trimmed.isEmpty() || isAbbreviation(trimmed)) {
        return std::nullopt;
    }
    auto zone = std::make_shared<const QTimeZone>(trimmed);
    if (!zone->isValid()) {
        return std::nullopt;
    }
    DataZone named;
    named.named = std::move(zone);
    return named;
}

QString DataZone::name() const
{
    return named ? QString::fromUtf8(named->id()) : QString();
}

QString DataZone::text() const
{
    if (named) {
        return name();
    }
    if (minutes == 0) {
        return QStringLiteral("UTC");
    }
    const int magnitude = std::abs(minutes);
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString zoneFormsText()
{
    return QStringLiteral("an offset such as +02:00, +0200, +02 or -05:30, UTC, or a zone name "
                          "such as Europe/Zurich (not an abbreviation such as CEST, which stands "
                          "for different zones in different places)");
}

QString unreadableZoneLineMessage(const QString &logKind, const QString &shownPath,
                                  qint64 lineNumber, const QByteArray &value)
{
    constexpr int longestValueShown = 60;
    QString shown = QString::fromUtf8(value);
    if (shown.size() > longestValueShown) {
        shown = shown.left(longestValueShown) + QChar(0x2026);
    }
    return QStringLiteral("Line %1 of the %2 %3 sets tz to \"%4\", but tz takes %5. Correct the "
                          "line or remove it.")
        .arg(QString::number(lineNumber), logKind, shownPath, shown, zoneFormsText());
}

TimeMs LocalTimes::namedToUtc(TimeMs local)
{
    const QTimeZone &rules = zone.rules();
    // The offsets on either side of a change near this local time; equal when there is none.
    const TimeMs offsetBefore = offsetAt(rules, local - transitionReach);
    const TimeMs offsetAfter = offsetAt(rules, local + transitionReach);
    const TimeMs before = local - offsetBefore;
    const TimeMs after = local - offsetAfter;
    const bool beforeHolds = offsetAt(rules, before) == offsetBefore;
    const bool afterHolds = offsetAt(rules, after) == offsetAfter;
    TimeMs utc = before; // also where the change skips this local time
    if (beforeHolds && afterHolds && before != after) {
        // The repeated hour: the earlier of its two moments, unless the log has gone past it.
        const TimeMs earlier = std::min(before, after);
        const TimeMs later = std::max(before, after);
        utc = earlier < last ? later : earlier;
    } else if (afterHolds && !beforeHolds) {
        utc = after;
    }
    keepPeriodOf(utc);
    last = utc;
    return utc;
}

void LocalTimes::keepPeriodOf(TimeMs utc)
{
    const QTimeZone &rules = zone.rules();
    if (!rules.hasTransitions()) {
        return; // every time asks the rules
    }
    const QTimeZone::OffsetData next =
        rules.nextTransition(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC));
    const QTimeZone::OffsetData previous =
        rules.previousTransition(QDateTime::fromMSecsSinceEpoch(utc + 1, Qt::UTC));
    const TimeMs start =
        previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : noTransitionBefore;
    const TimeMs end = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : noTransitionAfter;
    const TimeMs offset = offsetAt(rules, utc);
    const TimeMs offsetBefore = previous.atUtc.isValid() ? offsetAt(rules, start - 1) : offset;
    const TimeMs offsetAfter = next.atUtc.isValid() ? next.offsetFromUtc * msPerSecond : offset;
    // The local times of this period that the periods beside it do not also hold, nor skip.
    safeFrom = start + std::max(offset, offsetBefore);
    safeTo = end + std::min(offset, offsetAfter);
    periodOffset = offset;
}
