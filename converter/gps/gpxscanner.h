#ifndef PENDRIX_GPXSCANNER_H
#define PENDRIX_GPXSCANNER_H

#include "gpxpoints.h"

#include <QIODevice>
#include <functional>
#include <map>
#include <vector>

// The points the scanner passed over: the first few with their line and why, the rest only
// counted by reason, so that a file of millions of them costs no memory.
class GpxSkips {
public:
    struct Example {
        qint64 lineNumber;
        const char *reason; // one of GpxTrackBuilder's fixed texts
    };
    // More than the report lists.
    static constexpr std::size_t examplesKept = 16;

    void add(qint64 lineNumber, const char *reason)
    {
        if (examples.size() < examplesKept) {
            examples.push_back({lineNumber, reason});
        } else {
            ++counted[reason];
        }
    }
    const std::vector<Example> &firstOnes() const { return examples; }
    const std::map<const char *, qint64> &others() const { return counted; }
    qint64 total() const
    {
        qint64 sum = qint64(examples.size());
        for (const auto &entry : counted) {
            sum += entry.second;
        }
        return sum;
    }

private:
    std::vector<Example> examples;
    std::map<const char *, qint64> counted;
};

// Reads the points of a GPX file as GPX writers lay them out, several times faster than a
// general XML parser: tags, attributes, comments and the text of a point's time and
// elevation. Anything else (a DTD, CDATA, entity references where values are read, an encoding
// other than UTF-8, tags that do not match, an element left open, a value longer than its
// buffer) makes it give up and return false; the caller then reads the file with
// QXmlStreamReader, which reports any damage precisely. Skips are handed back in `skips` so
// that a file given up on is not counted twice. `progress` gets the bytes read so far.
bool scanGpx(QIODevice &device, GpxTrackBuilder &builder, GpxSkips &skips,
             const std::function<void(qint64)> &progress);

#endif
