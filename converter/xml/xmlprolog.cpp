#include "xmlprolog.h"

#include "textbytes.h"

#include <cstring>

namespace {

// Reads the markup before the root element and the root's tag, byte by byte.
class PrologScanner {
public:
    explicit PrologScanner(const QByteArray &bytes) : data(bytes.constData()), size(bytes.size())
    {
        if (startsWithByteOrderMark(bytes)) {
            at = int(utf8ByteOrderMark.size());
        }
    }

    XmlRoot root()
    {
        for (;;) {
            skipBlanks();
            if (startsWith("<?")) {
                skipPast("?>");
            } else if (startsWith("<!--")) {
                skipPast("-->");
            } else if (startsWith("<!")) {
                skipDeclaration();
            } else if (startsWith("<")) {
                return rootTag();
            } else {
                return {};
            }
            if (at > size) {
                return {};
            }
        }
    }

private:
    bool startsWith(const char *text) const
    {
        const int length = int(std::strlen(text));
        return at + length <= size && std::memcmp(data + at, text, std::size_t(length)) == 0;
    }
    void skipBlanks()
    {
        while (at < size && isBlank(data[at])) {
            ++at;
        }
    }
    void skipPast(const char *text)
    {
        const QByteArray rest = QByteArray::fromRawData(data + at, size - at);
        const int found = rest.indexOf(text);
        at = found < 0 ? size + 1 : at + found + int(std::strlen(text));
    }
    // A DOCTYPE, with its internal subset in brackets. Quoted strings (its identifiers, the
    // values of entities and attributes) are passed over whole, and so are the comments and
    // processing instructions of the subset, by their own rules: an apostrophe in a comment
    // starts no string, a ']' or '>' in a string ends nothing.
    void skipDeclaration()
    {
        bool inSubset = false;
        for (at += 2; at < size;) {
            const char c = data[at];
            if (c == '"' || c == '\'') {
                ++at;
                skipPast(c == '"' ? "\"" : "'");
            } else if (inSubset && startsWith("<!--")) {
                skipPast("-->");
            } else if (inSubset && startsWith("<?")) {
                skipPast("?>");
            } else if (c == '[' && !inSubset) {
                inSubset = true;
                ++at;
            } else if (c == ']' && inSubset) {
                inSubset = false;
                ++at;
            } else if (c == '>' && !inSubset) {
                ++at;
                return;
            } else {
                ++at;
            }
        }
        at = size + 1;
    }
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
        if (qualified.isEmpty() || at >= size) {
            return {};
        }
        const int colon = qualified.indexOf(':');
        const QByteArray prefix = colon < 0 ? QByteArray() : qualified.left(colon);
        XmlRoot root;
        root.name = QString::fromUtf8(qualified.mid(colon + 1));
        const QByteArray namespaceAttribute = prefix.isEmpty() ? "xmlns" : "xmlns:" + prefix;
        // The attributes as far as the start holds them.
        for (;;) {
            skipBlanks();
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
            if (at >= size) {
                break;
            }
            const QString value = QString::fromUtf8(data + from, at - from);
            ++at;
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
    QByteArray bytes = start.left(512);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        bytes.remove(0, 2);
    }
    // Blanks, then '<', each in two bytes: one of them NUL.
    int at = 0;
    while (at + 1 < bytes.size()) {
        const char first = bytes[at];
        const char second = bytes[at + 1];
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
