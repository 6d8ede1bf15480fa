// SPDX-License-Identifier: GPL-3.0-or-later

#include "converterrun.h"
#include "windowdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#ifdef Q_OS_WIN
#include <qt_windows.h>
// Needs windows.h first.
#include <psapi.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

// Creating the file is the signal a fake converter started with "waitfor:" waits for.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QString details(MainWindow &window)
{
    return part<QTextEdit>(window, "detailsBox")->toPlainText();
}

// Answers for any process id, not just for a child, and does not wait. Callers that expect an end
// soon wrap it in QTRY_VERIFY.
bool processIsGone(qint64 pid)
{
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        // Other errors, such as a denied access, come from a process that does exist, so they do
        // not count as gone.
        return GetLastError() == ERROR_INVALID_PARAMETER; // no process has that id
    }
    // A process handle becomes signalled when the process ends; a timeout of 0 asks for that state
    // without waiting.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    // Signal 0 is not delivered, it just checks that the process exists. An ended child that its
    // parent has not yet collected still exists, so true means both ended and collected.
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
#endif
}

// Wine, not Windows, runs the tests of the Windows build here.
bool runsUnderWine()
{
#ifdef Q_OS_WIN
    // Every Windows process has ntdll loaded, but it exports this function under Wine alone.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// A line as the fake converter's flood writes it.
QString floodLine(int number)
{
    return QStringLiteral("line %1: the quick brown fox jumps over it")
        .arg(number, 7, 10, QLatin1Char('0'));
}

// The most lines the pane may hold. Each line is one text block, so the tests compare this with
// blockCount().
constexpr int paneLineLimit = 20000;

// Whether the pane holds exactly the last lines of a flood of `total` lines, in order.
bool paneHoldsTheLastFloodLines(MainWindow &window, int total)
{
    const QTextDocument *document = part<QTextEdit>(window, "detailsBox")->document();
    // The count is cheap to ask, so a polling caller seldom walks through 20,000 blocks in vain.
    if (document->blockCount() != paneLineLimit) {
        return false;
    }
    // Numbers start at 0: of 250,000 lines the pane has to start with 230,000 and end with
    // 249,999.
    int number = total - paneLineLimit;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() != floodLine(number++)) {
            return false;
        }
    }
    return true;
}

// The position is counted from the top left corner of the visible part, so this is the line the
// user sees first, not the document's first line.
QString topLineInView(MainWindow &window)
{
    return part<QTextEdit>(window, "detailsBox")->cursorForPosition(QPoint(0, 0)).block().text();
}

// Gives -1 when the system does not tell, which the caller rules out before it computes a
// difference.
qint64 residentBytes()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return -1;
    }
    return qint64(counters.WorkingSetSize);
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The second number of statm counts the resident pages; times the page size it gives bytes.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
#endif
}

} // namespace

// Runs a fake converter, scripted step by step, under a real MainWindow or a bare ConverterRun.
// Where timing matters, the converter waits for a release file that the test creates, so that a
// test can look at the window in the middle of a run. MessageBoxAnswerer is set up before Generate
// is pressed, because it has to record and answer the boxes while they are open.
class ConverterRunTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void generateReturnsWhileTheConverterRuns();
    void runReportsItsEndOnceAfterStartReturns_data();
    void runReportsItsEndOnceAfterStartReturns();
    void abortEndsTheRunAtOnceAndOnlyOnce();
    void passesKmzGpsPxInThatOrder_data();
    void passesKmzGpsPxInThatOrder();
    void resultBoxFollowsTheConverterEnd_data();
    void resultBoxFollowsTheConverterEnd();
    void inputsAreDisabledAndOutputShowsDuringTheRun();
    void runsAccumulateOutput();
    void standardErrorNeverShows();
    void characterSplitBetweenReadsStaysWhole();
    void converterThatCannotStart_data();
    void converterThatCannotStart();
    void closeDuringRunYesKillsAndCloses_data();
    void closeDuringRunYesKillsAndCloses();
    void closeDuringRunNoLetsTheRunFinish();
    void floodingConverterLeavesTheWindowResponsive();
    void paneShowsTheOutputLineForLine_data();
    void paneShowsTheOutputLineForLine();
    void lineSplitBetweenWritesShowsAsOneLine();
    void paneKeepsExactlyTheLastLines_data();
    void paneKeepsExactlyTheLastLines();
    void fullPaneTakesSlowerLinesInOrder();
    void olderLinesFillInWithoutMovingTheView_data();
    void olderLinesFillInWithoutMovingTheView();
    void closeWhileTheRunEnds_data();
    void closeWhileTheRunEnds();
    void standardErrorFloodLeavesMemoryBounded();
    void paneSettlesOnOutputWithFewLineFeeds_data();
    void paneSettlesOnOutputWithFewLineFeeds();
    void busyCursorWhileTheRunGoesOn_data();
    void busyCursorWhileTheRunGoesOn();

private:
    QString scratchPath(const char *name) const
    {
        return scratch->filePath(QString::fromLatin1(name));
    }

    std::unique_ptr<ScratchDirectory> scratch;
    std::unique_ptr<MainWindow> window;
};

