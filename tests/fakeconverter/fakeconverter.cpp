// Stands in for the real converter in the window's tests. What it does comes from the
// environment, one step per line of FAKE_CONVERTER_SCRIPT:
//   out:TEXT     write TEXT to standard output and flush (%XX is a byte in hex, \n a line feed)
//   err:TEXT     the same on standard error
//   sleep:MS     pause
//   waitfor:PATH pause until PATH exists
//   flood:N[:F]  write N lines of about 50 bytes, numbered from F (default 0), to standard
//                output as fast as possible (N < 0: until killed)
//   errflood:N   write N bytes of text lines to standard error as fast as possible
//   crash        end by SIGSEGV
//   hang         sleep until killed
//   exit:N       end with exit code N
// FAKE_CONVERTER_RECORD names a file that receives the arguments, each ended by a NUL byte,
// followed by a line with the process id. Without a script the fake exits 0 at once.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string unescape(const std::string &text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            bytes += '\n';
            ++i;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

void writeAll(std::FILE *stream, const std::string &bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

void recordArguments(const char *recordPath, int argc, char **argv)
{
    std::ofstream record(recordPath, std::ios::binary);
    for (int i = 1; i < argc; ++i) {
        record << argv[i] << '\0';
    }
    record << '\n' << getpid() << '\n';
}

void flood(long lines, long first)
{
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (long i = 0; lines < 0 || i < lines; ++i) {
        std::printf("line %07ld: the quick brown fox jumps over it\n", first + i);
    }
    std::fflush(stdout);
}

void floodStandardError(long long bytes)
{
    std::string block;
    while (block.size() < (1U << 16)) {
        block += "warning: this goes to standard error and nowhere else\n";
    }
    for (long long left = bytes; left > 0;) {
        const std::size_t size = left < static_cast<long long>(block.size())
                                     ? static_cast<std::size_t>(left)
                                     : block.size();
        if (std::fwrite(block.data(), 1, size, stderr) != size) {
            return;
        }
        left -= static_cast<long long>(size);
    }
    std::fflush(stderr);
}

void runStep(const std::string &step)
{
    const std::size_t colon = step.find(':');
    const std::string verb = step.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : step.substr(colon + 1);
    if (verb == "out") {
        writeAll(stdout, unescape(argument));
    } else if (verb == "err") {
        writeAll(stderr, unescape(argument));
    } else if (verb == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argument)));
    } else if (verb == "waitfor") {
        while (access(argument.c_str(), F_OK) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else if (verb == "flood") {
        const std::size_t split = argument.find(':');
        flood(std::stol(argument.substr(0, split)),
              split == std::string::npos ? 0 : std::stol(argument.substr(split + 1)));
    } else if (verb == "errflood") {
        floodStandardError(std::stoll(argument));
    } else if (verb == "crash") {
        std::raise(SIGSEGV);
    } else if (verb == "hang") {
        for (;;) {
            pause();
        }
    } else if (verb == "exit") {
        std::exit(std::stoi(argument));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *recordPath = std::getenv("FAKE_CONVERTER_RECORD")) {
        recordArguments(recordPath, argc, argv);
    }
    if (const char *script = std::getenv("FAKE_CONVERTER_SCRIPT")) {
        std::istringstream steps(script);
        for (std::string step; std::getline(steps, step);) {
            runStep(step);
        }
    }
    return 0;
}
