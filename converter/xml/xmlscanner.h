// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_XMLSCANNER_H
#define PENDRIX_XMLSCANNER_H

#include "skipreasons.h"

#include <QByteArray>
#include <QIODevice>
#include <array>
#include <cstring>
#include <map>
#include <vector>

// What the lean readers of GPX and TCX share: the tags of a UTF-8 XML document, read straight
// from the bytes, several times faster than a general XML parser.
//
// When it gives way to QXmlStreamReader: this is the one statement of that rule, which
// readXmlGps() (gps/xmlgps.h) applies. The scanner reads only XML that QXmlStreamReader would
// read to its end without an error, in the way XML writers lay it out: tags, attributes,
// comments, the XML declaration, text with the predefined entities and character references.
// It stops with Token::Unusual (and readValue() returns false) on anything else:
//   - a DOCTYPE, CDATA, a processing instruction, a declaration that is not version 1.0 in
//     UTF-8 at the start (only blanks before it, which XmlGuard moves after it for
//     QXmlStreamReader), a comment that holds "--";
//   - a name that is not ASCII or longer than 32 bytes, a namespace prefix not declared (or
//     declared against XML's rules), more than 16 attributes, the same local name twice, a
//     value that holds '<' or a reference;
//   - tags that do not match, elements more than 64 deep, text outside the root element, an
//     entity that XML does not predefine, a character that XML does not allow;
//   - a tag or a value longer than 1 MiB, a text longer than `longestText`, a file that ends
//     early;
//   - for readValue(), an element that holds more than text.
// The reader then drops what it found and reads the file again from its start with
// QXmlStreamReader, which reads whatever XML holds and words any damage precisely. So both
// ways end alike. Where each construct ends is xmlmarkup.h's rule; the scanner's own tag
// reading keeps to it (a start tag ends at the first '>' outside a quoted value), checking
// the bytes on the way in the same pass.

// A short value copied out of the buffer, which moves as the file is read.
struct ScannedValue {
    std::array<char, 64> bytes{};
    int size = -1; // -1: absent

    // The blanks around it left out. A value that does not fit is no valid number or time
    // (they are shorter, see xmltext.h): a single '?' says so.
    void set(const char *data, int length);
    bool present() const { return size >= 0; }
};

// The points a scanner passed over: the first few with their line and why, the rest only
// counted by reason, so that a file of millions of them costs no memory. They are handed on
// only once the scan has read to its end, so that a file given up on is not counted twice.
class ScannedSkips {
public:
    struct Example {
        qint64 lineNumber;
        SkipReason reason;
    };
    // More than the report lists.
    static constexpr std::size_t examplesKept = 16;

    void add(qint64 lineNumber, SkipReason reason)
    {
        if (examples.size() < examplesKept) {
            examples.push_back({lineNumber, reason});
        } else {
            ++counted[reason];
        }
    }
    const std::vector<Example> &firstOnes() const { return examples; }
    const std::map<SkipReason, qint64> &others() const { return counted; }
    qint64 total() const
    {
        auto sum = qint64(examples.size());
        for (const auto &entry : counted) {
            sum += entry.second;
        }
        return sum;
    }

private:
    std::vector<Example> examples;
    std::map<SkipReason, qint64> counted;
};

class XmlScanner {
public:
    enum class Token {
        StartTag, // also a self-closing one: then no EndTag follows
        EndTag,
        End,     // the root element is closed and nothing but blanks and comments follow
        Unusual, // see above; the scan cannot go on
    };
    struct Name {
        const char *data = nullptr;
        int size = 0;

        // The length compared is the word's: a constant where it is written out, so that the
        // compiler compares in place rather than calling memcmp for every tag.
        bool is(const char *word) const
        {
            const std::size_t length = std::strlen(word);
            return length == std::size_t(size) && std::memcmp(data, word, length) == 0;
        }
    };
    struct Attribute {
        Name name; // local name
        bool prefixed;
        const char *value;
        int valueSize;
    };
    static constexpr int deepestNesting = 64;
    static constexpr int mostAttributes = 16;

    // `longestText`: a text between tags longer than this makes the scan give up, for a caller
    // whose fallback stops at such a text (xmlguard.h).
    explicit XmlScanner(QIODevice &device, qint64 longestText);

    Token next();

    // Of the last StartTag or EndTag, valid until next(): the element's local name (without
    // its namespace prefix), and for a StartTag its attributes.
    Name name() const { return local; }
    bool selfClosing() const { return closesItself; }
    int attributeCount() const { return attributes; }
    const Attribute &attribute(int i) const { return attributeList[std::size_t(i)]; }
    // Open elements after the last token: the root is at depth 1.
    int depth() const { return open; }
    // After a StartTag that is not self-closing: reads the element whole when it holds only
    // text, into `value`; false (and the scan gives up) when it holds anything else. Nothing
    // is read for a self-closing one: `value` is then empty.
    bool readValue(ScannedValue &value);
    // Where the last token ends: its line (counted as QXmlStreamReader counts them) and the
    // bytes read up to there.
    qint64 lineNumber();
    qint64 offset() const { return bufferOffset + at; }

private:
    enum class Step { Done, NeedMore, Unusual };
    struct OpenElement {
        std::array<char, 32> name{};
        int size = 0;
        int prefixSize = 0; // of its own name, 0 when it has none
        int prefixes = 0;   // the namespace prefixes it declares
    };
    struct Prefix {
        std::array<char, 32> name{};
        int size = 0;
    };
    // The attributes of the start tag being read.
    struct TagAttributes {
        int count = 0;
        int declaredHere = 0; // namespace prefixes
        std::array<int, mostAttributes> prefixSizes{};
    };

    bool readMore(int keepFrom);
    qint64 lineAt(int position);
    Step text(int &position);
    Step markup(int from, Token &token);
    Step declaration(const char *p, const char *end, int &length);
    Step comment(const char *p, const char *end, int &length);
    Step endTag(const char *p, const char *end, int &length);
    Step startTag(const char *p, const char *end, int &length);
    Step attribute(const char *&q, const char *end, TagAttributes &tag);
    bool declarePrefix(const Name &name, bool toNothing, int &declaredHere);
    bool prefixesDeclared(const char *name, int elementPrefix, const TagAttributes &tag) const;
    bool openElement(const char *name, const char *end, int size, int prefixSize, int declaredHere);
    static Step attributeValue(const char *&p, const char *end, char quote);
    bool declared(const char *prefix, int size, int declaredHere) const;

    QIODevice &device;
    const qint64 longestText;
    QByteArray buffer;
    int filled = 0;
    int at = 0; // the next byte not read
    bool atEnd = false;
    qint64 bufferOffset = 0;  // of buffer[0] in the file
    qint64 documentStart = 0; // past a byte order mark
    bool markupSeen = false;  // whether a tag, comment or declaration was read
    int linesCountedTo = 0;   // within the buffer
    qint64 line = 1;          // at buffer[linesCountedTo]
    qint64 textSoFar = 0;     // of the text since the last tag

    std::array<OpenElement, deepestNesting> elements;
    std::array<Prefix, deepestNesting> prefixes;
    int prefixCount = 0;
    int open = 0;
    bool sawRoot = false;

    Name local;
    bool closesItself = false;
    std::array<Attribute, mostAttributes> attributeList{};
    int attributes = 0;
};

#endif
