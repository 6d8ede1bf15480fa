// SPDX-License-Identifier: GPL-3.0-or-later

// Stands in for the real converter in the window's tests. What it does comes from the
// environment, one step per line of FAKE_CONVERTER_SCRIPT:
//   out:TEXT     write TEXT to standard output and flush (%XX is a byte in hex, \n a line feed)
//   err:TEXT     the same on standard error
//   sleep:MS     pause
//   waitfor:PATH pause until PATH exists
//   flood:N[:F]  write N lines of about 50 bytes, numbered from F (default 0), to standard
//                output as fast as possible (N < 0: until killed)
//   errflood:N   write N bytes of text lines to standard error as fast as possible
//   progress:N   write N progress counts "progress 0000000", numbered from 0, each ended by a bare
//                CR (no line feed), to standard output as fast as possible
//   unbroken:N   write N bytes of text without any line end to standard output as fast as
//                possible: unbrokenText repeated, the last copy cut short where the N bytes end
//   crash        end by SIGSEGV
//   hang         sleep until killed
//   exit:N       end with exit code N
// FAKE_CONVERTER_RECORD names a file that receives the arguments, each ended by a NUL byte,
// followed by a line with the process id. Without a script the fake exits 0 at once.
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#ifdef _WIN32
#include <process.h>
#include <windows.h>
// Needs windows.h first.
#include <shellapi.h>
#else
#include <unistd.h>
#endif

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

#ifdef _WIN32
// The arguments in UTF-8, as they arrive on Linux: argv would hold them in the ANSI code page.
void recordArguments(const char *recordPath, int, char **)
{
    std::ofstream record(recordPath, std::ios::binary);
    int count = 0;
    wchar_t **words = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; words != nullptr && i < count; ++i) {
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, words[i], -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(size), '\0'); // its NUL ends the argument
        WideCharToMultiByte(CP_UTF8, 0, words[i], -1, bytes.data(), size, nullptr, nullptr);
        record << bytes;
    }
    LocalFree(words);
    record << '\n' << _getpid() << '\n';
}
#else
void recordArguments(const char *recordPath, int argc, char **argv)
{
    std::ofstream record(recordPath, std::ios::binary);
    for (int i = 1; i < argc; ++i) {
        record << argv[i] << '\0';
    }
    record << '\n' << getpid() << '\n';
}
#endif

void flood(long lines, long first)
{
    static std::array<char, 1 << 16> buffer;
    std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
    for (long i = 0; lines < 0 || i < lines; ++i) {
        std::printf("line %07ld: the quick brown fox jumps over it\n", first + i);
    }
    std::fflush(stdout);
}

void progress(long counts)
{
    static std::array<char, 1 << 16> buffer;
    std::setvbuf(stdout, buffer.data(), _IOFBF, buffer.size());
    for (long i = 0; i < counts; ++i) {
        std::printf("progress %07ld\r", i);
    }
    std::fflush(stdout);
}

// Characters of one, two, three and four bytes, so that any cut through the text sooner or later
// falls inside each kind of character: 53 bytes, so that no cut every power of two bytes keeps
// missing them.
constexpr std::string_view unbrokenText = "quick brown fox, caf\xC3\xA9 \xE8\xB7\xAF\xE5\xBE\x84 "
                                          "\xF0\x9F\x98\x80 over the lazy dog ";

void writeUnbroken(long long bytes)
{
    std::string block;
    while (block.size() < (1U << 16)) {
        block += unbrokenText;
    }
    // Whole copies per block, so that the text runs on unchanged from one block to the next.
    block.resize(block.size() - block.size() % unbrokenText.size());
    for (long long left = bytes; left > 0;) {
        const std::size_t size = left < static_cast<long long>(block.size())
                                     ? static_cast<std::size_t>(left)
                                     : block.size();
        if (std::fwrite(block.data(), 1, size, stdout) != size) {
            return;
        }
        left -= static_cast<long long>(size);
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
        std::error_code notYet;
        while (!std::filesystem::exists(argument, notYet)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else if (verb == "flood") {
        const std::size_t split = argument.find(':');
        flood(std::stol(argument.substr(0, split)),
              split == std::string::npos ? 0 : std::stol(argument.substr(split + 1)));
    } else if (verb == "progress") {
        progress(std::stol(argument));
    } else if (verb == "unbroken") {
        writeUnbroken(std::stoll(argument));
    } else if (verb == "errflood") {
        floodStandardError(std::stoll(argument));
    } else if (verb == "crash") {
        std::raise(SIGSEGV);
    } else if (verb == "hang") {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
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