void ConverterRunTest::init()
{
    scratch = std::make_unique<ScratchDirectory>();
    // A converter inherits this process's environment, so a value left by an earlier test would
    // reach this test's converters as well.
    qunsetenv("FAKE_CONVERTER_RECORD");
    // The window comes after the scratch folder, as it keeps its path.ini in the working directory
    // it starts in.
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void ConverterRunTest::cleanup()
{
    // The window goes first, while the folder it works in still exists.
    window.reset();
    scratch.reset();
}

// Generate starts the converter and returns: the program's own event loop serves the run.
void ConverterRunTest::generateReturnsWhileTheConverterRuns()
{
    const QString release = scratchPath("release");
    useFakeConverter({"out:started\\n", "waitfor:" + release, "exit:0"});
    MessageBoxAnswerer answerer(*window);
    // A window that waits for the converter inside Generate is still in it when this fires.
    QTimer releaseLate;
    releaseLate.setSingleShot(true);
    // A way out for a window that blocks inside Generate: after three seconds the converter is let
    // go, so the test fails instead of hanging.
    connect(&releaseLate, &QTimer::timeout, [&] { touch(release); });
    releaseLate.start(3000);

    // Clicked directly and not through pressGenerate(), since the point is what holds at the
    // moment click() returns.
    part<QPushButton>(*window, "generateButton")->click();

    // The timer still waiting proves that click() returned before the converter was let go.
    QVERIFY(releaseLate.isActive());
    QVERIFY(!inputsEnabled(*window));
    QVERIFY(answerer.seen().isEmpty());
    part<QPushButton>(*window, "detailsButton")->click();
    // Output arrives through the event loop, which QTRY_COMPARE keeps running. The line feed after
    // "started" adds no empty line.
    QTRY_COMPARE(details(*window), QString("started"));
    touch(release);
    QTRY_COMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QVERIFY(inputsEnabled(*window));
}

void ConverterRunTest::runReportsItsEndOnceAfterStartReturns_data()
{
    QTest::addColumn<QStringList>("script"); // empty: no converter to be found
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("message");

    QTest::newRow("exit 0") << QStringList{"out:done", "exit:0"} << true << "";
    QTest::newRow("exit 2") << QStringList{"out:done", "exit:2"} << false << "";
    QTest::newRow("crash") << QStringList{"out:done", "crash"} << false << "";
    // The folders searched follow this text and differ from run to run, so the test compares just
    // the beginning.
    QTest::newRow("not found") << QStringList() << false
                               << "Could not start PendrixToKMZ.exe: it is not beside this "
                                  "program nor in any folder of PATH. Searched: ";
}

// The run on its own, as the window and the pane see it: output, then the output's end, then
// the end, each end once, and never before start() has returned.
void ConverterRunTest::runReportsItsEndOnceAfterStartReturns()
{
    QFETCH(QStringList, script);
    QFETCH(bool, succeeded);
    QFETCH(QString, message);
    if (script.isEmpty()) {
        QVERIFY(QDir().mkdir(scratchPath("empty")));
        // With one empty folder as the whole PATH the converter cannot be found, whatever is
        // installed on the machine.
        qputenv("PATH", QFile::encodeName(scratchPath("empty")));
    } else {
        useFakeConverter(script);
    }
    ConverterRun run(100);
    QStringList signalsSeen;
    connect(&run, &ConverterRun::outputArrived, [&] {
        // On the empty list, index -1 gives an empty string and the first output is noted. Output
        // arriving in several pieces adds no second entry, as the number of reads varies.
        if (signalsSeen.value(signalsSeen.size() - 1) != "output") {
            signalsSeen.append("output");
        }
    });
    connect(&run, &ConverterRun::outputEnded, [&] { signalsSeen.append("output ended"); });
    // The spy is in place before start(), so an end reported from inside that call would be
    // counted.
    QSignalSpy ended(&run, &ConverterRun::finished);

    run.start("out.kmz", "gps.txt", "px.txt");
    QVERIFY(run.isActive());
    QVERIFY(ended.isEmpty());
    // Output may already have been reported when start() returns, but its end may not.
    QVERIFY(signalsSeen.isEmpty() || signalsSeen == QStringList{"output"});

    QTRY_COMPARE(ended.size(), 1);
    // Leaves time for a second end to turn up, which waiting for the first one would not notice.
    QTest::qWait(100);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!run.isActive());
    QCOMPARE(signalsSeen, (QStringList{"output", "output ended"}));
    QCOMPARE(ended.first().value(0).toBool(), succeeded);
    const QString reported = ended.first().value(1).toString();
    QVERIFY2(message.isEmpty() ? reported.isEmpty() : reported.startsWith(message),
             qPrintable(reported));
    // Output that has arrived may still be waiting to be decoded, so this comes before reading the
    // log.
    run.output().decodePending();
    const OutputLog &log = run.output().log();
    QCOMPARE(log.endOfLines(), qint64(1));
    // When nothing could be started, the log's single line is the very message that the end signal
    // carried.
    QCOMPARE(log.line(0), message.isEmpty() ? QString("done") : reported);
}

