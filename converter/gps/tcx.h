#ifndef PENDRIX_TCX_H
#define PENDRIX_TCX_H

#include "gpsformat.h"

// Training Center XML: the trackpoints that have a position. The drawn track breaks between
// tracks (a device starts a new one after a pause).
extern const GpsFormat tcxFormat;

#endif
