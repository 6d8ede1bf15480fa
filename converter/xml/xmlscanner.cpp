// SPDX-License-Identifier: GPL-3.0-or-later

#include "xmlscanner.h"

#include "textbytes.h"
#include "xmlguard.h"
#include "xmlmarkup.h"

#include <algorithm>
#include <string_view>
#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace {

constexpr int blockSize = 1 << 20;
// The longest construct (a tag with its attributes, a value with its text) that is read whole.
constexpr int longestConstruct = 1 << 20;
// "&#x0010FFFF;" and longer forms are left to the full parser.
constexpr int longestReference = 12;

// Byte classes, so that the loops over text and names look each byte up once.
struct ByteClasses {
    // Text that needs no second look: not '<', '&' or ']', no control character, and not 0xEF,
    // which starts U+FFFE and U+FFFF (no XML characters).
    std::array<bool, 256> plainText{};
    std::array<bool, 256> nameStart{};
    std::array<bool, 256> name{};

    constexpr ByteClasses()
    {
        for (int c = 0; c < 256; ++c) {
            plainText[std::size_t(c)] = (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') &&
                                        c != '<' && c != '&' && c != ']' && c != 0xEF;
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            nameStart[std::size_t(c)] = letter;
            name[std::size_t(c)] = letter || (c >= '0' && c <= '9') || c == '.' || c == '-';
        }
    }
};
constexpr ByteClasses classes;

bool plain(unsigned char c)
{
    return classes.plainText[c];
}

// The first byte from p on that is not plain text or is `stop`, or `end`. Most of a GPS log
// is such text, so it is looked at 16 bytes at a time where the processor allows.
const char *pastPlainText(const char *p, const char *end, char stop)
{
#if defined(__SSE2__) && defined(__GNUC__)
    const auto each = [](char c) {
        return _mm_set1_epi8(c);
    };
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const auto is = [&bytes](__m128i c) {
            return _mm_cmpeq_epi8(bytes, c);
        };
        // A control character (unsigned c <= 0x1F as min(c, 0x1F) == c) other than a blank.
        const __m128i blank =
            _mm_or_si128(_mm_or_si128(is(each('\n')), is(each('\t'))), is(each('\r')));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, each(0x1F)), bytes);
        __m128i special = _mm_andnot_si128(blank, control);
        special = _mm_or_si128(special, _mm_or_si128(is(each('<')), is(each('&'))));
        special = _mm_or_si128(special, _mm_or_si128(is(each(']')), is(each(char(0xEF)))));
        special = _mm_or_si128(special, is(each(stop)));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
            return p + __builtin_ctz(unsigned(mask));
        }
        p += 16;
    }
#endif
    while (p < end && plain(static_cast<unsigned char>(*p)) && *p != stop) {
        ++p;
    }
    return p;
}