// Closing the window during a run: the run ends before abort() returns, and the converter's own
// end, reported later, ends neither that run nor the next.
void ConverterRunTest::abortEndsTheRunAtOnceAndOnlyOnce()
{
    const QString record = scratchPath("record");
    recordConverterCallsIn(record);
    useFakeConverter({"out:started", "hang"});
    ConverterRun run(100);
    QSignalSpy ended(&run, &ConverterRun::finished);
    run.start("out.kmz", "gps.txt", "px.txt");
    // Both are needed before aborting: a converter that is running, and its recorded id, by which
    // the test later checks that it is gone.
    QTRY_VERIFY(run.converterIsRunning() && recordedProcessId(record) > 0);

    run.abort();
    // No waiting here: abort() itself has to report the end before it returns.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().value(0).toBool(), false);
    QVERIFY(!run.isActive());
    QVERIFY(processIsGone(recordedProcessId(record)));

    const QString release = scratchPath("release");
    useFakeConverter({"waitfor:" + release, "exit:0"});
    run.start("out.kmz", "gps.txt", "px.txt");
    // The killed converter's own end may reach the event loop in this time. The count staying at 1
    // and the new run staying active show that it was taken for neither run.
    QTest::qWait(200);
    QCOMPARE(ended.size(), 1);
    QVERIFY(run.isActive());
    touch(release);
    QTRY_COMPARE(ended.size(), 2);
    QCOMPARE(ended.last().value(0).toBool(), true);
}

void ConverterRunTest::passesKmzGpsPxInThatOrder_data()
{
    QTest::addColumn<QStringList>("fields"); // PX, GPS, KMZ

    QTest::newRow("all filled") << QStringList{"/logs/px.txt", "/logs/gps.txt", "/out/trip.kmz"};
    QTest::newRow("PX empty") << QStringList{"", "/logs/gps.txt", "/out/trip.kmz"};
    QTest::newRow("all empty") << QStringList{"", "", ""};
    // Each field has to arrive as one argument, unchanged. A shell in between would split at the
    // spaces, strip the quotes and act on the semicolon.
    QTest::newRow("spaces, quotes and non-ASCII as typed")
        << QStringList{" /my logs/px \"1\".txt", "/日志/gps;rm -rf x.txt", "-o out.kmz "};
}

void ConverterRunTest::passesKmzGpsPxInThatOrder()
{
    QFETCH(QStringList, fields);
    const QString record = scratchPath("record");
    recordConverterCallsIn(record);
    useFakeConverter({"exit:0"});
    part<QLineEdit>(*window, "pxLine")->setText(fields[0]);
    part<QLineEdit>(*window, "gpsLine")->setText(fields[1]);
    part<QLineEdit>(*window, "kmzLine")->setText(fields[2]);

    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);

    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    // The fields are listed PX, GPS, KMZ, but the converter takes them the other way round, hence
    // the indexes 2, 1, 0.
    QCOMPARE(recordedArguments(record), (QStringList{fields[2], fields[1], fields[0]}));
}

void ConverterRunTest::resultBoxFollowsTheConverterEnd_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");

    const QString success = "Successfully generated KMZ file!";
    const QString failure = "Failed to process script! See the details pane for more information.";
    QTest::newRow("exit 0") << "exit:0"
                            << "Process Complete" << success << int(QMessageBox::Information);
    QTest::newRow("exit 1") << "exit:1"
                            << "Error" << failure << int(QMessageBox::Critical);
    // The highest exit status a Unix process can report; it has to count as a failure like any
    // other that is not 0.
    QTest::newRow("exit 255") << "exit:255"
                              << "Error" << failure << int(QMessageBox::Critical);
    QTest::newRow("crash") << "crash"
                           << "Error" << failure << int(QMessageBox::Critical);
}

void ConverterRunTest::resultBoxFollowsTheConverterEnd()
{
    QFETCH(QString, ending);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, icon);
    useFakeConverter({"out:working", ending});

    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);

    QCOMPARE(answerer.seen().size(), 1);
    const SeenBox &box = answerer.seen().first();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(int(box.icon), icon);
    // Recorded while the box was open, so the inputs have to be released before the box appears
    // and not after it is dismissed.
    QVERIFY(box.inputsEnabled);
    QVERIFY(inputsEnabled(*window));
}

void ConverterRunTest::inputsAreDisabledAndOutputShowsDuringTheRun()
{
    const QString release = scratchPath("release");
    useFakeConverter({"out:first part\\n", "waitfor:" + release, "out:second part", "exit:0"});
    // The pane is opened before the run, so the two clicks during the run first hide it and then
    // show it again.
    part<QPushButton>(*window, "detailsButton")->click();

    MessageBoxAnswerer answerer(*window);
    // The converter is held between its two outputs while this runs, so the state checked here
    // cannot slip away.
    pressGenerate(*window, [&] {
        QTRY_VERIFY(details(*window).contains("first part"));
        QVERIFY(!details(*window).contains("second part"));
        QVERIFY(!part<QPushButton>(*window, "generateButton")->isEnabled());
        for (const char *box : {"pxBox", "gpsBox", "kmzBox"}) {
            QVERIFY(!part<QGroupBox>(*window, box)->isEnabled());
        }
        QVERIFY(!part<QLineEdit>(*window, "pxLine")->isEnabled());
        // Exit and the details button stay usable, or the user could neither abort the run nor
        // follow it.
        QVERIFY(part<QPushButton>(*window, "exitButton")->isEnabled());
        auto *detailsButton = part<QPushButton>(*window, "detailsButton");
        QVERIFY(detailsButton->isEnabled());
        detailsButton->click();
        QVERIFY(part<QTextEdit>(*window, "detailsBox")->isHidden());
        detailsButton->click();
        QVERIFY(part<QTextEdit>(*window, "detailsBox")->isVisible());
        // Released at the very end: the second part must not be written before the checks above
        // are through.
        touch(release);
    });

    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QVERIFY(details(*window).contains("second part"));
}

