// SPDX-License-Identifier: GPL-3.0-or-later

#include "pathmemory.h"
#include "windowdriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// The marker keeps a file that cannot be opened apart from an empty one, which
// missingFileIsCreatedEmpty() depends on.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Opening for writing cuts the file to nothing first, so no old bytes remain behind shorter ones.
// A failed check ends this helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The order PX, GPS, KMZ is the order of the "fields" columns below and of setFieldTexts(); all
// three have to agree.
QStringList fieldTexts(MainWindow &window)
{
    return {part<QLineEdit>(window, "pxLine")->text(), part<QLineEdit>(window, "gpsLine")->text(),
            part<QLineEdit>(window, "kmzLine")->text()};
}

// value() gives an empty string past the end of the list, so a short list empties the remaining
// fields.
void setFieldTexts(MainWindow &window, const QStringList &texts)
{
    part<QLineEdit>(window, "pxLine")->setText(texts.value(0));
    part<QLineEdit>(window, "gpsLine")->setText(texts.value(1));
    part<QLineEdit>(window, "kmzLine")->setText(texts.value(2));
}

} // namespace

// Checks how the three paths travel between path.ini and the window. Loading is seen in the fields
// right after a MainWindow is built, saving in the file's bytes once Generate has been pressed.
// Some tests use PathMemory alone, where a window would blur a failed write or a time measurement.
class PathMemoryTest : public QObject {
    Q_OBJECT

private slots:
    // No window is made here: the fields are filled while the window is built, so a test has to
    // put its path.ini in place first.
    void init() { scratch = std::make_unique<ScratchDirectory>(); }
    void cleanup() { scratch.reset(); }

    void loadsFields_data();
    void loadsFields();
    void missingFileIsCreatedEmpty();
    void savesFieldsBeforeTheConverterStarts_data();
    void savesFieldsBeforeTheConverterStarts();
    void unopenableFileStoresNothing();
    void unwritableWorkingDirectoryStoresNothing();
    void failedWriteKeepsTheOldFile();
    void fileInAReadOnlyFolderIsStillRewritten();
    void fileStaysWhereTheWindowStarted();
    void hugeFileLoadsAtOnce_data();
    void hugeFileLoadsAtOnce();

private:
    QString pathFile() const { return scratch->filePath(QStringLiteral("path.ini")); }

    std::unique_ptr<ScratchDirectory> scratch;
};

