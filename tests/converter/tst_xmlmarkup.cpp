// SPDX-License-Identifier: GPL-3.0-or-later

// The one reading of where XML markup ends, which the scanner, the guard and the prolog share.
#include "xmlmarkup.h"

#include <QStringList>
#include <QTest>
#include <algorithm>

class XmlMarkupTest : public QObject {
    Q_OBJECT

private slots:
    void xmlMarkupEnds_data();
    void xmlMarkupEnds();
};

// Where the scanner, the guard and the prolog take each construct to end: the same bytes
// followed in one piece and a byte at a time end alike, listed as "kind end" (the offset just
// past it; text ends before its '<'), with "kind ..." for one the bytes end inside.
void XmlMarkupTest::xmlMarkupEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("constructs");

    QTest::newRow("tags and text") << QByteArray("<a x='>' y=\"/>\">t</a><b/>")
                                   << QStringList{"start 16", "text 17", "end 21", "start/ 25"};
    QTest::newRow("a comment ends at its first -->")
        << QByteArray("<!-- a ' \" > -- -->x<!--->-->")
        << QStringList{"comment 19", "text 20", "comment 29"};
    QTest::newRow("CDATA and instructions")
        << QByteArray("<![CDATA[ ]> ]]]><?\?><?x ? > ?>")
        << QStringList{"cdata 17", "instruction 21", "instruction 31"};
    QTest::newRow("DOCTYPE, a comment with an apostrophe in its subset")
        << QByteArray("<!DOCTYPE gpx [ <!-- the logger's DTD --> ]><gpx>")
        << QStringList{"declaration 44", "start 49"};
    QTest::newRow("DOCTYPE, strings and instructions in its subset")
        << QByteArray("<!DOCTYPE g SYSTEM \"g's\" [<?pi ] > ' ?><!ENTITY e \"] > '\">"
                      "<!-- ] -->]><g>")
        << QStringList{"declaration 70", "start 73"};
    QTest::newRow("<> and unfinished markup")
        << QByteArray("<>< a \"x>") << QStringList{"empty 2", "start ..."};
    QTest::newRow("a declaration that is no comment")
        << QByteArray("<!-x>") << QStringList{"declaration 5"};
}

void XmlMarkupTest::xmlMarkupEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, constructs);

    const auto kind = [](const XmlMarkup &markup) {
        switch (markup.construct()) {
        case XmlMarkup::Construct::Text:
            return QStringLiteral("text");
        case XmlMarkup::Construct::Undecided:
            return QStringLiteral("undecided");
        case XmlMarkup::Construct::StartTag:
            return markup.selfClosing() ? QStringLiteral("start/") : QStringLiteral("start");
        case XmlMarkup::Construct::EndTag:
            return QStringLiteral("end");
        case XmlMarkup::Construct::Comment:
            return QStringLiteral("comment");
        case XmlMarkup::Construct::CData:
            return QStringLiteral("cdata");
        case XmlMarkup::Construct::Instruction:
            return QStringLiteral("instruction");
        case XmlMarkup::Construct::Declaration:
            return QStringLiteral("declaration");
        case XmlMarkup::Construct::Empty:
            return QStringLiteral("empty");
        }
        return QString();
    };
    for (const int piece : {bytes.size(), 1}) {
        XmlMarkup markup;
        QStringList found;
        const char *const begin = bytes.constData();
        const char *p = begin;
        while (p < begin + bytes.size()) {
            const char *const end = std::min(p + piece, begin + bytes.size());
            const char *const stop = markup.follow(p, end);
            // Empty text between two pieces of markup is no construct to list.
            if (markup.ended() && !(markup.construct() == XmlMarkup::Construct::Text &&
                                    (stop == begin || stop[-1] == '>'))) {
                found << kind(markup) + QLatin1Char(' ') + QString::number(stop - begin);
            }
            p = stop;
        }
        if (!markup.ended()) {
            found << kind(markup) + QStringLiteral(" ...");
        }
        QCOMPARE(found, constructs);
    }

    // Markup on its own, as the scanner and the prolog ask for it.
    XmlMarkup::Construct construct = XmlMarkup::Construct::Text;
    const char *past =
        XmlMarkup::endOf(bytes.constData(), bytes.constData() + bytes.size(), construct);
    const QString first = constructs.first();
    QCOMPARE(past == nullptr ? QStringLiteral("...") : QString::number(past - bytes.constData()),
             first.mid(first.indexOf(QLatin1Char(' ')) + 1));
}

QTEST_GUILESS_MAIN(XmlMarkupTest)
#include "tst_xmlmarkup.moc"
