// SPDX-License-Identifier: GPL-3.0-or-later

#include "xmlmarkup.h"

#include <algorithm>
#include <cstring>

namespace {

// The first `c` from p on, or nullptr.
const char *find(const char *p, const char *end, char c)
{
    return static_cast<const char *>(std::memchr(p, c, std::size_t(end - p)));
}

// Follows a construct that ends at `needed` or more of `mark` in a row and then '>': a comment
// ("-->"), a CDATA section ("]]>"), a processing instruction ("?>"). True when it ends before
// `end`, with p just past its '>'.
bool closes(const char *&p, const char *end, char mark, int needed, int &run)
{
    // `run` belongs to the caller and outlives the call, so an end split over two pieces is found:
    // with "--" at the end of one piece it stays 2, and a '>' that opens the next piece ends the
    // comment. On false, p is `end`.
    while (p < end) {
        if (run == 0) {
            // Nothing before the next mark can end it.
            p = find(p, end, mark);
            if (p == nullptr) {
                p = end;
                return false;
            }
        }
        const char c = *p++;
        if (c == mark) {
            // Capped at `needed`, so a longer row of marks ends the construct too and cannot
            // overflow the count: "]]]>" counts 1, 2, 2 and then closes.
            run = std::min(run + 1, needed);
        } else if (c == '>' && run >= needed) {
            return true;
        } else {
            run = 0;
        }
    }
    return false;
}

} // namespace

// Clears what the last construct left behind. After "<a/>" `run` is still 1; carried into an
// instruction, it would let "<?>" end at once, though its '?' belongs to the opening.
void XmlMarkup::begin(State next, Construct construct)
{
    state = next;
    current = construct;
    subset = Subset::Outside;
    quote = 0;
    run = 0;
}

const char *XmlMarkup::follow(const char *p, const char *end)
{
    // The end was left standing after the last return so that ended(), construct() and
    // selfClosing() could be asked; only now is it cleared. An end leaves `state` at Text or
    // LessThan, nothing else.
    if (justEnded) {
        justEnded = false;
        closesItself = false;
        current = state == State::Text ? Construct::Text : Construct::Undecided;
    }
    const auto finish = [this](const char *past, Construct construct) {
        justEnded = true;
        current = construct;
        state = State::Text;
        return past;
    };
    while (p < end) {
        switch (state) {
        case State::Text:
            // The '<' is not consumed: it counts as the first byte of the markup, and LessThan
            // steps over it in the next call. Between "<a>" and "<b>" this yields a text of no
            // length, ended where it began.
            if (const char *lt = find(p, end, '<'); lt != nullptr) {
                justEnded = true;
                state = State::LessThan;
                return lt;
            }
            return end;
        case State::LessThan:
            ++p;
            state = State::Open;
            break;
        case State::Open: {
            const char c = *p++;
            if (c == '!') {
                state = State::Bang;
            } else if (c == '?') {
                begin(State::Instruction, Construct::Instruction);
            } else if (c == '/') {
                begin(State::EndTag, Construct::EndTag);
            } else if (c == '>') {
                return finish(p, Construct::Empty);
            } else {
                begin(State::StartTag, Construct::StartTag);
            }
            break;
        }
        // `current` stays Undecided until the bytes settle it, so input that stops after "<!" or
        // "<!-" is reported as undecided and not as a declaration.
        case State::Bang:
            // Any other byte is the declaration's own, and read as such.
            if (*p == '-') {
                ++p;
                state = State::BangDash;
            } else if (*p == '[') {
                ++p;
                begin(State::CData, Construct::CData);
            } else {
                // The byte is left in place because it may already matter: in "<!>" it is the '>'
                // that ends the declaration.
                begin(State::Declaration, Construct::Declaration);
            }
            break;
        case State::BangDash:
            if (*p == '-') {
                ++p;
                begin(State::Comment, Construct::Comment);
            } else {
                begin(State::Declaration, Construct::Declaration);
            }
            break;
        case State::Comment:
            if (closes(p, end, '-', 2, run)) {
                return finish(p, Construct::Comment);
            }
            break;
        case State::CData:
            if (closes(p, end, ']', 2, run)) {
                return finish(p, Construct::CData);
            }
            break;
        case State::Instruction:
            if (closes(p, end, '?', 1, run)) {
                return finish(p, Construct::Instruction);
            }
            break;
        case State::Declaration:
            p = declaration(p, end);
            // Cleared at the top of this call, so it is set here only if declaration() has just
            // found the end.
            if (justEnded) {
                return finish(p, Construct::Declaration);
            }
            break;
        case State::StartTag:
            // The open quote survives from one piece to the next, so a '>' in a value split
            // between them still does not end the tag.
            if (quote != 0) {
                const char *closing = find(p, end, quote);
                if (closing == nullptr) {
                    return end;
                }
                p = closing + 1;
                quote = 0;
                break;
            }
            for (; p < end; ++p) {
                const char c = *p;
                if (c == '"' || c == '\'') {
                    quote = c;
                    // A '/' counts only directly before the '>'. Without this reset, one before a
                    // quoted value would still be remembered after it and make the tag look
                    // self-closing.
                    run = 0;
                    ++p;
                    break;
                }
                if (c == '>') {
                    closesItself = run > 0;
                    return finish(p + 1, Construct::StartTag);
                }
                // Kept between calls, so "<a/" and then ">" closes itself, while in "<a/ >" the
                // blank sets it back to 0.
                run = c == '/' ? 1 : 0;
            }
            break;
        case State::EndTag:
            if (const char *gt = find(p, end, '>'); gt != nullptr) {
                return finish(gt + 1, Construct::EndTag);
            }
            return end;
        }
    }
    return end;
}