void ConverterRunTest::runsAccumulateOutput()
{
    // One answerer serves both runs, so its list shows the boxes in order.
    MessageBoxAnswerer answerer(*window);
    useFakeConverter({"out:output of run one", "exit:0"});
    pressGenerate(*window);
    useFakeConverter({"out:output of run two", "exit:3"});
    pressGenerate(*window);

    QCOMPARE(answerer.seenTitles(), (QStringList{"Process Complete", "Error"}));
    // The first output has no line feed at its end, yet the second run starts on a new line and
    // the first run's text stays.
    QCOMPARE(details(*window), QString("output of run one\noutput of run two"));
}

void ConverterRunTest::standardErrorNeverShows()
{
    // The converter writes to both channels in turn, with and without a line feed, so that neither
    // form of error text slips into the pane.
    useFakeConverter(
        {"err:SECRET ON STDERR\\n", "out:shown on stdout", "err:MORE STDERR", "exit:0"});
    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);

    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QCOMPARE(details(*window), QString("shown on stdout"));
}

void ConverterRunTest::characterSplitBetweenReadsStaysWhole()
{
    // "é" is C3 A9; the window has shown the first half before the second is written.
    useFakeConverter({"out:caf%C3", "sleep:300", "out:%A9 au lait", "exit:0"});
    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);

    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QVERIFY2(details(*window).contains("é au lait"), qPrintable(details(*window)));
    // Decoding the two reads separately would turn C3 and A9 into a replacement character each.
    // The decoder has to keep the unfinished byte until the next read.
    QVERIFY(!details(*window).contains(QChar::ReplacementCharacter));
}

void ConverterRunTest::converterThatCannotStart_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no converter at all
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << QByteArray() << false
                             << "not beside this program nor in any folder of PATH";
#ifdef Q_OS_WIN
    // There the name, not a permission, makes a file a program; "MZ" starts every one.
    QTest::newRow("not a program") << QByteArray("MZ garbage") << true << "";
#else
    // A file without the permission to run is treated as if it were not there, so the message is
    // the same as for a missing one.
    QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false
                                    << "not beside this program nor in any folder of PATH";
    // The file is found and may be run, but the system refuses it when it is started. The literal
    // is split because the E of "ELF" is a hexadecimal digit and would become part of the escape.
    QTest::newRow("not a program") << QByteArray("\x7f"
                                                 "ELF garbage")
                                   << true << "";
#endif
}

void ConverterRunTest::converterThatCannotStart()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, executable);
    QFETCH(QString, reason);

    QVERIFY(QDir().mkdir(scratchPath("bin")));
    const QString converter = scratchPath("bin/PendrixToKMZ.exe");
    if (!content.isEmpty()) {
        QFile file(converter);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                                    (executable ? QFile::ExeOwner : QFile::Permissions())));
    }
    // The whole PATH is this one folder, so no other converter can step in.
    qputenv("PATH", QFile::encodeName(scratchPath("bin")));

    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);

    QCOMPARE(answerer.seenTitles(), QStringList{"Error"});
    // The inputs have to come back even though no converter ever ran.
    QVERIFY(answerer.seen().first().inputsEnabled);
    QVERIFY2(details(*window).startsWith("Could not start "), qPrintable(details(*window)));
    QVERIFY2(details(*window).contains(reason), qPrintable(details(*window)));
    // An empty reason stands for a failed start whose wording comes from the system. There the
    // message has to name the converter's file, in the other rows the folder that was searched.
    if (reason.isEmpty()) {
        QVERIFY2(details(*window).contains(QDir::toNativeSeparators(converter)),
                 qPrintable(details(*window)));
    } else {
        QVERIFY2(details(*window).contains(QDir::toNativeSeparators(scratchPath("bin"))),
                 qPrintable(details(*window)));
    }
}

void ConverterRunTest::closeDuringRunYesKillsAndCloses_data()
{
    // Both ways out, the button and closing the window, have to lead to the same question.
    QTest::addColumn<bool>("useExitButton");
    QTest::newRow("exit button") << true;
    QTest::newRow("title bar") << false;
}

void ConverterRunTest::closeDuringRunYesKillsAndCloses()
{
    QFETCH(bool, useExitButton);
    const QString record = scratchPath("record");
    recordConverterCallsIn(record);
    useFakeConverter({"out:started", "hang"});
    MessageBoxAnswerer answerer(*window);
    // The answer is laid down in advance, because the question holds up the click that opens it.
    answerer.answer("Abort Process", QMessageBox::Yes);

    pressGenerate(*window, [&] {
        // Waiting for output makes sure that the converter is really running when the window is
        // asked to close.
        QTRY_VERIFY(details(*window).contains("started"));
        if (useExitButton) {
            part<QPushButton>(*window, "exitButton")->click();
        } else {
            window->close();
        }
    });

    // The question is the one box: a run aborted by the user reports no result.
    QCOMPARE(answerer.seenTitles(), QStringList{"Abort Process"});
    const SeenBox &question = answerer.seen().first();
    QCOMPARE(question.text,
             QString("The generation script is still running! Are you sure you want to abort?"));
    QCOMPARE(int(question.icon), int(QMessageBox::Question));
    QVERIFY(!window->isVisible());
    // Checked without waiting: by the time the window has closed, its converter must already have
    // ended.
    QVERIFY(processIsGone(recordedProcessId(record)));
    // Nothing may pop up after the window has gone.
    QTest::qWait(100);
    QCOMPARE(answerer.seen().size(), 1);
}

