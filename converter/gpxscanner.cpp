/*
 * One forward pass over the bytes of a GPX file: it looks for the next '<' and hands finished
 * points to a GpxTrackBuilder. run() drives it; step() completes one construct, asks for more
 * bytes or calls the file unusual. When bytes are missing, readMore() moves the unfinished
 * construct to the front of the buffer and step() begins it again from its '<', so the handlers
 * change no scanner state before the whole construct is there. A stack of open element names
 * checks that tags match. Points already given to the builder stay there when the scan gives up.
 */
#include "gpxscanner.h"

#include "readprogress.h"
#include "textbytes.h"

#include <QByteArray>
#include <array>
#include <cstring>
#include <string_view>

namespace {

// Upper bound of a single read. Together with longestConstruct it keeps the buffer within 2 MiB,
// since readMore() reads on only while at most 1 MiB is held.
constexpr int blockSize = 1 << 20;
// The longest construct (a tag with its attributes, a time with its text) that is read whole.
constexpr int longestConstruct = 1 << 20;
// Size of the stack of open elements. A tag that would open a 65th level makes the scan give up; a
// self-closing tag takes no slot.
constexpr int deepestNesting = 64;

// A short value copied out of the buffer, which moves as the file is read.
struct ShortText {
    // Not NUL-terminated: only the first `size` bytes count.
    std::array<char, 64> bytes{};
    int size = -1; // -1: absent

    void set(const char *data, int length)
    {
        const std::string_view value = withoutBlanks({data, std::size_t(length)});
        // A value that does not fit is no valid number or time (they are shorter, see
        // xmlgps.h); a single '?' says so.
        if (value.size() > bytes.size()) {
            bytes[0] = '?';
            size = 1;
            return;
        }
        std::memcpy(bytes.data(), value.data(), value.size());
        size = int(value.size());
    }
    GpxTrackBuilder::Text text() const
    {
        return size < 0 ? GpxTrackBuilder::Text{} : GpxTrackBuilder::Text{bytes.data(), size};
    }
};

// A tag name as written, prefix included, because the end tag has to repeat it exactly. startTag()
// refuses names of more than 32 bytes before it copies one in here.
struct ElementName {
    std::array<char, 32> bytes{};
    int size = 0;
};

// `data` points into the buffer and has no terminator, so the lengths must agree as well: "time"
// is not to match the start of "timezone".
bool is(const char *data, int size, const char *word)
{
    return int(std::strlen(word)) == size && std::memcmp(data, word, std::size_t(size)) == 0;
}

// The name without its namespace prefix.
void localName(const char *&data, int &size)
{
    // For "gpx:trkpt" the colon is at 3, so four bytes are skipped and the size goes from 9 to 5,
    // which leaves "trkpt".
    const void *colon = std::memchr(data, ':', std::size_t(size));
    if (colon != nullptr) {
        const int skip = int(static_cast<const char *>(colon) - data) + 1;
        data += skip;
        size -= skip;
    }
}

class Scanner {
public:
    Scanner(QIODevice &device, GpxTrackBuilder &builder, GpxSkips &skips,
            const std::function<void(qint64)> &progress)
        : device(device), builder(builder), skips(skips), progress(progress)
    {}

    bool run();

private:
    enum class Step { Done, NeedMore, Unusual };

    // Keeps buffer[keepFrom…] and reads on; false at the end of the file or when a single
    // construct would outgrow the buffer.
    bool readMore(int keepFrom);
    qint64 lineAt(int position);
    Step step(int at, int &next);
    Step endTag(const char *p, const char *end, int &next);
    Step startTag(const char *p, const char *end, int &next);
    Step valueElement(const char *name, int nameSize, const char *p, const char *end, int &next,
                      ShortText &into);
    void finishPoint(int at);

    QIODevice &device;
    GpxTrackBuilder &builder;
    GpxSkips &skips;
    const std::function<void(qint64)> &progress;

    QByteArray buffer;
    // Bytes of `buffer` that hold file content. buffer.size() is only the room, which grows and is
    // never cut back.
    int filled = 0;
    bool atEnd = false;
    qint64 bufferOffset = 0; // of buffer[0] in the file
    int linesCountedTo = 0;  // within the buffer
    qint64 line = 1;         // at buffer[linesCountedTo]

    std::array<ElementName, deepestNesting> open;
    int depth = 0;
    bool sawRoot = false;

