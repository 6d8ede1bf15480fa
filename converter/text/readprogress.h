// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_READPROGRESS_H
#define PENDRIX_READPROGRESS_H

// A reader tells how far it got every so many fixes, lines, points or records: often enough
// for a share of the file shown twice a second, seldom enough to cost nothing per fix.
constexpr int progressEvery = 8192;

#endif
