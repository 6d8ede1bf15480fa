// SPDX-License-Identifier: GPL-3.0-or-later

// A converter that only talks: writes N lines (default 200,000, about 10 MB) to standard
// output, then exits 0. By default as fast as it can; with FLOOD_SPREAD_MS set, in even slices
// spread over that many milliseconds.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    const long lines = argc > 4 ? std::atol(argv[4]) : 200000;
    const char *spreadSetting = std::getenv("FLOOD_SPREAD_MS");
    const long spreadMs = spreadSetting != nullptr ? std::atol(spreadSetting) : 0;
    constexpr long slices = 100;
    static std::array<char, 1 << 16> buffer;
    std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < lines; ++i) {
        if (spreadMs > 0 && i % (lines / slices + 1) == 0) {
            std::fflush(stdout);
            const long slice = i / (lines / slices + 1);
            std::this_thread::sleep_until(start +
                                          std::chrono::milliseconds(spreadMs * slice / slices));
        }
        std::printf("line %07ld: the quick brown fox jumps over the lazy dog\n", i);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