void PathMemoryTest::loadsFields_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("fields"); // PX, GPS, KMZ

    QTest::newRow("all three")
        << QByteArray(
               "PXPATH=C:/logs/trip.txt\nGPSPATH=C:/logs/track.txt\nKMZPATH=C:/maps/trip.kmz\n")
        << QStringList{"C:/logs/trip.txt", "C:/logs/track.txt", "C:/maps/trip.kmz"};
    QTest::newRow("empty file") << QByteArray() << QStringList{"", "", ""};
    QTest::newRow("CRLF line ends") << QByteArray("PXPATH=/a/px.txt\r\nKMZPATH=/a/out.kmz\r\n")
                                    << QStringList{"/a/px.txt", "", "/a/out.kmz"};
    QTest::newRow("last line without line feed")
        << QByteArray("GPSPATH=/a/gps.txt") << QStringList{"", "/a/gps.txt", ""};
    // The line is split at its first equals sign; the second one belongs to the value
    // "C:/a=b/x.txt".
    QTest::newRow("value keeps its own equals signs")
        << QByteArray("PXPATH=C:/a=b/x.txt\n") << QStringList{"C:/a=b/x.txt", "", ""};
    QTest::newRow("another key inside the value")
        << QByteArray("GPSPATH=C:/PXPATH/x.txt\n") << QStringList{"", "C:/PXPATH/x.txt", ""};
    // Spaces and tabs go from both ends of key and value, while the space inside "/a b" stays.
    QTest::newRow("white space around key and value")
        << QByteArray("  KMZPATH \t=  /a b/out.kmz  \n") << QStringList{"", "", "/a b/out.kmz"};
    QTest::newRow("lower-case key ignored")
        << QByteArray("pxpath=/a/px.txt\n") << QStringList{"", "", ""};
    // "XPXPATH", "PXPATHS" and "# PXPATH" all contain the key but none equals it.
    QTest::newRow("key must be the whole key")
        << QByteArray("XPXPATH=/a\nPXPATHS=/b\n# PXPATH=/c\n") << QStringList{"", "", ""};
    QTest::newRow("line without equals sign ignored")
        << QByteArray("PXPATH /a/px.txt\nGPSPATH\n") << QStringList{"", "", ""};
    // An empty value counts as a value: the second line overrides the first instead of being
    // passed over.
    QTest::newRow("empty value empties the field")
        << QByteArray("PXPATH=/a/px.txt\nPXPATH=\n") << QStringList{"", "", ""};
    QTest::newRow("last of repeated keys wins")
        << QByteArray("GPSPATH=/one\nGPSPATH=/two\n") << QStringList{"", "/two", ""};
    // E9 followed by "j" is not valid UTF-8, so the line is read as Latin-1, where E9 is é and E0
    // is à.
    QTest::newRow("Latin-1 byte") << QByteArray("PXPATH=/d\xe9j\xe0/px.txt\n")
                                  << QStringList{"/déjà/px.txt", "", ""};
    // These bytes are valid UTF-8 and are read so: E8 B7 AF is 路, E5 BE 84 is 径 and C3 A9 is é.
    QTest::newRow("UTF-8 line") << QByteArray("PXPATH=/\xe8\xb7\xaf\xe5\xbe\x84/\xc3\xa9.txt\n")
                                << QStringList{"/路径/é.txt", "", ""};
    QTest::newRow("Windows paths with backslashes, CRLF, Cyrillic in UTF-8")
        << QByteArray("PXPATH=C:\\logs\\trip.txt\r\n"
                      "GPSPATH=D:\\\xd0\x9f\xd0\xbe\xd0\xb5\xd0\xb7\xd0\xb4\xd0\xba\xd0\xb0\\track."
                      "txt\r\n")
        << QStringList{"C:\\logs\\trip.txt", "D:\\Поездка\\track.txt", ""};
    // The length is given because a QByteArray made from the bare literal would end at the zero
    // byte. It counts 16 characters up to ".txt", the zero, "junk" and the line feed, 22 in all.
    QTest::newRow("text after a zero byte dropped")
        << QByteArray("PXPATH=/a/px.txt\0junk\n", 22) << QStringList{"/a/px.txt", "", ""};
}

void PathMemoryTest::loadsFields()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, fields);

    // Has to come before the window, which reads the file while it is being built.
    writeFile(pathFile(), file);
    MainWindow window;
    QCOMPARE(fieldTexts(window), fields);
}

void PathMemoryTest::missingFileIsCreatedEmpty()
{
    MainWindow window;
    // The inner parentheses keep the macro from taking the commas of the list as separators of its
    // own arguments.
    QCOMPARE(fieldTexts(window), (QStringList{"", "", ""}));
    QVERIFY(QFileInfo(pathFile()).isFile());
    QCOMPARE(readFile(pathFile()), QByteArray());
}

