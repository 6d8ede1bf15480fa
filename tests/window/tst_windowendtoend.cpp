// SPDX-License-Identifier: GPL-3.0-or-later

// The window running the real converter on the example logs, as a user would.
#include "windowdriver.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

// Runs MainWindow against the converter executable and checks three results: the titles of the
// boxes that opened, the text of the details pane and the files left on disk. Each test starts
// with a ScratchDirectory and sets the environment before a run starts, because the converter
// process takes its environment from this one. It then fills the fields, creates a
// MessageBoxAnswerer and presses Generate. The answerer has to exist by then, since pressGenerate
// does not count a run as over while a box is open. The environment variables belong to the whole
// test process and stay set from one test to the next.
class WindowEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void generatesTheExampleKmz();
    void fieldsAsUsersFillThem_data();
    void fieldsAsUsersFillThem();
    void runsAreToldApartInThePane();
};

namespace {

// The three fields filled, "<examples>" and "<scratch>" standing for those folders.
void fillFields(MainWindow &window, const ScratchDirectory &scratch, const QStringList &fields)
{
    // Takes the text by value because replace() edits in place. The scratch path comes back
    // without a trailing slash, so the slash after the placeholder in "<scratch>/drive.kmz" is the
    // one that separates folder and name.
    const auto filled = [&scratch](QString text) {
        return text.replace(QStringLiteral("<examples>"), QStringLiteral(EXAMPLES_DIR))
            .replace(QStringLiteral("<scratch>"), scratch.filePath(QString()));
    };
    part<QLineEdit>(window, "pxLine")->setText(filled(fields[0]));
    part<QLineEdit>(window, "gpsLine")->setText(filled(fields[1]));
    part<QLineEdit>(window, "kmzLine")->setText(filled(fields[2]));
}

void useTheRealConverter(const ScratchDirectory &scratch)
{
    // Replaces PATH instead of extending it, so a converter installed elsewhere on the machine
    // cannot be picked up.
    qputenv("PATH", QFileInfo(QStringLiteral(CONVERTER_EXE)).absolutePath().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
}

// An empty pane gives one empty line, not an empty list, so first() and last() always have an
// element to return.
QStringList paneLines(MainWindow &window)
{
    return part<QTextEdit>(window, "detailsBox")->toPlainText().split(QLatin1Char('\n'));
}

// Checks only the fixed pieces of the header, as the name and time between them change from run to
// run.
bool isRunHeader(const QString &line)
{
    return line.startsWith(QStringLiteral("PendrixToKMZ.exe ")) &&
           line.contains(QStringLiteral(", run of ")) &&
           line.contains(QStringLiteral(" local time (UTC"));
}

} // namespace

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
    // size() is 0 for a missing file, so this fails both when nothing was written and when the
    // archive is nearly empty.
    QVERIFY(QFileInfo(kmz).size() > 1000);
}

void WindowEndToEndTest::fieldsAsUsersFillThem_data()
{
    // Each row streams its values in this column order, and QFETCH in the test must use the same
    // names and types.
    QTest::addColumn<QStringList>("fields"); // PX, GPS, KMZ
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("lastLine"); // how the pane's last line starts
    QTest::addColumn<QString>("written");  // the file in the scratch folder, empty for none

    QTest::newRow("paths pasted with Explorer's quotes")
        << QStringList{"\"<examples>/drive-px.txt\"", "\"<examples>/drive-gps.txt\"",
                       "\"<scratch>/drive.kmz\""}
        << "Process Complete"
        << "Wrote "
        << "drive.kmz";
    QTest::newRow("a KMZ name without a suffix, as the Linux dialog returns it")
        << QStringList{"<examples>/drive-px.txt", "<examples>/drive-gps.txt", "<scratch>/drive"}
        << "Process Complete"
        << "Wrote "
        << "drive.kmz";
    QTest::newRow("the two logs in each other's field")
        << QStringList{"<examples>/drive-gps.txt", "<examples>/drive-px.txt", "<scratch>/drive.kmz"}
        << "Error"
        << "Error: The two fields look swapped"
        << "";
    // Both fields hold a GPS log here, so the row also pins down which message wins: the one about
    // the same file, not the one about swapped fields.
    QTest::newRow("the GPS log in both fields")
        << QStringList{"<examples>/drive-gps.txt", "<examples>/drive-gps.txt",
                       "<scratch>/drive.kmz"}
        << "Error"
        << "Error: The same file "
        << "";
    // Both logs are in their right fields, so the output name is the only thing left to refuse.
    QTest::newRow("a KMZ named .kml")
        << QStringList{"<examples>/drive-px.txt", "<examples>/drive-gps.txt", "<scratch>/drive.kml"}
        << "Error"
        << "Error: The output file "
        << "";
}

// As a user fills the fields: the run's first line names it, a failed run's last line is its
// error, and what was written is where the user expects it.
void WindowEndToEndTest::fieldsAsUsersFillThem()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, box);
    QFETCH(QString, lastLine);
    QFETCH(QString, written);
    ScratchDirectory scratch;
    useTheRealConverter(scratch);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    fillFields(window, scratch, fields);

    MessageBoxAnswerer answerer(window);
    pressGenerate(window);

    QCOMPARE(answerer.seenTitles(), QStringList{box});
    const QStringList lines = paneLines(window);
    QVERIFY2(isRunHeader(lines.first()), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.last().startsWith(lastLine), qPrintable(lines.join(QLatin1Char('\n'))));
    // Lists plain files only, so a subfolder such as config does not count. The scratch folder is
    // also the working directory, and a path.ini there is not output of the conversion.
    QStringList files = QDir(scratch.filePath(QString())).entryList(QDir::Files);
    files.removeAll(QStringLiteral("path.ini"));
    // A row with no expected file compares with an empty list; a list holding one empty string
    // would never match.
    QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
}

// Two runs one after the other: the second starts on a line of its own, right after the first
// one's last.
void WindowEndToEndTest::runsAreToldApartInThePane()
{
    ScratchDirectory scratch;
    useTheRealConverter(scratch);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One answerer serves both runs, so its titles add up in the order the boxes opened.
    MessageBoxAnswerer answerer(window);
    fillFields(window, scratch,
               {"<examples>/drive-px.txt", "<examples>/drive-gps.txt", "<scratch>/drive.kmz"});
    pressGenerate(window);
    const int firstRunLines = int(paneLines(window).size());
    fillFields(window, scratch,
               {"<examples>/drive-gps.txt", "<examples>/drive-px.txt", "<scratch>/drive.kmz"});
    pressGenerate(window);

    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(answerer.seenTitles(), (QStringList{"Process Complete", "Error"}));
    const QStringList lines = paneLines(window);
    QStringList headers;
    for (const QString &line : lines) {
        if (isRunHeader(line)) {
            headers.append(line);
        }
    }
    QCOMPARE(headers.size(), 2);
    QVERIFY(isRunHeader(lines.first()));
    // value() gives an empty string for an index out of range, so a pane that is too short fails
    // the check and prints its text.
    QVERIFY2(lines.value(firstRunLines - 1).startsWith(QStringLiteral("Wrote ")),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(isRunHeader(lines.value(firstRunLines)), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.last().startsWith(QStringLiteral("Error: ")));
}

// The Q_OBJECT class is declared in this source file, so its generated meta-object code has to be
// included here as well.
QTEST_MAIN(WindowEndToEndTest)
#include "tst_windowendtoend.moc"
