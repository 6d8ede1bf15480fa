#ifndef PENDRIX_TRACK_H
#define PENDRIX_TRACK_H

#include "timeparse.h"

#include <cmath>
#include <vector>

// One position of the GPS log. Altitude is NaN when the log gave none.
struct Fix {
    TimeMs time = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = std::nan("");
};

// The fixes of a GPS log in time order, one per instant.
class Track {
public:
    void add(const Fix &fix) { fixes.push_back(fix); }
    // Sorts by time and merges fixes of the same instant (the first position wins; a missing
    // altitude is taken from a later duplicate).
    void finish();

    const std::vector<Fix> &points() const { return fixes; }
    bool isEmpty() const { return fixes.empty(); }
    std::size_t size() const { return fixes.size(); }

private:
    std::vector<Fix> fixes;
};

#endif