void ConverterRunTest::closeDuringRunNoLetsTheRunFinish()
{
    const QString release = scratchPath("release");
    useFakeConverter({"out:started", "waitfor:" + release, "out:finished", "exit:0"});
    MessageBoxAnswerer answerer(*window);
    answerer.answer("Abort Process", QMessageBox::No);

    pressGenerate(*window, [&] {
        QTRY_VERIFY(details(*window).contains("started"));
        // close() gives false when the window refuses to close, which is what the answer No has to
        // bring about.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        // The release follows the answer, so "finished" can only come from a run that went on
        // after it.
        touch(release);
    });

    QCOMPARE(answerer.seenTitles(), (QStringList{"Abort Process", "Process Complete"}));
    QVERIFY(window->isVisible());
    QVERIFY(details(*window).contains("finished"));
}

// A converter that writes as fast as it can, forever, with the pane open: the window keeps
// serving its events and can still be closed.
void ConverterRunTest::floodingConverterLeavesTheWindowResponsive()
{
    const QString record = scratchPath("record");
    recordConverterCallsIn(record);
    // This flood has no end of its own; just the abort at closing stops it.
    useFakeConverter({"flood:-1"});
    MessageBoxAnswerer answerer(*window);
    answerer.answer("Abort Process", QMessageBox::Yes);

    // The longest the event loop went without serving a 10 ms timer.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] {
        // The gap counts from the last served tick, so if the loop is stuck for half a second the
        // next tick records about 500 ms.
        longestGap = qMax(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    part<QPushButton>(*window, "detailsButton")->click();
    pressGenerate(*window, [&] {
        // Measuring starts once output shows, so starting the converter does not count.
        QTRY_VERIFY(!details(*window).isEmpty());
        clock.start();
        ticker.start(10);
        QTest::qWait(3000);
        ticker.stop();
        // Up to the end of the wait too: a loop that never served the timer has one long gap.
        longestGap = qMax(longestGap, clock.elapsed() - lastTick);
        // Only the most recent lines stay, so the pane cannot grow without end.
        const int lines = part<QTextEdit>(*window, "detailsBox")->document()->blockCount();
        QVERIFY2(lines <= 20000, qPrintable(QString::number(lines)));
        // The flood is still going on here, so the question and the abort have to work under full
        // load too.
        window->close();
    });

    QCOMPARE(answerer.seenTitles(), QStringList{"Abort Process"});
    QVERIFY(!window->isVisible());
    QVERIFY(processIsGone(recordedProcessId(record)));
    // Under Wine a child that floods its pipe stalls the event loop of any Qt program for
    // seconds: a bare QProcess that reads the same flood and throws it away, with no window,
    // missed its 10 ms timer for up to 3.3 s, and a quiet converter not at all. That wait is
    // Wine's, so there the gap says nothing about the window.
    if (runsUnderWine()) {
        // Skipped after the checks above, so under Wine the closing of the window and the end of
        // the converter still count.
        QSKIP(qPrintable(QStringLiteral("the event loop's gap is Wine's under a flood (%1 ms)")
                             .arg(longestGap)));
    }
    // Generous, for sanitizer builds; a window that stops serving events fails it by far.
    QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));
}

void ConverterRunTest::paneShowsTheOutputLineForLine_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("shown");

    const QString replacement(QChar::ReplacementCharacter);
    // The pauses make the lines arrive in separate reads. Adding each read as a paragraph of its
    // own would leave empty lines between them.
    QTest::newRow("lines written one by one are not double-spaced")
        << QStringList{"out:one\\n", "sleep:40", "out:two\\n", "sleep:40", "out:three\\n"}
        << "one\ntwo\nthree";
    // A carriage return right before a line feed belongs to the line end and does not show.
    QTest::newRow("CR LF") << QStringList{"out:one%0D\\ntwo%0D\\n"} << "one\ntwo";
    // A carriage return alone starts the line over: 10% gives way to 55% and that to 100%, so one
    // line remains of three.
    QTest::newRow("progress counter rewrites its line")
        << QStringList{"out:reading 10%25%0D", "sleep:40", "out:reading 55%25%0D", "sleep:40",
                       "out:reading 100%25\\ndone\\n"}
        << "reading 100%\ndone";
    QTest::newRow("last line without LF")
        << QStringList{"out:one\\nlast words"} << "one\nlast words";
    // The zero byte shows as a replacement character and does not cut off the text behind it.
    QTest::newRow("NUL in the middle of a chunk")
        << QStringList{"out:ab%00cd\\nnext line\\n"} << "ab" + replacement + "cd\nnext line";
    // The first byte of an é is held back for the second, which never comes. When the run ends it
    // has to show as a replacement character and not be lost.
    QTest::newRow("run ends inside a character")
        << QStringList{"out:ok\\ncaf%C3"} << "ok\ncaf" + replacement;
    // Taken as rich text, the tags would disappear and "&amp;" would become "&".
    QTest::newRow("markup shows as written")
        << QStringList{"out:<b>bold</b> &amp; <img src=x>\\n"} << "<b>bold</b> &amp; <img src=x>";
}

