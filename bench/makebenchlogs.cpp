// SPDX-License-Identifier: GPL-3.0-or-later

// Writes a GPS log of N fixes as NMEA 0183 (RMC, GGA and GSA each second, as receivers log
// them) and a PX log with a reading every 10 seconds (or as given) over the same time, for the
// converter benchmark. Usage: bench_make_logs N GPS_OUT PX_OUT [SECONDS_BETWEEN_READINGS]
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

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s FIXES GPS_OUT PX_OUT [SECONDS_BETWEEN_READINGS]\n",
                     argv[0]);
        return 2;
    }
    const long readingEvery = argc == 5 ? std::max(1L, std::atol(argv[4])) : 10;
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
        // A slow wander around Europe: about 10 m a second, turning gently.
        const double lat = 47.0 + 3.0 * std::sin(seconds / 40000.0);
        const double lon = 8.0 + 5.0 * std::sin(seconds / 57000.0);
        const std::string latText = coordinate(lat, 2);
        const std::string lonText = coordinate(lon, 3);
        std::snprintf(line.data(), line.size(), "GPRMC,%s,A,%s,N,%s,E,19.4,%.1f,%s,,,A", hms.data(),
                      latText.c_str(), lonText.c_str(), std::fmod(seconds * 0.01, 360.0),
                      dmy.data());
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
