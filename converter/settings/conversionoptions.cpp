// SPDX-License-Identifier: GPL-3.0-or-later

#include "conversionoptions.h"

// Puts the zone first only when the command line set it, and always adds the zone, or UTC, as the
// second choice.
ZoneChoice ConversionOptions::zoneChoice() const
{
    const auto source = sources.constFind(QStringLiteral("data-tz"));
    const bool onCommandLine =
        source != sources.constEnd() && source->kind == SettingSource::Kind::CommandLine;
    return {onCommandLine ? dataZone : std::nullopt, dataZone.value_or(DataZone::utc())};
}
