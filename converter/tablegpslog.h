#ifndef PENDRIX_TABLEGPSLOG_H
#define PENDRIX_TABLEGPSLOG_H

#include "gpsformat.h"

// Delimited text with a header naming latitude and longitude columns. Takes any text log, so
// it comes last in the table of formats.
extern const GpsFormat tableFormat;

#endif
