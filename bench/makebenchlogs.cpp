// SPDX-License-Identifier: GPL-3.0-or-later

// Writes a GPS log of N fixes as NMEA 0183 (RMC, GGA and GSA each second, as receivers log
// them) and a PX log with a reading every 10 seconds (or as given) over the same time, for the
// converter benchmark. Usage: bench_make_logs N GPS_OUT PX_OUT [SECONDS_BETWEEN_READINGS [walk]]
// By default the track wanders across Europe at about 10 m a second; with "walk" it is a survey
// on foot: fields of 1 km walked in lanes 5 m apart, so that a day's readings lie as densely as
// a real survey's, which is what the readers' drawing of many dots is measured on.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

void writeSentence(std::FILE *out, const std::string &body)
{
    unsigned char sum = 0;
    for (const char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    std::fprintf(out, "$%s*%02X\r\n", body.c_str(), sum);
}

std::string coordinate(double value, int degreeDigits)
{
    // In ten-thousandths of a minute, so that rounding never gives 60 minutes.
    const long units = std::lround(std::fabs(value) * 600000);
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%0*ld%02ld.%04ld", degreeDigits, units / 600000,
                  units % 600000 / 10000, units % 10000);
    return text.data();
}

struct Fix {
    double lat;
    double lon;
    double knots;
    double course;
};

// A slow wander around Europe: about 10 m a second, turning gently.
Fix wander(double seconds)
{
    return {47.0 + 3.0 * std::sin(seconds / 40000.0), 8.0 + 5.0 * std::sin(seconds / 57000.0), 19.4,
            std::fmod(seconds * 0.01, 360.0)};
}

// On foot at 1.3 m/s, up and down lanes of 1 km, 5 m apart, a hundred lanes to a field and the
// next field 200 m to the east; a metre or two of the receiver's wobble on top.
Fix walk(double seconds)
{
    constexpr double speed = 1.3;
    constexpr double lane = 1000.0;
    constexpr double spacing = 5.0;
    constexpr long lanesPerField = 100;
    constexpr double fieldGap = 200.0;
    constexpr double metresPerDegree = 111195.0;
    constexpr double pi = 3.14159265358979;
    const double walked = speed * seconds;
    const auto lanes = static_cast<long>(walked / (lane + spacing));
    const double onLane = walked - double(lanes) * (lane + spacing);
    const long field = lanes / lanesPerField;
    const long laneInField = lanes % lanesPerField;
    const bool crossing = onLane > lane; // stepping over to the next lane
    const double along = crossing ? lane : onLane;
    const bool north = laneInField % 2 == 0;
    const double east = double(field) * (double(lanesPerField) * spacing + fieldGap) +
                        double(laneInField) * spacing + (crossing ? onLane - lane : 0.0) +
                        1.5 * std::sin(seconds / 7.3);
    const double northing = (north ? along : lane - along) + 1.5 * std::sin(seconds / 11.1);
    const double lat = 47.0 + northing / metresPerDegree;
    return {lat, 8.0 + east / (metresPerDegree * std::cos(lat * pi / 180.0)), speed * 3600 / 1852,
            crossing ? 90.0 : (north ? 0.0 : 180.0)};
}

} // namespace

int main(int argc, char **argv)
{
    const bool walking = argc == 6 && std::string(argv[5]) == "walk";
    if (argc < 4 || argc > 6 || (argc == 6 && !walking)) {
        std::fprintf(stderr, "usage: %s FIXES GPS_OUT PX_OUT [SECONDS_BETWEEN_READINGS [walk]]\n",
                     argv[0]);
        return 2;
    }
    const long readingEvery = argc >= 5 ? std::max(1L, std::atol(argv[4])) : 10;
    const long fixes = std::atol(argv[1]);
    std::FILE *gps = std::fopen(argv[2], "wb");
    std::FILE *px = std::fopen(argv[3], "wb");
    if (gps == nullptr || px == nullptr) {
        std::perror("open");
        return 1;
    }
    const std::time_t start = 1780473600; // 2026-06-03T08:00:00Z
    std::fprintf(px, "time,signal_mV,temperature_C,status\n");
    std::array<char, 256> line{};
    for (long t = 0; t < fixes; ++t) {
        const std::time_t now = start + t;
        std::tm utc{};
#ifdef _WIN32
        gmtime_s(&utc, &now);
#else
        gmtime_r(&now, &utc);
#endif
        std::array<char, 16> hms{};
        std::array<char, 16> dmy{};
        std::strftime(hms.data(), hms.size(), "%H%M%S.00", &utc);
        std::strftime(dmy.data(), dmy.size(), "%d%m%y", &utc);
        const auto seconds = double(t);
        const Fix fix = walking ? walk(seconds) : wander(seconds);
        const std::string latText = coordinate(fix.lat, 2);
        const std::string lonText = coordinate(fix.lon, 3);
        std::snprintf(line.data(), line.size(), "GPRMC,%s,A,%s,N,%s,E,%.1f,%.1f,%s,,,A", hms.data(),
                      latText.c_str(), lonText.c_str(), fix.knots, fix.course, dmy.data());
        writeSentence(gps, line.data());
        std::snprintf(line.data(), line.size(), "GPGGA,%s,%s,N,%s,E,1,09,0.9,%.1f,M,47.2,M,,",
                      hms.data(), latText.c_str(), lonText.c_str(),
                      400 + 50 * std::sin(seconds / 3000.0));
        writeSentence(gps, line.data());
        writeSentence(gps, "GPGSA,A,3,04,05,09,12,17,20,24,25,29,,,,1.8,0.9,1.5");
        if (t % readingEvery == 0) {
            std::array<char, 32> when{};
            std::strftime(when.data(), when.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
            std::fprintf(px, "%s,%.1f,%.2f,ok\n", when.data(),
                         120 + 80 * std::sin(seconds / 2400.0),
                         18.5 + 2.5 * std::sin(seconds / 9000.0));
        }
    }
    return std::fclose(gps) == 0 && std::fclose(px) == 0 ? 0 : 1;
}