    bool inPoint = false;
    // The value of `depth` while directly inside the point's element. Its own children start, and
    // its end tag arrives, at exactly this depth; deeper elements are not the point's own.
    int pointDepth = 0;
    GpxTrackBuilder::Kind pointKind = GpxTrackBuilder::Kind::TrackPoint;
    ShortText latitude, longitude, time, elevation;
    qint64 points = 0;
};

// Moves and may reallocate the buffer, so pointers and positions taken before the call are void
// after it. What was at `keepFrom` is then at 0, which is why run() resets `at`.
bool Scanner::readMore(int keepFrom)
{
    if (atEnd) {
        return false;
    }
    if (keepFrom > 0) {
        // The newlines in the part about to be dropped have to be counted before memmove()
        // overwrites them; `line` then belongs to the new buffer[0].
        lineAt(keepFrom);
        std::memmove(buffer.data(), buffer.constData() + keepFrom, std::size_t(filled - keepFrom));
        filled -= keepFrom;
        bufferOffset += keepFrom;
        linesCountedTo = 0;
    }
    // More than 1 MiB is kept and still no construct is complete, so the scan gives up instead of
    // growing the buffer further.
    if (filled > longestConstruct) {
        return false;
    }
    // Small files get a small buffer.
    const int chunk = int(qBound<qint64>(4096, device.bytesAvailable(), blockSize));
    if (buffer.size() < filled + chunk) {
        buffer.resize(filled + chunk);
    }
    const qint64 got = device.read(buffer.data() + filled, chunk);
    // A read error (-1) is treated like the end of the file.
    if (got <= 0) {
        atEnd = true;
        return false;
    }
    filled += int(got);
    return true;
}

// Counts on from where the last call stopped, so each newline is looked at once. It cannot go
// back: a position before linesCountedTo gets the line of linesCountedTo.
qint64 Scanner::lineAt(int position)
{
    if (position <= linesCountedTo) {
        return line;
    }
    const char *p = buffer.constData() + linesCountedTo;
    const char *end = buffer.constData() + position;
    while (p < end) {
        const void *newline = std::memchr(p, '\n', std::size_t(end - p));
        if (newline == nullptr) {
            break;
        }
        ++line;
        p = static_cast<const char *>(newline) + 1;
    }
    linesCountedTo = position;
    return line;
}

bool Scanner::run()
{
    int at = 0;
    for (;;) {
        const char *base = buffer.constData();
        const void *lt = std::memchr(base + at, '<', std::size_t(filled - at));
        if (lt == nullptr) {
            // Text between elements is of no use here and need not be kept.
            if (!readMore(filled)) {
                break;
            }
            at = 0;
            continue;
        }
        at = int(static_cast<const char *>(lt) - base);
        int next = at;
        const Step result = step(at, next);
        if (result == Step::Unusual) {
            return false;
        }
        if (result == Step::NeedMore) {
            if (!readMore(at)) {
                return false; // the file ends inside a tag
            }
            at = 0;
            continue;
        }
        at = next;
    }
    // An empty file, or one without a tag, has not been read successfully even though nothing in
    // it was unusual.
    return sawRoot && depth == 0;
}

Scanner::Step Scanner::step(int at, int &next)
{
    const char *p = buffer.constData() + at;
    const char *end = buffer.constData() + filled;
    // Four bytes are needed to compare with "<!--". Waiting for them costs nothing at the end of a
    // file, because the last tag of a well-formed one, "</a>" or "<a/>" at the shortest, has that
    // many.
    if (end - p < 4) {
        return Step::NeedMore;
    }
    if (p[1] == '/') {
        return endTag(p, end, next);
    }
    if (p[1] == '?') {
        for (const char *q = p + 2; q + 1 < end; ++q) {
            if (q[0] == '?' && q[1] == '>') {
                const QByteArray declaration = QByteArray::fromRawData(p, int(q - p)).toLower();
                // Without an encoding, XML is UTF-8 by default, and ASCII is a subset of it.
                // "ISO-8859-1" contains neither word and ends the scan.
                const int encoding = declaration.indexOf("encoding");
                if (encoding >= 0 && !declaration.contains("utf-8") &&
                    !declaration.contains("ascii")) {
                    return Step::Unusual;
                }
                next = int(q + 2 - buffer.constData());
                return Step::Done;
            }
        }
        return Step::NeedMore;
    }
    if (p[1] == '!') {
        if (std::memcmp(p, "<!--", 4) != 0) {
            return Step::Unusual; // a DTD or CDATA
        }
        // The search begins after the opening "<!--", so that its own dashes cannot serve as the
        // end, as they would in "<!-->".
        for (const char *q = p + 4; q + 2 < end; ++q) {
            if (q[0] == '-' && q[1] == '-' && q[2] == '>') {
                next = int(q + 3 - buffer.constData());
                return Step::Done;
            }
        }
        return Step::NeedMore;
    }
    return startTag(p, end, next);
}

// Looking for the first '>' is enough, since an end tag has no attributes that could contain one.
// The name must equal the top of the stack; blanks after it are allowed.
Scanner::Step Scanner::endTag(const char *p, const char *end, int &next)
{
    const char *gt = static_cast<const char *>(std::memchr(p, '>', std::size_t(end - p)));
    if (gt == nullptr) {
        return Step::NeedMore;
    }
    const char *name = p + 2;
    int size = int(gt - name);
    while (size > 0 && isBlank(name[size - 1])) {
        --size;
    }
    if (depth == 0 || size == 0) {
        return Step::Unusual;
    }
    const ElementName &top = open[std::size_t(depth - 1)];
    if (top.size != size || std::memcmp(top.bytes.data(), name, std::size_t(size)) != 0) {
        return Step::Unusual;
    }
    // Must run before `depth` goes down, while the point's element is still the top of the stack.
    if (inPoint && depth == pointDepth) {
        finishPoint(int(p - buffer.constData()));
    }
    --depth;
    next = int(gt + 1 - buffer.constData());
    return Step::Done;
}

// Reads the name and all attributes before it touches any member, because each NeedMore on the way
// means that the same tag is read again from its start.
Scanner::Step Scanner::startTag(const char *p, const char *end, int &next)
{
    const char *q = p + 1;
    while (q < end && !isBlank(*q) && *q != '/' && *q != '>') {
        ++q;
    }
    if (q == end) {
        return Step::NeedMore;
    }
    const char *qualified = p + 1;
    const int qualifiedSize = int(q - qualified);
    if (qualifiedSize == 0 || qualifiedSize > int(ElementName().bytes.size())) {
        return Step::Unusual;
    }
    const char *name = qualified;
    int nameSize = qualifiedSize;
    localName(name, nameSize);
    // A point element inside another point is handled as an ordinary element, so the outer point
    // keeps its position.
    const bool point = !inPoint && (is(name, nameSize, "trkpt") || is(name, nameSize, "rtept") ||
                                    is(name, nameSize, "wpt"));
    // Kept in locals until the tag is complete, then copied to the members.
    ShortText pointLatitude;
    ShortText pointLongitude;
    bool selfClosing = false;
    for (;;) {
        while (q < end && isBlank(*q)) {
            ++q;
        }
        if (q == end) {
            return Step::NeedMore;
        }
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 == end) {
                return Step::NeedMore;
            }
            if (q[1] != '>') {
                return Step::Unusual;
            }
            selfClosing = true;
            q += 2;
            break;
        }
        const char *attribute = q;
        while (q < end && !isBlank(*q) && *q != '=' && *q != '>' && *q != '/') {
            ++q;
        }
        int attributeSize = int(q - attribute);
        while (q < end && isBlank(*q)) {
            ++q;
        }
        if (q == end) {
            return Step::NeedMore;
        }
        if (*q != '=' || attributeSize == 0) {
            return Step::Unusual;
        }
        ++q;
        while (q < end && isBlank(*q)) {
            ++q;
        }
        if (q == end) {
            return Step::NeedMore;
        }
        if (*q != '"' && *q != '\'') {
            return Step::Unusual;
        }
        const char quote = *q++;
        // Searching for the matching quote lets a value contain '>' or '/' without ending the tag.
        const char *closing =
            static_cast<const char *>(std::memchr(q, quote, std::size_t(end - q)));
        if (closing == nullptr) {
            return Step::NeedMore;
        }
        const int valueSize = int(closing - q);
        if (std::memchr(q, '<', std::size_t(valueSize)) != nullptr) {
            return Step::Unusual;
        }
        if (point) {
            ShortText *target = is(attribute, attributeSize, "lat")   ? &pointLatitude
                                : is(attribute, attributeSize, "lon") ? &pointLongitude
                                                                      : nullptr;
            if (target != nullptr) {
                if (std::memchr(q, '&', std::size_t(valueSize)) != nullptr) {
                    return Step::Unusual;
                }
                target->set(q, valueSize);
            }
        }
        q = closing + 1;
    }

    // Only direct children of the point count, so a "time" deeper down, within an extension for
    // example, does not replace the point's own.
    const bool value =
        inPoint && depth == pointDepth && (is(name, nameSize, "time") || is(name, nameSize, "ele"));
    // The element is read up to and including its end tag and therefore never goes on the stack. A
    // self-closing one has no text and takes the ordinary path below.
    if (value && !selfClosing) {
        return valueElement(qualified, qualifiedSize, q, end, next,
                            is(name, nameSize, "time") ? time : elevation);
    }

    // Everything is settled from here on: the tag is complete.
    sawRoot = true;
    // Each of these begins a new piece of track, so the points before and after it are not to be
    // joined.
    if (is(name, nameSize, "trk") || is(name, nameSize, "trkseg") || is(name, nameSize, "rte")) {
        builder.breakTrack();
    }
    if (!selfClosing) {
        if (depth == deepestNesting) {
            return Step::Unusual;
        }
        ElementName &slot = open[std::size_t(depth++)];
        std::memcpy(slot.bytes.data(), qualified, std::size_t(qualifiedSize));
        slot.size = qualifiedSize;
    }
    if (point) {
        inPoint = true;
        // `depth` already includes the point's own element here, unless it is self-closing; in
        // that case finishPoint() follows at once and the value is not used.
        pointDepth = depth;
        pointKind = is(name, nameSize, "trkpt") ? GpxTrackBuilder::Kind::TrackPoint
                                                : GpxTrackBuilder::Kind::RouteOrWayPoint;
        latitude = pointLatitude;
        longitude = pointLongitude;
        // Clears what the previous point left, or a point without a time would take over the last
        // one's.
        time = ShortText();
        elevation = ShortText();
        if (selfClosing) {
            finishPoint(int(p - buffer.constData()));
        }
    }
    next = int(q - buffer.constData());
    return Step::Done;
}

