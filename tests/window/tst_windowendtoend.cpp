// SPDX-License-Identifier: GPL-3.0-or-later

// The window running the real converter on the example logs, as a user would.
#include "windowdriver.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

class WindowEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void generatesTheExampleKmz();
};

void WindowEndToEndTest::generatesTheExampleKmz()
{
    ScratchDirectory scratch;
    qputenv("PATH", QFileInfo(QStringLiteral(CONVERTER_EXE)).absolutePath().toLocal8Bit());
    // The converter inherits this: it reads no settings file of the developer's.
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString kmz = scratch.filePath(QStringLiteral("drive.kmz"));

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    part<QLineEdit>(window, "pxLine")->setText(QStringLiteral(EXAMPLES_DIR "/drive-px.txt"));
    part<QLineEdit>(window, "gpsLine")->setText(QStringLiteral(EXAMPLES_DIR "/drive-gps.txt"));
    part<QLineEdit>(window, "kmzLine")->setText(kmz);

    MessageBoxAnswerer answerer(window);
    pressGenerate(window);

    const QString details = part<QTextEdit>(window, "detailsBox")->toPlainText();
    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QVERIFY2(details.contains(QStringLiteral("Matched 360 of 360 readings")), qPrintable(details));
    QVERIFY(QFileInfo(kmz).size() > 1000);
}

QTEST_MAIN(WindowEndToEndTest)
#include "tst_windowendtoend.moc"