void PathMemoryTest::savesFieldsBeforeTheConverterStarts_data()
{
    QTest::addColumn<QByteArray>("previousFile");
    QTest::addColumn<QStringList>("fields"); // PX, GPS, KMZ
    QTest::addColumn<QByteArray>("savedFile");

    QTest::newRow("all three")
        << QByteArray() << QStringList{"C:/logs/trip.txt", "C:/logs/track.txt", "C:/maps/trip.kmz"}
        << QByteArray(
               "PXPATH=C:/logs/trip.txt\nGPSPATH=C:/logs/track.txt\nKMZPATH=C:/maps/trip.kmz\n");
    // Two long lines give way to one short one, with nothing of them left behind. Empty fields get
    // no line at all.
    QTest::newRow("only the KMZ path, longer file before")
        << QByteArray("PXPATH=/a/very/long/path/that/must/go.txt\nGPSPATH=/b.txt\n")
        << QStringList{"", "", "/out.kmz"} << QByteArray("KMZPATH=/out.kmz\n");
    QTest::newRow("all empty") << QByteArray("PXPATH=/a\n") << QStringList{"", "", ""}
                               << QByteArray();
    // Saving keeps the outer spaces although loading strips them, so the reload below compares
    // with trimmed texts.
    QTest::newRow("spaces kept as typed") << QByteArray() << QStringList{"  /a b/px.txt ", "", ""}
                                          << QByteArray("PXPATH=  /a b/px.txt \n");
    QTest::newRow("equals sign in a path") << QByteArray() << QStringList{"", "C:/a=b/x.txt", ""}
                                           << QByteArray("GPSPATH=C:/a=b/x.txt\n");
    // Every character fits Latin-1, so é is saved as the single byte E9 and not as C3 A9.
    QTest::newRow("Latin-1 path as Latin-1") << QByteArray() << QStringList{"/déjà/px.txt", "", ""}
                                             << QByteArray("PXPATH=/d\xe9j\xe0/px.txt\n");
    // 路 has no place in Latin-1, so the line is written as UTF-8, its é as C3 A9 included.
    QTest::newRow("path beyond Latin-1 as UTF-8")
        << QByteArray() << QStringList{"", "/路径/é.txt", ""}
        << QByteArray("GPSPATH=/\xe8\xb7\xaf\xe5\xbe\x84/\xc3\xa9.txt\n");
    QTest::newRow("Windows paths with backslashes, one beyond Latin-1")
        << QByteArray() << QStringList{"C:\\logs\\trip.txt", "D:\\Поездка\\track.txt", ""}
        << QByteArray(
               "PXPATH=C:\\logs\\trip.txt\n"
               "GPSPATH=D:\\\xd0\x9f\xd0\xbe\xd0\xb5\xd0\xb7\xd0\xb4\xd0\xba\xd0\xb0\\track.txt\n");
    // The field holds the two characters Ã and ©. As Latin-1 they would be the bytes C3 A9, which
    // loading would take for a UTF-8 é, so this line has to be saved as UTF-8: C3 83 C2 A9.
    QTest::newRow("Latin-1 text that looks like UTF-8")
        << QByteArray() << QStringList{"/\xc3\x83\xc2\xa9", "", ""}
        << QByteArray("PXPATH=/\xc3\x83\xc2\xa9\n");
}

// The file is read while the converter still runs: the paths must already be on disk.
void PathMemoryTest::savesFieldsBeforeTheConverterStarts()
{
    QFETCH(QByteArray, previousFile);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, savedFile);

    writeFile(pathFile(), previousFile);
    const QString release = scratch->filePath(QStringLiteral("release"));
    // The converter waits for the release file and so stays alive until the test has read
    // path.ini.
    useFakeConverter({"waitfor:" + release, "exit:0"});
    {
        // The block destroys this window before the next one is built, so the reloaded fields can
        // come from the file alone.
        MainWindow window;
        setFieldTexts(window, fields);
        MessageBoxAnswerer answerer(window);
        QByteArray onDisk;
        // The callback runs during the run. It takes the file's bytes first and then creates the
        // release file, without which the converter would go on waiting.
        pressGenerate(window, [&] {
            onDisk = readFile(pathFile());
            writeFile(release, {});
        });
        QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
        QCOMPARE(onDisk, savedFile);
    }

    // "  /a b/px.txt " is saved with its spaces and comes back as "/a b/px.txt".
    QStringList reloaded;
    for (const QString &text : fields) {
        reloaded.append(text.trimmed());
    }
    MainWindow next;
    QCOMPARE(fieldTexts(next), reloaded);
}

void PathMemoryTest::unopenableFileStoresNothing()
{
    // A folder of that name cannot be opened as a file by anyone, the superuser included, so no
    // permissions are needed here.
    QVERIFY(QDir().mkdir(pathFile()));
    useFakeConverter({"exit:0"});
    MainWindow window;
    QCOMPARE(fieldTexts(window), (QStringList{"", "", ""}));

    setFieldTexts(window, {"/a/px.txt", "/a/gps.txt", "/a/out.kmz"});
    MessageBoxAnswerer answerer(window);
    pressGenerate(window);
    // Failing to remember the paths must not stop the conversion or open a box of its own.
    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QVERIFY(QFileInfo(pathFile()).isDir());
}

