// SPDX-License-Identifier: GPL-3.0-or-later

#include "gpslogreading.h"

#include <QBuffer>
#include <cmath>

// Reads a GPS log with its report captured in memory, and turns tracks into text that a test can
// compare. readLog gives the reader a Report that writes into a QBuffer, so the messages come back
// in the same Read as the track and the error. fixTexts renders a track line by line for
// comparison with literals, while differences holds two tracks against each other within a
// tolerance; they share no state.
Read readLog(const QString &path, const GpsLogOptions &options)
{
    Read read;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Report report(&buffer);
    read.ok = readGpsLog(path, options, report, read.track, read.error);
    read.output = QString::fromUtf8(buffer.data());
    return read;
}

// "time lat lon [alt] [|]", a bar before a fix that starts a segment.
QStringList fixTexts(const Track &track)
{
    QStringList texts;
    for (const Fix &fix : track.points()) {
        // The first fix is known by its address, so the segment it opens gets no bar.
        QString text =
            (fix.startsSegment && &fix != &track.points().front() ? "| " : "") +
            formatIsoUtc(fix.time) +
            QStringLiteral(" %1 %2").arg(fix.latitude(), 0, 'f', 6).arg(fix.longitude(), 0, 'f', 6);
        if (!std::isnan(fix.altitude)) {
            text += QStringLiteral(" %1").arg(double(fix.altitude), 0, 'f', 1);
        }
        texts.append(text);
    }
    return texts;
}

// Same times, positions within 1e-6 degrees; the first difference otherwise.
QString differences(const Track &got, const Track &expected)
{
    // Checked first, so that the index below is valid in both tracks.
    if (got.size() != expected.size()) {
        return QStringLiteral("%1 fixes, expected %2").arg(got.size()).arg(expected.size());
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Fix &a = got.points()[i];
        const Fix &b = expected.points()[i];
        // Altitudes and segment starts are not compared.
        if (a.time != b.time || std::fabs(a.latitude() - b.latitude()) > 1e-6 ||
            std::fabs(a.longitude() - b.longitude()) > 1e-6) {
            return QStringLiteral("fix %1: %2 %3 %4, expected %5 %6 %7")
                .arg(i)
                .arg(formatIsoUtc(a.time))
                .arg(a.latitude(), 0, 'f', 7)
                .arg(a.longitude(), 0, 'f', 7)
                .arg(formatIsoUtc(b.time))
                .arg(b.latitude(), 0, 'f', 7)
                .arg(b.longitude(), 0, 'f', 7);
        }
    }
    return {};
}