// Follows a declaration up to `end`, or just past the '>' that ends it (then setting justEnded).
const char *XmlMarkup::declaration(const char *p, const char *end)
{
    // Here c is only looked at; each branch decides whether it is consumed. Comments and
    // instructions of the subset come before the quote check, so an apostrophe in a comment opens
    // no string.
    while (p < end) {
        const char c = *p;
        switch (subset) {
        case Subset::Comment:
        case Subset::Instruction:
            if (subset == Subset::Comment ? closes(p, end, '-', 2, run)
                                          : closes(p, end, '?', 1, run)) {
                subset = Subset::Inside;
            }
            continue;
        // A byte that does not go on to "<!--" or "<?" is read again as the subset's own.
        case Subset::LessThan:
            // In "<<!--" the second '<' must be read again as Inside, which takes it to LessThan
            // once more; if it were consumed here, the comment after it would be missed.
            subset = c == '!' ? Subset::Bang : c == '?' ? Subset::Instruction : Subset::Inside;
            p += subset == Subset::Inside ? 0 : 1;
            run = 0;
            continue;
        case Subset::Bang:
            subset = c == '-' ? Subset::BangDash : Subset::Inside;
            p += subset == Subset::Inside ? 0 : 1;
            continue;
        case Subset::BangDash:
            subset = c == '-' ? Subset::Comment : Subset::Inside;
            p += subset == Subset::Inside ? 0 : 1;
            // closes() leaves `run` at its full count when it succeeds, so a second comment in the
            // same subset would otherwise start with 2 and end at the first '>' it meets.
            run = 0;
            continue;
        case Subset::Outside:
        case Subset::Inside:
            break;
        }
        if (quote != 0) {
            const char *closing = find(p, end, quote);
            if (closing == nullptr) {
                return end;
            }
            p = closing + 1;
            quote = 0;
            continue;
        }
        ++p;
        if (c == '"' || c == '\'') {
            // In `<!DOCTYPE a [<!ENTITY b "]>">]>` the quoted "]>" is skipped whole, the '>' of
            // the entity is ignored inside the subset, and only the '>' after the last ']' ends
            // the declaration.
            quote = c;
        } else if (subset == Subset::Inside) {
            if (c == '<') {
                subset = Subset::LessThan;
            } else if (c == ']') {
                subset = Subset::Outside;
            }
        } else if (c == '[') {
            subset = Subset::Inside;
        } else if (c == '>') {
            justEnded = true;
            return p;
        }
    }
    return p;
}

const char *XmlMarkup::endOf(const char *lt, const char *end, Construct &construct)
{
    // Starts at LessThan because from Text, follow() would stop at `lt` itself. Nothing is kept
    // between calls, so a caller with more bytes passes the markup again from its '<'. For "<a b"
    // the result is nullptr, with StartTag as the construct.
    XmlMarkup markup;
    markup.state = State::LessThan;
    markup.current = Construct::Undecided;
    const char *past = markup.follow(lt, end);
    construct = markup.current;
    return markup.justEnded ? past : nullptr;
}
