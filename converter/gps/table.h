// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TABLE_H
#define PENDRIX_TABLE_H

#include "gpsformat.h"

// Delimited text with a header naming latitude and longitude columns. Takes any text log, so
// it comes last in the table of formats. Its time is the column named as one (or a date and a
// time column), else the first whose values read as times; never a column of plain numbers
// that only its position offers.
extern const GpsFormat tableFormat;

// The names that make a column the latitude or the longitude, in any case: what the table is
// read by and what the list of formats names.
QStringList tableLatitudeColumnNames();
QStringList tableLongitudeColumnNames();

#endif
