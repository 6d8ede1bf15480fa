// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_TESTS_NMEASENTENCE_H
#define PENDRIX_TESTS_NMEASENTENCE_H

#include <QByteArray>

// "$" + body + "*" + its checksum in two upper-case hex digits, as receivers write it.
QByteArray nmeaSentence(const QByteArray &body);
// The same as a line of a log, ending in CR LF.
QByteArray nmeaLine(const QByteArray &body);

#endif
