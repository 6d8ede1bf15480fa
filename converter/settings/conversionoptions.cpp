/*
 * Passes data-tz on as an override only from the command line, and otherwise as the fallback, UTC
 * if unset.
 */
#include "conversionoptions.h"

ZoneChoice ConversionOptions::zoneChoice() const
{
    const auto source = sources.constFind(QStringLiteral("data-tz"));
    const bool onCommandLine =
        source != sources.constEnd() && source->kind == SettingSource::Kind::CommandLine;
    return {onCommandLine ? dataZoneMinutes : std::nullopt, dataZoneMinutes.value_or(0)};
}
