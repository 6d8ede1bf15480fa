// SPDX-License-Identifier: GPL-3.0-or-later

#include "xmltext.h"

#include "numbertext.h"
#include "textbytes.h"

namespace {

// The value without the blanks around it; none when it is longer than a value can be.
std::optional<std::string_view> xmlValue(const char *data, int size)
{
    const std::string_view value = withoutBlanks({data, std::size_t(size)});
    // Measured after the trimming, so padding around a value, however long, does not count towards
    // the limit.
    if (value.size() > std::size_t(longestXmlValue)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<TimeMs> parseXmlDateTime(const char *data, int size)
{
    const std::optional<std::string_view> value = xmlValue(data, size);
    return value ? parseDateTime(*value, DateTimeForm::Xml, 0) : std::nullopt;
}

std::optional<double> parseXmlNumber(const char *data, int size)
{
    const std::optional<std::string_view> value = xmlValue(data, size);
    return value ? parseDecimal(*value) : std::nullopt;
}

namespace {

void appendAscii(const QStringRef &text, QByteArray &buffer)
{
    // A reserved buffer keeps its memory when it shrinks.
    if (buffer.capacity() < 64) {
        buffer.reserve(64);
    }
    const int at = buffer.size();
    buffer.resize(at + text.size());
    const QChar *in = text.constData();
    char *out = buffer.data() + at;
    for (int i = 0; i < text.size(); ++i) {
        // One byte for each UTF-16 unit, as the resize above counts on. A foreign character
        // becomes '?' rather than vanishing: dropping it would turn "1é2" into the number 12.
        out[i] = in[i].unicode() < 0x80 ? char(in[i].unicode()) : '?';
    }
}

} // namespace

void toAsciiInto(const QStringRef &text, QByteArray &buffer)
{
    buffer.resize(0);
    appendAscii(text, buffer);
}

// Expects `xml` on the element's start tag and leaves it on the matching end tag. Text inside
// child elements is left out: <a>1<b>2</b>3</a> gives "13". If the XML breaks off, `buffer` keeps
// what came before and the error stays in `xml`.
void readElementBytes(QXmlStreamReader &xml, QByteArray &buffer)
{
    buffer.resize(0);
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            if (depth == 0) {
                // Appended, since a comment within the text splits it into several Characters
                // tokens.
                appendAscii(xml.text(), buffer);
            }
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            // Compared before it is lowered: </b> finds 1 and goes on, </a> finds 0 and ends the
            // reading.
            if (depth-- == 0) {
                return;
            }
            break;
        default:
            break;
        }
    }
}
