// A converter that only talks: writes N lines (default 200,000, about 10 MB) to standard
// output as fast as it can, then exits 0.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const long lines = argc > 4 ? std::atol(argv[4]) : 200000;
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (long i = 0; i < lines; ++i) {
        std::printf("line %07ld: the quick brown fox jumps over the lazy dog\n", i);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