// With the pane open, so that the output goes in while the converter is still writing.
void ConverterRunTest::paneShowsTheOutputLineForLine()
{
    QFETCH(QStringList, script);
    QFETCH(QString, shown);
    useFakeConverter(script);
    part<QPushButton>(*window, "detailsButton")->click();

    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);

    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QCOMPARE(details(*window), shown);
}

void ConverterRunTest::lineSplitBetweenWritesShowsAsOneLine()
{
    const QString release = scratchPath("release");
    // The converter stops in the middle of a line until it is released, so the unfinished line
    // stays on show as long as the test needs.
    useFakeConverter(
        {"out:first half", "waitfor:" + release, "out: and the rest\\nnext\\n", "exit:0"});
    part<QPushButton>(*window, "detailsButton")->click();

    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window, [&] {
        // The line shows as it stands before it has ended.
        QTRY_COMPARE(details(*window), QString("first half"));
        touch(release);
    });

    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    // The rest has to join the line already shown, not start a new one.
    QCOMPARE(details(*window), QString("first half and the rest\nnext"));
}

void ConverterRunTest::paneKeepsExactlyTheLastLines_data()
{
    QTest::addColumn<bool>("openDuringRun");
    QTest::newRow("pane collapsed during the run") << false;
    QTest::newRow("pane expanded during the run") << true;
}

void ConverterRunTest::paneKeepsExactlyTheLastLines()
{
    QFETCH(bool, openDuringRun);
    // More than twelve times what the pane holds, so most lines have to be dropped on the way.
    constexpr int total = 250000;
    useFakeConverter({"flood:" + QString::number(total), "exit:0"});
    auto *detailsButton = part<QPushButton>(*window, "detailsButton");
    if (openDuringRun) {
        detailsButton->click();
    }

    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);
    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    // In this row the pane is first opened after the run and has to be filled from what was kept.
    if (!openDuringRun) {
        detailsButton->click();
    }
    // The pane may go on filling after the run has ended, so this waits for the final state, with
    // ample time for slow builds.
    QTRY_VERIFY_WITH_TIMEOUT(paneHoldsTheLastFloodLines(*window, total), 30000);
}

// Once the pane holds its 20,000 lines, each new line pushes the oldest out.
void ConverterRunTest::fullPaneTakesSlowerLinesInOrder()
{
    const QString release = scratchPath("release");
    // The third part is the first line number: the bursts write 20000 to 20149, 20150 to 20299 and
    // 20300 to 20449. The pauses keep them apart, so the full pane takes them in several steps.
    useFakeConverter({"flood:20000", "waitfor:" + release, "flood:150:20000", "sleep:100",
                      "flood:150:20150", "sleep:100", "flood:150:20300", "exit:0"});
    part<QPushButton>(*window, "detailsButton")->click();

    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window, [&] {
        // The bursts are held back until the pane is full, so every line of theirs has to push out
        // an old one.
        QTRY_VERIFY_WITH_TIMEOUT(paneHoldsTheLastFloodLines(*window, 20000), 30000);
        touch(release);
    });
    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QTRY_VERIFY_WITH_TIMEOUT(paneHoldsTheLastFloodLines(*window, 20450), 30000);
}

void ConverterRunTest::olderLinesFillInWithoutMovingTheView_data()
{
    QTest::addColumn<bool>("scrollUp");
    QTest::newRow("left at the end") << false;
    QTest::newRow("scrolled up") << true;
}

void ConverterRunTest::olderLinesFillInWithoutMovingTheView()
{
    QFETCH(bool, scrollUp);
    constexpr int total = 50000;
    useFakeConverter({"flood:" + QString::number(total), "exit:0"});
    MessageBoxAnswerer answerer(*window);
    pressGenerate(*window);

    part<QPushButton>(*window, "detailsButton")->click();
    // Opening the pane shows the newest lines at once, with the view at the end.
    auto *pane = part<QTextEdit>(*window, "detailsBox");
    QScrollBar *bar = pane->verticalScrollBar();
    // Checked right after the click with no event loop in between, so the newest lines have to go
    // in during the click itself.
    QCOMPARE(pane->document()->lastBlock().text(), floodLine(total - 1));
    // The older lines must still be missing at this point, or nothing would be left to fill in
    // above the view.
    QVERIFY(pane->document()->blockCount() < paneLineLimit);
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    if (scrollUp) {
        // Half way up, so that there is room to move in both directions and a jump would show.
        bar->setValue(bar->maximum() / 2);
    }
    // Noted before the event loop runs again, since it is in that loop that the older lines go in.
    const QString topLine = topLineInView(*window);

    // Thousands of older lines have gone in above the view.
    QTRY_VERIFY_WITH_TIMEOUT(pane->document()->blockCount() > 3000, 30000);
    QCOMPARE(pane->document()->firstBlock().next().text().left(5), QString("line "));
    if (scrollUp) {
        // Lines added above push the text down, so the scroll position has to move along for the
        // same line to stay at the top.
        QCOMPARE(topLineInView(*window), topLine);
    } else {
        QCOMPARE(bar->value(), bar->maximum());
        // The bar standing at its maximum is not enough: the last line also has to be the one
        // drawn at the bottom.
        QCOMPARE(pane->cursorForPosition(pane->viewport()->rect().bottomLeft()).block().text(),
                 floodLine(total - 1));
    }
}

