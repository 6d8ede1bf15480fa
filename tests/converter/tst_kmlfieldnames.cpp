// SPDX-License-Identifier: GPL-3.0-or-later

// PX columns whose names map viewers keep for their own fields get names of their own.
#include "kmlfieldnames.h"

#include <QTest>

class KmlFieldNamesTest : public QObject {
    Q_OBJECT

private slots:
    void reservedColumnNames_data();
    void reservedColumnNames();
};

void KmlFieldNamesTest::reservedColumnNames_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("names");

    // "Named" and "icons" merely begin with a reserved name. They stay as they are, so the whole
    // name has to match.
    QTest::newRow("names of readings' own") << QStringList{"time", "dose", "Named", "icons"}
                                            << QStringList{"time", "dose", "Named", "icons"};
    // Case is ignored for the match but kept in the result: "ICON" becomes "ICON_px".
    QTest::newRow("every reserved name, in any case")
        << QStringList{"Name",       "DESCRIPTION",  "timestamp",  "Begin",
                       "end",        "altitudeMode", "Tessellate", "extrude",
                       "Visibility", "drawOrder",    "ICON"}
        << QStringList{"Name_px",       "DESCRIPTION_px",  "timestamp_px",  "Begin_px",
                       "end_px",        "altitudeMode_px", "Tessellate_px", "extrude_px",
                       "Visibility_px", "drawOrder_px",    "ICON_px"};
    // "name" cannot become "name_px", which is a column already, nor "name_px2", which "Name_PX2"
    // takes when case is ignored. The first free one is "name_px3", and the other two columns keep
    // their names.
    QTest::newRow("the new name meets no other column")
        << QStringList{"name", "name_px", "Name_PX2"}
        << QStringList{"name_px3", "name_px", "Name_PX2"};
}

void KmlFieldNamesTest::reservedColumnNames()
{
    QFETCH(QStringList, columns);
    QFETCH(QStringList, names);

    const KmlFieldNames fields = kmlFieldNames(columns);
    QCOMPARE(fields.names, names);
    // Counts the columns whose expected name differs, since fields.renamed must have one entry for
    // each: none in the first row, 11 in the second, 1 in the third.
    int renamed = 0;
    for (int i = 0; i < columns.size(); ++i) {
        renamed += columns[i] != names[i] ? 1 : 0;
    }
    QCOMPARE(int(fields.renamed.size()), renamed);
}

QTEST_GUILESS_MAIN(KmlFieldNamesTest)
#include "tst_kmlfieldnames.moc"
