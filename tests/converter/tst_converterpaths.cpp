// SPDX-License-Identifier: GPL-3.0-or-later

// Paths reach the converter as the user wrote them: in any script, with either separator on
// Windows, where a program's arguments arrive as UTF-16.
#include "converterprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class ConverterPathsTest : public QObject {
    Q_OBJECT

private slots:
    void pathsInAnyScriptRoundTrip_data();
    void pathsInAnyScriptRoundTrip();
};

void ConverterPathsTest::pathsInAnyScriptRoundTrip_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("nativeSeparators"); // "\" on Windows

    QTest::newRow("Latin-1") << QStringLiteral("Fahrt über Äcker") << false;
    QTest::newRow("Cyrillic and Chinese") << QStringLiteral("Поездка 旅行") << false;
    QTest::newRow("Greek, native separators") << QStringLiteral("Διαδρομή") << true;
    QTest::newRow("beyond the BMP") << QStringLiteral("trip \U0001F697") << false;
}

void ConverterPathsTest::pathsInAnyScriptRoundTrip()
{
    QFETCH(QString, folder);
    QFETCH(bool, nativeSeparators);

    QTemporaryDir root;
    QDir dir(root.path());
    QVERIFY(dir.mkdir(folder) && dir.cd(folder));
    for (const char *log : {"drive-gps.txt", "drive-px.txt"}) {
        QVERIFY(QFile::copy(QStringLiteral(EXAMPLES_DIR "/") + QLatin1String(log),
                            dir.filePath(QLatin1String(log))));
    }
    const auto written = [&](const char *name) {
        const QString path = dir.filePath(QLatin1String(name));
        return nativeSeparators ? QDir::toNativeSeparators(path) : path;
    };

    const Run run =
        runConverter({written("drive.kmz"), written("drive-gps.txt"), written("drive-px.txt")},
                     root.filePath(QStringLiteral("config")));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Matched 360 of 360 readings")),
             qPrintable(run.output));
    // The report names the KMZ as the user wrote it, in the platform's separators.
    QVERIFY2(
        run.output.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("drive.kmz")))),
        qPrintable(run.output));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("drive.kmz"))).size() > 1000);
}

QTEST_GUILESS_MAIN(ConverterPathsTest)
#include "tst_converterpaths.moc"