// The bytes of a comment: none of them may be a control character or U+FFFE or U+FFFF.
bool validCharacters(const char *p, const char *end)
{
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (plain(c) || c == '<' || c == '&' || c == ']') {
            continue;
        }
        if (c == 0xEF) {
            if (end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
                (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

// Whether the `size` bytes at a and b are alike. Names are short: a loop beats a call.
bool sameBytes(const char *a, const char *b, int size)
{
    for (int i = 0; i < size; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

bool isXmlCharacter(unsigned value)
{
    return value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
           (value >= 0xE000 && value <= 0xFFFD) || (value >= 0x10000 && value <= 0x10FFFF);
}

// The length of the entity or character reference at p ('&'): 0 when the buffer ends before
// it does, -1 when it is none that XML predefines or no character.
int referenceLength(const char *p, const char *end)
{
    const char *q = p + 1;
    while (q < end && q - p <= longestReference && *q != ';') {
        ++q;
    }
    if (q - p > longestReference) {
        return -1;
    }
    if (q == end) {
        return 0;
    }
    const XmlScanner::Name body{p + 1, int(q - p - 1)};
    const int length = int(q - p) + 1;
    if (body.is("amp") || body.is("lt") || body.is("gt") || body.is("quot") || body.is("apos")) {
        return length;
    }
    if (body.size < 2 || body.data[0] != '#') {
        return -1;
    }
    const bool hex = body.data[1] == 'x';
    const char *digit = body.data + (hex ? 2 : 1);
    const char *last = body.data + body.size;
    if (digit == last) {
        return -1;
    }
    unsigned value = 0;
    for (; digit < last; ++digit) {
        const char c = *digit;
        unsigned d = 0;
        if (c >= '0' && c <= '9') {
            d = unsigned(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            d = unsigned(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            d = unsigned(c - 'A' + 10);
        } else {
            return -1;
        }
        value = value * (hex ? 16 : 10) + d;
        if (value > 0x10FFFF) {
            return -1;
        }
    }
    return isXmlCharacter(value) ? length : -1;
}

// A qualified name at p: its length (0 when it is no name of ASCII letters, digits, '_', '.'
// and '-' with at most one ':' inside), and the length of its prefix (0 when none). Stops at
// `end`, also right after the prefix's ':': p plus the length is then `end`, and the caller
// needs more bytes.
int qualifiedName(const char *p, const char *end, int &prefixSize)
{
    prefixSize = 0;
    const char *q = p;
    const char *partStart = p;
    for (;;) {
        if (q == end) {
            return int(q - p);
        }
        if (!classes.nameStart[static_cast<unsigned char>(*q)]) {
            return 0;
        }
        ++q;
        while (q < end && classes.name[static_cast<unsigned char>(*q)]) {
            ++q;
        }
        if (q < end && *q == ':' && partStart == p) {
            prefixSize = int(q - p);
            partStart = ++q;
            continue;
        }
        if (q < end && *q == ':') {
            return 0;
        }
        return int(q - p);
    }
}

// A small cursor over the XML declaration, which is read strictly.
struct DeclarationCursor {
    const char *p;
    const char *end;

    bool blanks()
    {
        const char *from = p;
        while (p < end && isBlank(*p)) {
            ++p;
        }
        return p > from;
    }
    bool word(const char *text)
    {
        const auto size = std::strlen(text);
        if (std::size_t(end - p) < size || std::memcmp(p, text, size) != 0) {
            return false;
        }
        p += size;
        return true;
    }
    enum class Found { No, Yes, Malformed };
    // ` name = "value"` with either quote; the value as it stands into `value`.
    Found pseudoAttribute(const char *name, QByteArray &value)
    {
        const char *before = p;
        if (!blanks() || !word(name)) {
            p = before;
            return Found::No;
        }
        blanks();
        if (!word("=")) {
            return Found::Malformed;
        }
        blanks();
        if (p == end || (*p != '"' && *p != '\'')) {
            return Found::Malformed;
        }
        const char quote = *p++;
        const char *from = p;
        while (p < end && *p != quote) {
            ++p;
        }
        if (p == end) {
            return Found::Malformed;
        }
        value = QByteArray(from, int(p - from));
        ++p;
        return Found::Yes;
    }
};

} // namespace

void ScannedValue::set(const char *data, int length)
{
    const std::string_view value = withoutBlanks({data, std::size_t(length)});
    if (value.size() > bytes.size()) {
        bytes[0] = '?';
        size = 1;
        return;
    }
    std::memcpy(bytes.data(), value.data(), value.size());
    size = int(value.size());
}

XmlScanner::XmlScanner(QIODevice &device, qint64 longestText)
    : device(device), longestText(longestText)
{}

bool XmlScanner::readMore(int keepFrom)
{
    if (atEnd) {
        return false;
    }
    // A CR at the very end stays, to count as the line break it is with the LF after it.
    if (keepFrom == filled && filled > 0 && buffer[filled - 1] == '\r') {
        --keepFrom;
    }
    if (keepFrom > 0) {
        lineAt(keepFrom);
        std::memmove(buffer.data(), buffer.constData() + keepFrom, std::size_t(filled - keepFrom));
        filled -= keepFrom;
        at -= keepFrom;
        bufferOffset += keepFrom;
        linesCountedTo = 0;
    }
    if (filled > longestConstruct) {
        return false;
    }
    // Small files get a small buffer. A construct gets the same room however the device hands
    // the bytes over, in one read or in many: the longest one and a byte to see past it. So
    // the scan gives up alike on the same bytes.
    const int chunk = int(std::min<qint64>(qBound<qint64>(4096, device.bytesAvailable(), blockSize),
                                           longestConstruct + 1 - filled));
    if (buffer.size() < filled + chunk) {
        buffer.resize(filled + chunk);
    }
    const qint64 got = device.read(buffer.data() + filled, chunk);
    if (got <= 0) {
        atEnd = true;
        return false;
    }
    filled += int(got);
    return true;
}

qint64 XmlScanner::lineAt(int position)
{
    if (position <= linesCountedTo) {
        return line;
    }
    const char *p = buffer.constData() + linesCountedTo;
    const char *end = buffer.constData() + position;
    const char *bufferEnd = buffer.constData() + filled;
    // CR LF, a lone LF and a lone CR each end a line.
    if (std::memchr(p, '\r', std::size_t(end - p)) == nullptr) {
        // Lines of XML are short: one count over the block beats a search per line. The
        // count per 255 bytes fits a byte, which lets the compiler count many at a time.
        while (p < end) {
            const auto n = int(std::min<std::ptrdiff_t>(end - p, 255));
            unsigned char newlines = 0;
            for (int i = 0; i < n; ++i) {
                newlines += p[i] == '\n' ? 1 : 0;
            }
            line += newlines;
            p += n;
        }
    } else {
        for (; p < end; ++p) {
            if (*p == '\n' || (*p == '\r' && (p + 1 == bufferEnd || p[1] != '\n'))) {
                ++line;
            }
        }
    }
    linesCountedTo = position;
    return line;
}

qint64 XmlScanner::lineNumber()
{
    return lineAt(at);
}

XmlScanner::Token XmlScanner::next()
{
    if (bufferOffset == 0 && filled == 0) {
        if (!readMore(0)) {
            return Token::Unusual;
        }
        // A device may hand over fewer bytes than a byte order mark takes.
        while (filled < 3 && readMore(0)) {
        }
        if (filled >= 3 && std::memcmp(buffer.constData(), "\xEF\xBB\xBF", 3) == 0) {
            at = 3;
            documentStart = 3;
        }
    }
    for (;;) {
        int lt = 0;
        const Step found = text(lt);
        if (found == Step::Unusual) {
            return Token::Unusual;
        }
        if (found == Step::NeedMore) {
            if (readMore(at)) {
                continue;
            }
            // The end of the file: only after the root, and not inside a reference.
            return at == filled && sawRoot && open == 0 ? Token::End : Token::Unusual;
        }
        Token token = Token::Unusual;
        const Step step = markup(lt, token);
        if (step == Step::Unusual) {
            return Token::Unusual;
        }
        if (step == Step::NeedMore) {
            if (!readMore(lt)) {
                return Token::Unusual; // the file ends inside a tag
            }
            continue;
        }
        textSoFar = 0;
        if (token != Token::End) {
            return token;
        }
        // A comment or the declaration: read on.
    }
}

// Checks the text from `at` on; Done with the '<' that ends it in `position`.
XmlScanner::Step XmlScanner::text(int &position)
{
    const char *base = buffer.constData();
    const char *p = base + at;
    const char *end = base + filled;
    const bool inside = open > 0;
    for (;;) {
        const char *from = p;
        if (inside) {
            p = pastPlainText(p, end, '<');
        } else {
            while (p < end && isBlank(*p)) {
                ++p;
            }
        }
        textSoFar += p - from;
        at = int(p - base);
        if (textSoFar > longestText) {
            return Step::Unusual;
        }
        if (p == end) {
            return Step::NeedMore;
        }
        if (*p == '<') {
            position = at;
            return Step::Done;
        }
        if (!inside) {
            return Step::Unusual;
        }
        int length = 1;
        if (*p == '&') {
            length = referenceLength(p, end);
        } else if (*p == ']' || static_cast<unsigned char>(*p) == 0xEF) {
            if (end - p < 3) {
                length = 0;
            } else if (*p == ']' ? p[1] == ']' && p[2] == '>'
                                 : static_cast<unsigned char>(p[1]) == 0xBF &&
                                       (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE) {
                length = -1;
            }
        } else {
            length = -1; // a control character
        }
        if (length < 0) {
            return Step::Unusual;
        }
        if (length == 0) {
            return Step::NeedMore; // kept from `at`
        }
        p += length;
        textSoFar += length;
    }
}

XmlScanner::Step XmlScanner::markup(int from, Token &token)
{
    const char *p = buffer.constData() + from;
    const char *end = buffer.constData() + filled;
    if (end - p < 2) {
        return Step::NeedMore;
    }
    int length = 0;
    Step step = Step::Unusual;
    token = Token::End;
    if (p[1] == '/') {
        step = endTag(p, end, length);
        token = Token::EndTag;
    } else if (p[1] == '?') {
        // Only the XML declaration, and only where it must be: at the start, where the blanks
        // some exports put before it are let pass (XmlGuard moves them after it for the full
        // parser).
        step = !markupSeen && bufferOffset + from >= documentStart ? declaration(p, end, length)
                                                                   : Step::Unusual;
        if (step == Step::Done && bufferOffset + from > documentStart &&
            bufferOffset + from + length > movedDeclarationEnd) {
            step = Step::Unusual;
        }
    } else if (p[1] == '!') {
        step = comment(p, end, length);
    } else {
        step = startTag(p, end, length);
        token = Token::StartTag;
    }
    if (step == Step::Done) {
        at = from + length;
        markupSeen = true;
    }
    return step;
}

XmlScanner::Step XmlScanner::declaration(const char *p, const char *end, int &length)
{
    XmlMarkup::Construct construct = XmlMarkup::Construct::Undecided;
    const char *past = XmlMarkup::endOf(p, end, construct);
    if (past == nullptr) {
        return Step::NeedMore;
    }
    const char *close = past - 2;
    // QXmlStreamReader's rules: the version, then perhaps the encoding, then perhaps
    // standalone, each once. The version and standalone are compared as they stand; the
    // encoding's name in any case, as Qt looks it up. Only UTF-8 is read here.
    using Found = DeclarationCursor::Found;
    DeclarationCursor cursor{p + 2, close};
    QByteArray value;
    if (!cursor.word("xml") || cursor.pseudoAttribute("version", value) != Found::Yes ||
        value != "1.0") {
        return Step::Unusual;
    }
    Found found = cursor.pseudoAttribute("encoding", value);
    if (found == Found::Malformed ||
        (found == Found::Yes && value.compare("utf-8", Qt::CaseInsensitive) != 0)) {
        return Step::Unusual;
    }
    found = cursor.pseudoAttribute("standalone", value);
    if (found == Found::Malformed || (found == Found::Yes && value != "yes" && value != "no")) {
        return Step::Unusual;
    }
    cursor.blanks();
    if (cursor.p != close) {
        return Step::Unusual;
    }
    length = int(close + 2 - p);
    return Step::Done;
}

XmlScanner::Step XmlScanner::comment(const char *p, const char *end, int &length)
{
    XmlMarkup::Construct construct = XmlMarkup::Construct::Undecided;
    const char *past = XmlMarkup::endOf(p, end, construct);
    if (construct == XmlMarkup::Construct::Undecided) {
        return Step::NeedMore;
    }
    if (construct != XmlMarkup::Construct::Comment) {
        return Step::Unusual; // a DTD or CDATA
    }
    if (past == nullptr) {
        return Step::NeedMore;
    }
    // XML allows no "--" inside a comment: the first one must be the end's.
    const char *body = p + 4;
    const char *close = past - 3;
    const std::string_view text(body, std::size_t(past - 1 - body));
    if (text.find("--") != std::size_t(close - body) || !validCharacters(body, close)) {
        return Step::Unusual;
    }
    length = int(past - p);
    return Step::Done;
}

XmlScanner::Step XmlScanner::endTag(const char *p, const char *end, int &length)
{
    if (open == 0) {
        return Step::Unusual;
    }
    // Only the open element's name can end it: compared as it stands, its start tag having
    // shown it a name already.
    const OpenElement &top = elements[std::size_t(open - 1)];
    const char *name = p + 2;
    const int size = top.size;
    if (end - name <= size) {
        return Step::NeedMore;
    }
    if (!sameBytes(top.name.data(), name, size)) {
        return Step::Unusual;
    }
    const char *q = name + size;
    while (q < end && isBlank(*q)) {
        ++q;
    }
    if (q == end) {
        return Step::NeedMore;
    }
    if (*q != '>') {
        return Step::Unusual;
    }
    const int prefixSize = top.prefixSize;
    local = {name + prefixSize + (prefixSize > 0 ? 1 : 0),
             size - prefixSize - (prefixSize > 0 ? 1 : 0)};
    prefixCount -= top.prefixes;
    --open;
    length = int(q + 1 - p);
    return Step::Done;
}

bool XmlScanner::declared(const char *prefix, int size, int declaredHere) const
{
    if (size == 3 && std::memcmp(prefix, "xml", 3) == 0) {
        return true;
    }
    for (int i = prefixCount + declaredHere - 1; i >= 0; --i) {
        const Prefix &known = prefixes[std::size_t(i)];
        if (known.size == size && std::memcmp(known.name.data(), prefix, std::size_t(size)) == 0) {
            return true;
        }
    }
    return false;
}

// Moves p to the closing quote of an attribute's value, checking the bytes on the way in one
// pass. Values are taken as they stand: references in them are left to the full parser.
XmlScanner::Step XmlScanner::attributeValue(const char *&p, const char *end, char quote)
{
    for (;;) {
        p = pastPlainText(p, end, quote);
        if (p == end) {
            return Step::NeedMore;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (*p == quote) {
            return Step::Done;
        }
        if (c == ']') {
            ++p;
        } else if (c == 0xEF) {
            if (end - p < 3) {
                return Step::NeedMore;
            }
            if (static_cast<unsigned char>(p[1]) == 0xBF &&
                (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE) {
                return Step::Unusual;
            }
            ++p;
        } else {
            return Step::Unusual; // '<', '&' or a control character
        }
    }
}

XmlScanner::Step XmlScanner::startTag(const char *p, const char *end, int &length)
{
    int elementPrefix = 0;
    const char *name = p + 1;
    const int size = qualifiedName(name, end, elementPrefix);
    const char *q = name + size;
    if (q == end) {
        return Step::NeedMore;
    }
    if (size == 0 || size > int(OpenElement().name.size()) || (sawRoot && open == 0)) {
        return Step::Unusual;
    }
    TagAttributes tag;
    bool selfClosing = false;
    for (;;) {
        const char *beforeBlanks = q;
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
        // An attribute, after at least one blank.
        if (q == beforeBlanks) {
            return Step::Unusual;
        }
        if (const Step read = attribute(q, end, tag); read != Step::Done) {
            return read;
        }
    }
    if (!prefixesDeclared(name, elementPrefix, tag) ||
        (!selfClosing && !openElement(name, end, size, elementPrefix, tag.declaredHere))) {
        return Step::Unusual;
    }
    sawRoot = true;
    local = {name + elementPrefix + (elementPrefix > 0 ? 1 : 0),
             size - elementPrefix - (elementPrefix > 0 ? 1 : 0)};
    closesItself = selfClosing;
    attributes = tag.count;
    length = int(q - p);
    return Step::Done;
}

// One attribute of a start tag, from its name past its closing quote.
XmlScanner::Step XmlScanner::attribute(const char *&q, const char *end, TagAttributes &tag)
{
    int prefixSize = 0;
    const char *attributeName = q;
    const int attributeSize = qualifiedName(q, end, prefixSize);
    q += attributeSize;
    while (q < end && isBlank(*q)) {
        ++q;
    }
    if (q == end) {
        return Step::NeedMore;
    }
    if (attributeSize == 0 || *q != '=' || tag.count == mostAttributes) {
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
    const char *closing = q;
    const Step value = attributeValue(closing, end, quote);
    if (value != Step::Done) {
        return value;
    }
    const Name localName{attributeName + prefixSize + (prefixSize > 0 ? 1 : 0),
                         attributeSize - prefixSize - (prefixSize > 0 ? 1 : 0)};
    if (Name{attributeName, prefixSize}.is("xmlns") &&
        !declarePrefix(localName, closing == q, tag.declaredHere)) {
        return Step::Unusual;
    }
    for (int i = 0; i < tag.count; ++i) {
        const Name &other = attributeList[std::size_t(i)].name;
        if (other.size == localName.size &&
            std::memcmp(other.data, localName.data, std::size_t(localName.size)) == 0) {
            return Step::Unusual; // perhaps twice the same: the full parser tells
        }
    }
    tag.prefixSizes[std::size_t(tag.count)] = prefixSize;
    attributeList[std::size_t(tag.count++)] = {localName, prefixSize > 0, q, int(closing - q)};
    q = closing + 1;
    return Step::Done;
}

// A prefix declared by xmlns:name: not xml or xmlns, and not to nothing.
bool XmlScanner::declarePrefix(const Name &name, bool toNothing, int &declaredHere)
{
    if (name.is("xml") || name.is("xmlns") || toNothing || name.size > int(Prefix().name.size()) ||
        prefixCount + declaredHere == deepestNesting) {
        return false;
    }
    const int index = prefixCount + declaredHere++;
    Prefix &slot = prefixes[std::size_t(index)];
    std::memcpy(slot.name.data(), name.data, std::size_t(name.size));
    slot.size = name.size;
    return true;
}

// The prefixes a start tag uses must be declared, in it or around it.
bool XmlScanner::prefixesDeclared(const char *name, int elementPrefix,
                                  const TagAttributes &tag) const
{
    if (elementPrefix > 0 &&
        (Name{name, elementPrefix}.is("xmlns") || Name{name, elementPrefix}.is("xml") ||
         !declared(name, elementPrefix, tag.declaredHere))) {
        return false;
    }
    for (int i = 0; i < tag.count; ++i) {
        const int prefixSize = tag.prefixSizes[std::size_t(i)];
        const char *qualified = attributeList[std::size_t(i)].name.data - prefixSize - 1;
        if (prefixSize > 0 && !Name{qualified, prefixSize}.is("xmlns") &&
            !declared(qualified, prefixSize, tag.declaredHere)) {
            return false;
        }
    }
    return true;
}

bool XmlScanner::openElement(const char *name, const char *end, int size, int prefixSize,
                             int declaredHere)
{
    if (open == deepestNesting) {
        return false;
    }
    OpenElement &slot = elements[std::size_t(open++)];
    // A copy of fixed length is made in place, without a call, where the bytes are there.
    if (end - name >= std::ptrdiff_t(slot.name.size())) {
        std::memcpy(slot.name.data(), name, slot.name.size());
    } else {
        std::memcpy(slot.name.data(), name, std::size_t(size));
    }
    slot.size = size;
    slot.prefixSize = prefixSize;
    slot.prefixes = declaredHere;
    prefixCount += declaredHere;
    return true;
}

bool XmlScanner::readValue(ScannedValue &value)
{
    if (closesItself) {
        value.size = 0;
        return true;
    }
    for (;;) {
        const char *base = buffer.constData();
        const char *p = base + at;
        const char *end = base + filled;
        const char *q = pastPlainText(p, end, '<');
        if (q == end) {
            if (!readMore(at)) {
                return false;
            }
            continue;
        }
        // Only text: no reference, no markup, and then the element's own end tag.
        if (*q != '<') {
            return false;
        }
        if (end - q < 2) {
            if (!readMore(at)) {
                return false;
            }
            continue;
        }
        int length = 0;
        if (q[1] != '/') {
            return false;
        }
        const Step step = endTag(q, end, length);
        if (step == Step::Unusual) {
            return false;
        }
        if (step == Step::NeedMore) {
            if (!readMore(at)) {
                return false;
            }
            continue;
        }
        value.set(p, int(q - p));
        at = int(q - base) + length;
        textSoFar = 0;
        return true;
    }
}