void ConverterRunTest::closeWhileTheRunEnds_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("windowStays");

    // The run has ended by itself before the answer, but Yes still closes the window, without a
    // result box.
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"Abort Process"} << false;
    // The result waits for the question: its box follows after No and does not open on top of it.
    QTest::newRow("no") << int(QMessageBox::No) << QStringList{"Abort Process", "Process Complete"}
                        << true;
}

// Exit during a run, the converter ends while the question is still open, then the answer.
void ConverterRunTest::closeWhileTheRunEnds()
{
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(bool, windowStays);
    const QString record = scratchPath("record");
    const QString release = scratchPath("release");
    recordConverterCallsIn(record);
    useFakeConverter({"out:started", "waitfor:" + release, "exit:0"});
    MessageBoxAnswerer answerer(*window);
    // This step runs while the question is open and before the answer is given. It lets the
    // converter go and waits until it is gone.
    answerer.answer("Abort Process", QMessageBox::StandardButton(answer), [&] {
        touch(release);
        QTRY_VERIFY(processIsGone(recordedProcessId(record)));
        QTest::qWait(200); // the window hears of the end
    });

    pressGenerate(*window, [&] {
        QTRY_VERIFY(details(*window).contains("started"));
        part<QPushButton>(*window, "exitButton")->click();
    });

    // Gives a late box the chance to appear, so that the list compared next is final.
    QTest::qWait(200);
    QCOMPARE(answerer.seenTitles(), boxes);
    QCOMPARE(window->isVisible(), windowStays);
}

// What the converter writes to standard error is not kept anywhere.
void ConverterRunTest::standardErrorFloodLeavesMemoryBounded()
{
    MessageBoxAnswerer answerer(*window);
    // A first run takes the memory needed just once, such as that for starting a process and
    // filling the pane, before the starting value is read.
    useFakeConverter({"out:first run", "exit:0"});
    pressGenerate(*window);
    const qint64 before = residentBytes();
    QVERIFY(before > 0);

    // This is 1 GiB of error output. Kept in memory, it would exceed the 100 MiB allowed below
    // about ten times.
    useFakeConverter({"errflood:1073741824", "out:done", "exit:0"});
    pressGenerate(*window);

    const qint64 growth = residentBytes() - before;
    QCOMPARE(answerer.seenTitles(), (QStringList{"Process Complete", "Process Complete"}));
    // The normal output written after the flood still has to arrive, so the error channel may not
    // block the converter when it is full.
    QCOMPARE(details(*window), QString("first run\ndone"));
    QVERIFY2(growth < 100LL * 1024 * 1024, qPrintable(QString::number(growth)));
}

void ConverterRunTest::paneSettlesOnOutputWithFewLineFeeds_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("text"); // all that the pane shows, but for its line breaks

    // 20 MB of counts, each starting the line over.
    constexpr int counts = 1200000;
    // Only the last count survives, as each one overwrites the line before it: "progress 1199999".
    // The expected text runs straight on into "done" because line breaks are taken out before
    // comparing.
    QTest::newRow("progress with bare CRs")
        << QStringList{"progress:" + QString::number(counts), "out:\\ndone\\n", "exit:0"}
        << QStringLiteral("progress %1done").arg(counts - 1, 7, 10, QLatin1Char('0'));
    // 200 KB as one line, of characters one to four bytes long: it shows cut into lines, each
    // character whole.
    constexpr int copies = 4000;
    const QString unbroken =
        QString::fromUtf8("quick brown fox, caf\xC3\xA9 \xE8\xB7\xAF\xE5\xBE\x84 "
                          "\xF0\x9F\x98\x80 over the lazy dog ");
    // The script wants bytes, so the size is that of the UTF-8 form: 53 bytes per copy, 212,000
    // for 4,000. The output thus ends with a whole copy, where a count of characters would fall
    // short.
    QTest::newRow("text without a line end")
        << QStringList{"unbroken:" + QString::number(copies * unbroken.toUtf8().size()),
                       "out:\\ndone\\n", "exit:0"}
        << unbroken.repeated(copies) + "done";
}

