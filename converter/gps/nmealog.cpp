/*
 * Recognizes NMEA 0183 text by its first lines and reads such a log into a track. The reading loop
 * hands each line of acceptable length to an NmeaTrackBuilder, which merges sentences into fixes.
 * Their dates are settled by finish, which must follow the last line.
 */
#include "nmealog.h"

#include "linereader.h"
#include "nmea.h"
#include "readprogress.h"

namespace {

constexpr int linesForDetection = 200;

QString recognizeNmea(const QByteArray &start)
{
    int from = 0;
    for (int line = 0; line < linesForDetection && from < start.size(); ++line) {
        int end = start.indexOf('\n', from);
        if (end < 0) {
            end = start.size();
        }
        if (looksLikeNmea(start.constData() + from, end - from)) {
            return QStringLiteral("NMEA 0183");
        }
        from = end + 1;
    }
    return {};
}

GpsReadResult readNmea(GpsSource &source, Track &track)
{
    // An NMEA sentence with a position takes more than 40 bytes.
    track.reserveFor(source.size(), 40);
    LineReader lines(source.file());
    NmeaTrackBuilder builder(source.skipLog(), track);
    const char *data = nullptr;
    int size = 0;
    for (;;) {
        const LineReader::Result result = lines.next(data, size);
        if (result == LineReader::Result::End) {
            break;
        }
        const qint64 number = lines.lineNumber();
        if (result == LineReader::Result::TooLong) {
            source.skip(number, SkipReason::LineTooLong);
        } else {
            builder.addLine(data, size, number);
        }
        if (number % progressEvery == 0) {
            source.progressAt(lines.bytesConsumed());
        }
    }
    GpsReadResult result;
    // False means that neither the log nor the options gave a day; the caller learns this from the
    // status.
    if (!builder.finish(source.options().fallbackDay)) {
        result.status = GpsReadResult::Status::NoDate;
    }
    return result;
}

} // namespace

const GpsFormat nmeaFormat{GpsFormat::Content::Text, true, recognizeNmea, readNmea};
