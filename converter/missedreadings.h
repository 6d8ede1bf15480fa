// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_MISSEDREADINGS_H
#define PENDRIX_MISSEDREADINGS_H

#include "matcher.h"
#include "pxsurvey.h"

#include <QString>

// The report's line on a clock the user likely set wrong, when most readings fall before or
// after the track (or none on it) and a shift of a zone or of whole days would place most of
// them; empty otherwise. Only advice: nothing is shifted. `zoneGiven` when the PX log's zone
// came from its "# tz=" line or data-tz, so that a zone line would change nothing.
QString missedReadingsHint(const PxSurvey &survey, const std::vector<Fix> &fixes,
                           const MatchLimits &limits, bool zoneGiven);

#endif
