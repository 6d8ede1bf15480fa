#ifndef PENDRIX_XMLGUARD_H
#define PENDRIX_XMLGUARD_H

#include <QIODevice>

// The limits of the XML GPS readers (GPX, TCX, KML), stated in docs/converter.md.
//
// QXmlStreamReader keeps a whole text run, comment, tag or DOCTYPE in memory until it ends,
// so one that never ends would take all memory; and nesting costs memory per level.
constexpr qint64 longestXmlToken = qint64{64} << 20;
constexpr int deepestXmlNesting = 1000;

// Lies between a log and QXmlStreamReader and passes the bytes on unchanged, following the
// markup just far enough to know how long the current token is and how deep the elements
// nest. When a limit is passed it ends the input there: the parser then stops with a
// premature end, and limitHit() says why.
class XmlGuard : public QIODevice {
public:
    enum class Limit { None, Token, Nesting };

    explicit XmlGuard(QIODevice &source);

    bool isSequential() const override { return true; }
    Limit limitHit() const { return limit; }
    // The line on which the token that passed the limit starts (or the element that is too
    // deep).
    qint64 limitLine() const { return tokenLine; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char * /*data*/, qint64 /*size*/) override { return -1; }

private:
    enum class State {
        Text,
        Open,         // after '<'
        Bang,         // after "<!"
        CommentStart, // after "<!-"
        Comment,
        CData,
        Instruction,
        Declaration,
        StartTag,
        EndTag,
    };

    // Follows data[0…size); false when a limit is passed.
    bool follow(const char *data, qint64 size);
    void startToken(State next);

    QIODevice &source;
    State state = State::Text;
    qint64 tokenBytes = 0;
    qint64 line = 1;
    qint64 tokenLine = 1;
    int depth = 0;
    int run = 0;      // closing characters seen in a row ('-', ']', '?', '/')
    char quote = 0;   // the open quote inside a tag or declaration
    int brackets = 0; // the internal subset of a DOCTYPE
    Limit limit = Limit::None;
};

#endif
