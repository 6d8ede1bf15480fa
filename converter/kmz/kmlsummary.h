// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_KMLSUMMARY_H
#define PENDRIX_KMLSUMMARY_H

#include "colorbands.h"
#include "surveysummary.h"

#include <QXmlStreamWriter>

// The marker of the placemarks of the folder "Summary", tinted by each.
inline const char *const summaryMarkerPath = "files/summary.png";
// The readings at or above the alarm level are drawn by these styles, "alarm-band-3".
inline const char *const alarmStylePrefix = "alarm-";
// The schema of the readings at or above the alarm level, in their own document.
inline const char *const alarmSchemaId = "r-alarm";

// The document's one-line Snippet and its description, a small table of the summary. Both
// come after the document's name, in the schema's order.
void writeSummaryHead(QXmlStreamWriter &xml, const SurveySummary &summary);
// The folder "Summary": a placemark at the highest and one at the lowest reading of the colour
// channel, each with its time and all its values. Nothing without a numeric channel.
void writeSummaryFolder(QXmlStreamWriter &xml, const SurveySummary &summary);
// The styles of the readings at or above the alarm level: the bands' colours, larger, with the
// readings' shared `balloon`.
void writeAlarmStyles(QXmlStreamWriter &xml, const ColorBands *bands, const QString &balloon);
// "At or above 1.0 µSv/h"
QString alarmFolderName(const QString &levelText, const QString &unit);

#endif
