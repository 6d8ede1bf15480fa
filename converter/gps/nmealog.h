#ifndef PENDRIX_NMEALOG_H
#define PENDRIX_NMEALOG_H

#include "gpsformat.h"

// NMEA 0183 text: a sentence ("$GPRMC,…") among the first lines.
extern const GpsFormat nmeaFormat;

#endif