void PathMemoryTest::unwritableWorkingDirectoryStoresNothing()
{
#ifdef Q_OS_WIN
    QSKIP("Qt takes no folder's write permission away on Windows (only the read-only "
          "attribute, which folders ignore).");
#else
    // Permission bits do not hold back the superuser, so the folder would stay writable and the
    // test would prove nothing.
    if (geteuid() == 0) {
        QSKIP("The superuser may write into any folder.");
    }
#endif
    // Read and search rights stay, so the folder can still be used, but no file can be created in
    // it.
    QVERIFY(QFile::setPermissions(QDir::currentPath(), QFile::ReadOwner | QFile::ExeOwner));
    useFakeConverter({"exit:0"});
    {
        MainWindow window;
        setFieldTexts(window, {"/a/px.txt", "", ""});
        MessageBoxAnswerer answerer(window);
        pressGenerate(window);
        QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    }
    QVERIFY(!QFileInfo::exists(pathFile()));
    // Write permission comes back because a folder without it cannot be emptied and removed.
    QVERIFY(QFile::setPermissions(QDir::currentPath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

namespace {

#ifndef Q_OS_WIN
// Makes every write of this process beyond `bytes` into a file fail, as on a full disk, until
// it goes out of scope.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code under test can handle, so it is set before the limit.
    explicit FileSizeLimit(rlim_t bytes) : previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Just the soft limit is lowered. The hard one stays, since an ordinary process could not
        // raise it again afterwards.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit goes before the handler, so at no moment is the low limit in force with the
        // signal's deadly default action.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    // A copy would restore the limit a second time, when the first of the two goes out of scope.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit previous{};
    void (*previousHandler)(int);
};
#endif

} // namespace

void PathMemoryTest::failedWriteKeepsTheOldFile()
{
#ifdef Q_OS_WIN
    QSKIP("A file size limit that makes a write fail is set with setrlimit, which Windows lacks.");
#else
    const QByteArray old("PXPATH=/old/px.txt\nKMZPATH=/old/out.kmz\n");
    writeFile(pathFile(), old);
    PathMemory memory(QStringLiteral("path.ini"));
    // Shows that the old file was read properly, so that what follows is about the failed write.
    QCOMPARE(memory.load().px, QString("/old/px.txt"));
    {
        // The first new line alone has 33 bytes, so 20 cannot hold it. The block ends the limit
        // before the checks, whose own output may go to a file as well.
        const FileSizeLimit limit(20);
        memory.save({"/a/much/longer/path/px.txt", "/a/much/longer/path/gps.txt", "/out.kmz"});
    }
    QCOMPARE(readFile(pathFile()), old);
    // Nothing but path.ini may lie in the folder: a temporary file used for saving has to be gone
    // after the failure.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{"path.ini"});
#endif
}

// The file can be rewritten but no file can be made beside it: it is rewritten in place.
void PathMemoryTest::fileInAReadOnlyFolderIsStillRewritten()
{
#ifdef Q_OS_WIN
    QSKIP("Qt takes no folder's write permission away on Windows.");
#else
    if (geteuid() == 0) {
        QSKIP("The superuser may write into any folder.");
    }
    // Written while the folder still allows new files; afterwards the existing file can be changed
    // but none can be added.
    writeFile(pathFile(), "PXPATH=/old/px.txt\n");
    PathMemory memory(QStringLiteral("path.ini"));
    memory.load();
    QVERIFY(QFile::setPermissions(QDir::currentPath(), QFile::ReadOwner | QFile::ExeOwner));
    memory.save({"", "/new/gps.txt", ""});
    // Restored before the comparison, since a failing QCOMPARE returns from the test and would
    // leave the folder without write permission.
    QVERIFY(QFile::setPermissions(QDir::currentPath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(readFile(pathFile()), QByteArray("GPSPATH=/new/gps.txt\n"));
#endif
}

// The working directory may change while the window is open; the file stays where it was.
void PathMemoryTest::fileStaysWhereTheWindowStarted()
{
    const QString started = QDir::currentPath();
    QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
    useFakeConverter({"exit:0"});
    MainWindow window;
    // The change comes after the window was built and before Generate saves, so a name resolved at
    // saving time would lead into "elsewhere".
    QVERIFY(QDir::setCurrent(QStringLiteral("elsewhere")));
    setFieldTexts(window, {"/a/px.txt", "", ""});
    MessageBoxAnswerer answerer(window);
    pressGenerate(window);
    // Back before the checks, because "elsewhere/path.ini" below is relative to the starting
    // folder.
    QVERIFY(QDir::setCurrent(started));

    QCOMPARE(answerer.seenTitles(), QStringList{"Process Complete"});
    QCOMPARE(readFile(pathFile()), QByteArray("PXPATH=/a/px.txt\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("elsewhere/path.ini")));
}

void PathMemoryTest::hugeFileLoadsAtOnce_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("zeros"); // NUL bytes after the head, none of them a line end
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QStringList>("fields"); // PX, GPS, KMZ

    const QByteArray keys("PXPATH=/a/px.txt\nGPSPATH=/a/gps.txt\n");
    // The two keys stand at the start and have to be found although the line after them never
    // ends.
    QTest::newRow("keys before 1.2 GB without a line end")
        << keys << qint64(1200) * 1000 * 1000 << QByteArray()
        << QStringList{"/a/px.txt", "/a/gps.txt", ""};
    QTest::newRow("2.1 GB of NUL bytes")
        << QByteArray() << qint64(2100) * 1000 * 1000 << QByteArray() << QStringList{"", "", ""};
    // The key is well formed but lies behind 2.1 GB. The empty KMZ field shows that loading gave
    // up long before it, where the row with 300,000 NUL bytes still expects its key.
    QTest::newRow("key after 2.1 GB of NUL bytes left unread")
        << QByteArray() << qint64(2100) * 1000 * 1000 << QByteArray("\nKMZPATH=/a/out.kmz\n")
        << QStringList{"", "", ""};
    const QByteArray tooLong(300000, 'x');
    // The overlong second PXPATH neither replaces the earlier value nor ends the reading: the GPS
    // line behind it still counts.
    QTest::newRow("too long a value skipped, not cut short")
        << "PXPATH=/old/px.txt\nPXPATH=/" + tooLong + "\nGPSPATH=/a/gps.txt\n"
        << qint64(0) << QByteArray() << QStringList{"/old/px.txt", "/a/gps.txt", ""};
    QTest::newRow("key after a long line of NUL bytes")
        << QByteArray() << qint64(300000) << QByteArray("\nKMZPATH=/a/out.kmz\n")
        << QStringList{"", "", "/a/out.kmz"};
    // The longest path Windows takes, each character three bytes of UTF-8.
    const QString longestPath(32767, QChar(0x8DEF));
    // 32,767 characters of three bytes make 98,301 bytes, and the key adds 8. A line of that
    // length has to be read, whereas 300,000 bytes may be skipped.
    QTest::newRow("longest path read whole")
        << "KMZPATH=" + longestPath.toUtf8() + "\n"
        << qint64(0) << QByteArray() << QStringList{"", "", longestPath};
}

// A path.ini grown huge, most of it sparse on disk: the window starts at once, with the paths
// that can still be read from the file's start.
void PathMemoryTest::hugeFileLoadsAtOnce()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, zeros);
    QFETCH(QByteArray, tail);
    QFETCH(QStringList, fields);

    {
        QFile file(pathFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), qint64(head.size()));
        // Growing the file by resize() writes no data, so where the file system supports it the
        // gap takes no disk space and the test stays quick.
        QVERIFY(file.resize(head.size() + zeros));
        // resize() leaves the write position behind the head, so without this the tail would land
        // inside the zeros.
        QVERIFY(file.seek(file.size()));
        QCOMPARE(file.write(tail), qint64(tail.size()));
    }
#ifndef Q_OS_WIN
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
#endif
    QElapsedTimer clock;
    clock.start();
    // The clock covers building the PathMemory and loading, not the making of the file.
    const RememberedPaths paths = PathMemory(QStringLiteral("path.ini")).load();
    const qint64 elapsedMs = clock.elapsed();

    QCOMPARE((QStringList{paths.px, paths.gps, paths.kmz}), fields);
    // Generous, for sanitizer builds: reading all of a gigabyte takes seconds.
    QVERIFY2(elapsedMs < 1000, qPrintable(QString::number(elapsedMs)));
#ifndef Q_OS_WIN
    // The figure is a peak that never falls, so a large buffer counts even if load() has freed it
    // again.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const long growthKib = after.ru_maxrss - before.ru_maxrss; // the peak, in KiB on Linux
    QVERIFY2(growthKib < 64L * 1024, qPrintable(QString::number(growthKib)));
#endif
}

QTEST_MAIN(PathMemoryTest)
#include "tst_pathmemory.moc"
