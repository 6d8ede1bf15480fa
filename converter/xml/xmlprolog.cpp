// SPDX-License-Identifier: GPL-3.0-or-later

#include "xmlprolog.h"

#include "textbytes.h"
#include "xmlmarkup.h"

namespace {

// Reads the markup before the root element and the root's tag, byte by byte.
class PrologScanner {
public:
    // Keeps a pointer into `bytes` without owning them, so the array must outlive the scanner.
    explicit PrologScanner(const QByteArray &bytes) : data(bytes.constData()), size(bytes.size())
    {
        if (startsWithByteOrderMark(bytes)) {
            at = int(utf8ByteOrderMark.size());
        }
    }

    // Where each construct before the root ends is xmlmarkup.h's to say.
    XmlRoot root()
    {
        for (;;) {
            skipBlanks();
            // Text before the root, or bytes that end before it, give an XmlRoot with an empty
            // name, which callers read as no XML document.
            if (at == size || data[at] != '<') {
                return {};
            }
            XmlMarkup::Construct construct = XmlMarkup::Construct::Undecided;
            const char *past = XmlMarkup::endOf(data + at, data + size, construct);
            switch (construct) {
            case XmlMarkup::Construct::Comment:
            case XmlMarkup::Construct::Instruction:
            case XmlMarkup::Construct::Declaration:
            case XmlMarkup::Construct::CData:
                // Cut off by the end of the bytes: the root lies beyond them, so nothing can be
                // told.
                if (past == nullptr) {
                    return {};
                }
                at = int(past - data);
                break;
            case XmlMarkup::Construct::StartTag:
                // Read as far as the start holds it, whether it ends there or not.
                return rootTag();
            case XmlMarkup::Construct::Text:
            case XmlMarkup::Construct::Undecided:
            case XmlMarkup::Construct::EndTag:
            case XmlMarkup::Construct::Empty:
                return {};
            }
        }
    }

private:
    void skipBlanks()
    {
        while (at < size && isBlank(data[at])) {
            ++at;
        }
    }
    // '=' is here for attributes, which share name() with the root's tag.
    static bool endsName(char c) { return isBlank(c) || c == '/' || c == '>' || c == '='; }
    QByteArray name()
    {
        const int from = at;
        while (at < size && !endsName(data[at])) {
            ++at;
        }
        return {data + from, at - from};
    }
    XmlRoot rootTag()
    {
        ++at;
        const QByteArray qualified = name();
        // A name that runs up to the last byte may be cut short, such as "gp" of "gpx", so it is
        // not reported.
        if (qualified.isEmpty() || at >= size) {
            return {};
        }
        // For "x:gpx" the prefix is "x", the name "gpx" and the attribute looked for "xmlns:x".
        // Without a colon the index is -1, so mid(0) takes the whole name.
        const int colon = qualified.indexOf(':');
        const QByteArray prefix = colon < 0 ? QByteArray() : qualified.left(colon);
        XmlRoot root;
        root.name = QString::fromUtf8(qualified.mid(colon + 1));
        const QByteArray namespaceAttribute = prefix.isEmpty() ? "xmlns" : "xmlns:" + prefix;
        // The attributes as far as the start holds them.
        for (;;) {
            skipBlanks();
            // Leaving the loop here or below keeps what was found so far: a tag that is cut off or
            // malformed after its name still gives the name.
            if (at >= size || data[at] == '>' || data[at] == '/') {
                break;
            }
            const QByteArray attribute = name();
            skipBlanks();
            if (at >= size || data[at] != '=') {
                break;
            }
            ++at;
            skipBlanks();
            if (at >= size || (data[at] != '"' && data[at] != '\'')) {
                break;
            }
            const char quote = data[at++];
            const int from = at;
            while (at < size && data[at] != quote) {
                ++at;
            }
            // The closing quote is missing, so the value may be incomplete; it is dropped rather
            // than reported in part.
            if (at >= size) {
                break;
            }
            const QString value = QString::fromUtf8(data + from, at - from);
            ++at;
            // Both comparisons use the qualified name, so "x:version" is not taken for the
            // version. Values are kept as written, with references unresolved.
            if (attribute == namespaceAttribute) {
                root.namespaceUri = value;
            } else if (attribute == "version") {
                root.version = value;
            }
        }
        return root;
    }

    const char *data;
    int size;
    int at = 0;
};

} // namespace

XmlRoot xmlRootOf(const QByteArray &start)
{
    return PrologScanner(start).root();
}

bool isUtf16Xml(const QByteArray &start)
{
    // At most 256 two-byte units are looked at; blanks alone for that long give false.
    QByteArray bytes = start.left(512);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        bytes.remove(0, 2);
    }
    // Blanks, then '<', each in two bytes: one of them NUL.
    int at = 0;
    while (at + 1 < bytes.size()) {
        const char first = bytes[at];
        const char second = bytes[at + 1];
        // The byte order is not needed: 3C 00 and 00 3C both give '<'. Two bytes that are both
        // non-zero, such as the "<?" of a UTF-8 document, give 1, which is neither '<' nor a
        // blank, and so end the search with false.
        const char c = first == 0 ? second : second == 0 ? first : char(1);
        if (c == '<') {
            return true;
        }
        if (!isBlank(c)) {
            return false;
        }
        at += 2;
    }
    return false;
}
