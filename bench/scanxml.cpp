// SPDX-License-Identifier: GPL-3.0-or-later

// How fast the lean XML scanner reads a GPX or TCX file, apart from the rest of the conversion:
// the file is read into memory once, then scanned RUNS times; prints the median.
// Usage: bench_scan_xml gpx|tcx FILE [RUNS]
#include "gpx.h"
#include "tcx.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_scan_xml gpx|tcx FILE [RUNS]\n");
        return 2;
    }
    const bool gpx = std::strcmp(argv[1], "gpx") == 0;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    QByteArray bytes = file.readAll();
    std::vector<double> seconds;
    std::size_t fixes = 0;
    for (int i = 0; i < runs; ++i) {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        Track track;
        ScannedSkips skips;
        QElapsedTimer clock;
        clock.start();
        const bool read = (gpx ? scanGpx : scanTcx)(device, track, skips, [](qint64) {});
        seconds.push_back(double(clock.nsecsElapsed()) / 1e9);
        if (!read) {
            std::fprintf(stderr, "the scanner gave up\n");
            return 1;
        }
        fixes = track.size();
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("%s: %zu fixes, %.1f MB, median of %d runs %.4f s (best %.4f s), %.0f MB/s\n",
                argv[1], fixes, double(bytes.size()) / 1e6, runs, median, seconds.front(),
                double(bytes.size()) / 1e6 / median);
    return 0;
}
