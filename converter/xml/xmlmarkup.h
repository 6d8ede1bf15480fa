// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_XMLMARKUP_H
#define PENDRIX_XMLMARKUP_H

#include <cstdint>

// Where each construct of an XML document ends: the one place that decides it, for the lean
// scanner (xmlscanner.h), the guard before QXmlStreamReader (xmlguard.h) and the prolog
// (xmlprolog.h), so that the three never disagree on where a comment or a DOCTYPE ends.
//
// Text ends at the next '<'. After "<!--" a comment ends at the first "-->"; after "<?" a
// processing instruction (the XML declaration too) at the first "?>"; after "<![" a CDATA
// section at the first "]]>". Any other "<!" starts a declaration (a DOCTYPE): quoted strings
// in it are passed over whole, and in its internal subset, between '[' and ']', so are the
// comments and processing instructions by their own rules; it ends at the first '>' outside
// all of these. A start tag ends at the first '>' outside a quoted value, an end tag at the
// first '>', and "<>" ends where it stands. These are XML's rules as far as a boundary goes;
// whether the bytes in between are valid XML is for each caller to say.
//
// It follows the bytes as they come, in pieces of any size, and keeps only a few bytes of
// state: the guard streams a file through it in bounded memory.
class XmlMarkup {
public:
    enum class Construct : std::uint8_t {
        Text,
        Undecided, // a '<' and too few bytes after it to tell
        StartTag,
        EndTag,
        Comment,
        CData,
        Instruction,
        Declaration,
        Empty, // "<>"
    };

    // Follows [p, end) from where the last call stopped. Returns where the construct under way
    // ends (at the '<' that ends text, just past the '>' that ends markup): ended() is then
    // true, and the next call reads the following construct. Otherwise it returns `end`, with
    // ended() false, and the construct goes on in the next bytes.
    const char *follow(const char *p, const char *end);

    // The construct under way, or the one that ended at the last call's return.
    Construct construct() const { return current; }
    bool ended() const { return justEnded; }
    // Of a start tag that ended: whether it closes itself ("/>").
    bool selfClosing() const { return closesItself; }

    // Of the markup that starts at `lt` (a '<') in bytes that end at `end`: just past the '>'
    // that ends it, or nullptr when the bytes end first. `construct` tells which it is, as far
    // as the bytes do.
    static const char *endOf(const char *lt, const char *end, Construct &construct);

private:
    enum class State : std::uint8_t {
        Text,
        LessThan, // the '<' that ends text is the next byte
        Open,     // after '<'
        Bang,     // after "<!"
        BangDash, // after "<!-"
        Comment,
        CData,
        Instruction,
        Declaration,
        StartTag,
        EndTag,
    };
    // Where a declaration is: outside its subset, in it, or in a comment or instruction of it.
    enum class Subset : std::uint8_t {
        Outside,
        Inside,
        LessThan,    // after '<' in the subset
        Bang,        // after "<!"
        BangDash,    // after "<!-"
        Comment,     // after "<!--"
        Instruction, // after "<?"
    };

    void begin(State next, Construct construct);
    const char *declaration(const char *p, const char *end);

    State state = State::Text;
    Construct current = Construct::Text;
    Subset subset = Subset::Outside;
    bool justEnded = false;
    bool closesItself = false;
    char quote = 0; // the open quote of a tag or declaration
    int run = 0;    // closing characters in a row ('-', ']', '?', '/')
};

#endif