// "<time>text</time>" read as one: its text and its end tag, nothing between.
Scanner::Step Scanner::valueElement(const char *name, int nameSize, const char *p, const char *end,
                                    int &next, ShortText &into)
{
    const char *lt = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p)));
    if (lt == nullptr) {
        return Step::NeedMore;
    }
    const int textSize = int(lt - p);
    if (std::memchr(p, '&', std::size_t(textSize)) != nullptr) {
        return Step::Unusual;
    }
    const char *q = lt + 2;
    // The name and at least one more byte must be there before the comparison below may read them.
    if (end - q < nameSize + 1) {
        return Step::NeedMore;
    }
    if (lt[1] != '/' || std::memcmp(q, name, std::size_t(nameSize)) != 0) {
        return Step::Unusual;
    }
    q += nameSize;
    // Only blanks may stand between the name and '>', so "</timer>" does not close "<time>": its
    // 'r' is refused.
    while (q < end && isBlank(*q)) {
        ++q;
    }
    if (q == end) {
        return Step::NeedMore;
    }
    if (*q != '>') {
        return Step::Unusual;
    }
    into.set(p, textSize);
    next = int(q + 1 - buffer.constData());
    return Step::Done;
}

// `at` is where the point's end tag, or its self-closing tag, begins; a skip is reported with that
// line. The builder decides whether the point is usable and returns a reason if it is not.
void Scanner::finishPoint(int at)
{
    inPoint = false;
    const char *reason = builder.addPoint(pointKind, latitude.text(), longitude.text(), time.text(),
                                          elevation.text());
    if (reason != nullptr) {
        skips.add(lineAt(at), reason);
    }
    // Points that were skipped count as well, so progress moves on through a stretch of unusable
    // ones.
    if (++points % progressEvery == 0) {
        progress(bufferOffset + at);
    }
}

} // namespace

bool scanGpx(QIODevice &device, GpxTrackBuilder &builder, GpxSkips &skips,
             const std::function<void(qint64)> &progress)
{
    Scanner scanner(device, builder, skips, progress);
    return scanner.run();
}
