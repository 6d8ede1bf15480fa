/*
 * Passes bytes from a source device to a reader while a small state machine tracks the XML markup
 * in them. Each read goes through readData, which hands the received bytes to follow; that
 * classifies them and measures the current token. State, counters and line number live in the
 * object, so a token may be split over any number of reads. Once a limit is recorded it stays, and
 * later reads return -1.
 */
#include "xmlguard.h"

#include <algorithm>
#include <cstring>

XmlGuard::XmlGuard(QIODevice &source) : source(source)
{
    // Opens only the guard itself. The source is kept by reference, so it must already be readable
    // and must outlive the guard.
    QIODevice::open(QIODevice::ReadOnly);
}

qint64 XmlGuard::readData(char *data, qint64 maxSize)
{
    if (limit != Limit::None) {
        return -1;
    }
    // When a limit is passed, the bytes up to here still reach the parser; the next read ends
    // the input.
    const qint64 got = source.read(data, maxSize);
    if (got > 0) {
        follow(data, got);
    }
    return got;
}

void XmlGuard::startToken(State next)
{
    // The quote, run and bracket counts belong to one token and must not leak into the next.
    state = next;
    tokenBytes = 0;
    tokenLine = line;
    run = 0;
    quote = 0;
    brackets = 0;
}

bool XmlGuard::follow(const char *data, qint64 size)
{
    const char *p = data;
    const char *const end = data + size;
    while (p < end) {
        if (state == State::Text) {
            // Text has no state to follow up to the next '<', so it is searched in bulk. A run
            // that continues in the next read keeps adding to tokenBytes.
            const auto *lt = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p)));
            const char *stop = lt != nullptr ? lt : end;
            line += std::count(p, stop, '\n');
            tokenBytes += stop - p;
            if (tokenBytes > longestXmlToken) {
                limit = Limit::Token;
                return false;
            }
            if (lt == nullptr) {
                return true;
            }
            p = lt + 1;
            startToken(State::Open);
            // The '<' was consumed here, outside the per-byte count below.
            tokenBytes = 1;
            continue;
        }
        const char c = *p++;
        if (c == '\n') {
            ++line;
        }
        if (++tokenBytes > longestXmlToken) {
            limit = Limit::Token;
            return false;
        }
        const bool quoteMark = c == '"' || c == '\'';
        switch (state) {
        case State::Text:
            break;
        case State::Open:
            if (c == '!') {
                state = State::Bang;
            } else if (c == '?') {
                state = State::Instruction;
            } else if (c == '/') {
                state = State::EndTag;
            } else if (c == '>') {
                startToken(State::Text); // "<>": the parser reports it
            } else {
                state = State::StartTag;
            }
            break;
        case State::Bang:
            state = c == '-' ? State::CommentStart : c == '[' ? State::CData : State::Declaration;
            break;
        case State::CommentStart:
            // Swallows the second '-' of "<!--" uncounted, so "<!-->" does not end the comment it
            // opens.
            state = State::Comment;
            break;
        case State::Comment:
        case State::CData:
            if (c == (state == State::Comment ? '-' : ']')) {
                // Counting on past two lets "--->" or "]]]>" end the token as well.
                ++run;
            } else if (c == '>' && run >= 2) {
                startToken(State::Text);
            } else {
                run = 0;
            }
            break;
        case State::Instruction:
            if (c == '>' && run > 0) {
                startToken(State::Text);
            } else {
                run = c == '?' ? 1 : 0;
            }
            break;
        case State::Declaration:
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (quoteMark) {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                // A '>' inside quotes or between '[' and ']' does not end the declaration.
                startToken(State::Text);
            }
            break;
        case State::StartTag:
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (quoteMark) {
                quote = c;
                run = 0;
            } else if (c == '>') {
                // Must be saved first, since startToken clears run. "<a/>" leaves depth alone,
                // while "<a>" adds one level.
                const bool selfClosing = run > 0;
                startToken(State::Text);
                if (!selfClosing && ++depth > deepestXmlNesting) {
                    limit = Limit::Nesting;
                    return false;
                }
            } else {
                run = c == '/' ? 1 : 0;
            }
            break;
        case State::EndTag:
            if (c == '>') {
                // Stray end tags cannot push depth below zero and so gain extra levels.
                depth = std::max(0, depth - 1);
                startToken(State::Text);
            }
            break;
        }
    }
    return true;
}