// A converter that writes much and ends few lines, with the pane open: the pane catches up with
// all of it within seconds of the run's end.
void ConverterRunTest::paneSettlesOnOutputWithFewLineFeeds()
{
    QFETCH(QStringList, script);
    QFETCH(QString, text);
    useFakeConverter(script);
    auto *pane = part<QTextEdit>(*window, "detailsBox");
    part<QPushButton>(*window, "detailsButton")->click();

    MessageBoxAnswerer answerer(*window);
    QElapsedTimer clock;
    clock.start();
    pressGenerate(*window);
    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    // The time of the run is taken separately, so that the message below can tell it from the time
    // the pane needs afterwards.
    const qint64 runMs = clock.elapsed();
    // Cheap to ask while the pane fills: all the characters are in, each block but the last
    // ended by a separator.
    const auto allIn = [&] {
        // characterCount() includes one separator per block. Two blocks with "ab" and "done" give
        // 6 characters and 2 separators, 8 in all.
        const QTextDocument *document = pane->document();
        return document->lastBlock().text() == QLatin1String("done") &&
               document->characterCount() == text.size() + document->blockCount();
    };
    // Generous, for sanitizer builds; a pane that never catches up fails it however long.
    QTRY_VERIFY_WITH_TIMEOUT(allIn(), 60000);
    qInfo("run %lld ms, pane caught up %lld ms after", runMs, clock.elapsed() - runMs);
    QVERIFY(pane->document()->blockCount() <= paneLineLimit);
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        // Each character whole: no line starts with the second half of one.
        QVERIFY(block.text().size() <= OutputLog::longestLine);
        // The emoji takes two UTF-16 units; a cut between them would put the second, a low
        // surrogate, at the start of a block. Empty blocks have no first character to look at.
        QVERIFY(block.text().isEmpty() || !block.text().at(0).isLowSurrogate());
    }
    // The lines cut from the long text are joined again here, so a character lost or doubled at a
    // cut shows up.
    QCOMPARE(details(*window).remove(QLatin1Char('\n')), text);
}

void ConverterRunTest::busyCursorWhileTheRunGoesOn_data()
{
    QTest::addColumn<QString>("ending"); // the converter's end, or how the window ends the run
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("windowStays");

    QTest::newRow("exit 0") << "exit:0" << QStringList{"Process Complete"} << true;
    QTest::newRow("exit 1") << "exit:1" << QStringList{"Error"} << true;
    QTest::newRow("crash") << "crash" << QStringList{"Error"} << true;
    QTest::newRow("converter not found") << "not found" << QStringList{"Error"} << true;
    QTest::newRow("closed during the run, Yes")
        << "close:yes" << QStringList{"Abort Process"} << false;
    // The cursor has to stay through the refused question until the run ends by itself.
    QTest::newRow("closed during the run, No, then it ends")
        << "close:no" << QStringList{"Abort Process", "Process Complete"} << true;
    // No box can report this end, so the cursor has to be taken back as the window is destroyed.
    QTest::newRow("window destroyed during the run") << "destroy" << QStringList{} << false;
}

// The busy cursor shows from Generate on, over the question on closing too, and is gone before
// the result box opens, however the run ends.
void ConverterRunTest::busyCursorWhileTheRunGoesOn()
{
    QFETCH(QString, ending);
    QFETCH(QStringList, boxes);
    QFETCH(bool, windowStays);
    const QString release = scratchPath("release");
    if (ending == QLatin1String("not found")) {
        QVERIFY(QDir().mkdir(scratchPath("empty")));
        qputenv("PATH", QFile::encodeName(scratchPath("empty")));
    } else {
        // In these rows the script ends as the row says. In the closing and destroying rows the
        // window acts first, and the converter would end normally if released.
        const bool convertersEnd =
            ending.startsWith(QLatin1String("exit")) || ending == QLatin1String("crash");
        useFakeConverter({"out:started", "waitfor:" + release,
                          convertersEnd ? ending : QStringLiteral("exit:0")});
    }
    MessageBoxAnswerer answerer(*window);
    // Set in every row; it matters just where the question comes up, in the two closing rows.
    answerer.answer("Abort Process",
                    ending == QLatin1String("close:yes") ? QMessageBox::Yes : QMessageBox::No);
    // A cursor left over from an earlier row would make the checks below pass or fail for the
    // wrong reason.
    QVERIFY(!busyCursorShown());

    if (ending == QLatin1String("destroy")) {
        // Clicked directly, because the window is destroyed before the run has ended and no result
        // box will come to wait for.
        part<QPushButton>(*window, "generateButton")->click();
        QVERIFY(busyCursorShown());
        QTRY_VERIFY(details(*window).contains("started"));
        window.reset();
    } else {
        pressGenerate(*window, [&] {
            if (ending == QLatin1String("not found")) {
                // The failure to start is reported after start() has returned, so the cursor shows
                // for a moment here too. There is no "started" to wait for, hence the early
                // return.
                QVERIFY(busyCursorShown());
                return;
            }
            QTRY_VERIFY(details(*window).contains("started"));
            QVERIFY(busyCursorShown());
            if (ending.startsWith(QLatin1String("close"))) {
                window->close();
            }
            // After Yes the converter has been killed and nobody waits for the release. In the
            // other rows it lets the run come to its end.
            if (ending != QLatin1String("close:yes")) {
                touch(release);
            }
        });
    }

    QTest::qWait(100);
    QCOMPARE(answerer.seenTitles(), boxes);
    for (const SeenBox &box : answerer.seen()) {
        // The run still goes on behind the question, so the cursor shows there, whereas a result
        // box has to open without it.
        QCOMPARE(box.busyCursor, box.title == QLatin1String("Abort Process"));
    }
    // The first part guards the row in which the window has been destroyed and the pointer is
    // null.
    QCOMPARE(window != nullptr && window->isVisible(), windowStays);
    // Override cursors are stacked in Qt, so null means that each one set during the run was also
    // taken back.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QTEST_MAIN(ConverterRunTest)
#include "tst_windowconverterrun.moc"
