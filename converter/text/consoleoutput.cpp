// SPDX-License-Identifier: GPL-3.0-or-later

#include "consoleoutput.h"

#include <QFile>
#include <cstdio>

#ifdef Q_OS_WIN
#include <QTextCodec>
#include <QTextDecoder>
#include <qt_windows.h>

namespace {

// Takes the report's UTF-8 and hands it to the console as UTF-16. The decoder keeps a character
// cut between two writes until its end arrives.
class ConsoleDevice : public QIODevice {
public:
    explicit ConsoleDevice(HANDLE console)
        : console(console), decoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
    {}

protected:
    qint64 readData(char * /*data*/, qint64 /*length*/) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        const QString text = decoder->toUnicode(data, int(length));
        const auto *units = reinterpret_cast<const wchar_t *>(text.utf16());
        qsizetype left = text.size();
        while (left > 0) {
            DWORD written = 0;
            // The console takes a bounded number of units at a time.
            constexpr qsizetype mostAtOnce = 8192;
            if (!WriteConsoleW(console, units, DWORD(qMin(left, mostAtOnce)), &written, nullptr) ||
                written == 0) {
                return -1;
            }
            units += written;
            left -= qsizetype(written);
        }
        return length;
    }

private:
    HANDLE console;
    std::unique_ptr<QTextDecoder> decoder;
};

} // namespace

std::unique_ptr<QIODevice> openStandardOutput()
{
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // Only a console has a console mode; a pipe or a file fails the call.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        auto console = std::make_unique<ConsoleDevice>(handle);
        console->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return console;
    }
    auto file = std::make_unique<QFile>();
    file->open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return file;
}

#else

std::unique_ptr<QIODevice> openStandardOutput()
{
    auto file = std::make_unique<QFile>();
    file->open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return file;
}

#endif
