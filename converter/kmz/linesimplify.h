// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_LINESIMPLIFY_H
#define PENDRIX_LINESIMPLIFY_H

#include "track.h"

#include <vector>

// How far the track drawn in the readings' colours may stray from the fixes: well inside what a
// GPS fix itself is sure of, and within its 5-pixel line once a survey's field fills the screen.
// The plain track shows where each fix lies.
inline constexpr double bandLineToleranceMetres = 1.0;

// The points of `line` that draw it to within `toleranceMetres` on the ground (Douglas and
// Peucker), its first and last always among them, in their order. A line walked straight ahead
// keeps its two ends, so readers load far fewer points for the same picture.
std::vector<Fix> simplifiedLine(const std::vector<Fix> &line,
                                double toleranceMetres = bandLineToleranceMetres);

#endif
