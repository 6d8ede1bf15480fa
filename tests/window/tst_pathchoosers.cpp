// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowdriver.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

// What a file dialog showed when it opened.
struct SeenDialog {
    // The five file dialog properties are copied out while the dialog is open, since the tests
    // compare them after it has closed.
    QString caption;
    QStringList nameFilters;
    QString directory;
    QStringList selectedFiles;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
};

// Waits for the modal file dialog, records it, then picks `choice` or cancels when it is empty.
class FileDialogAnswerer : public QObject {
public:
    // The timer starts here, before the click that opens the dialog. A modal dialog runs its own
    // event loop inside that click, and this loop serves the 10 ms timer, so poll() gets its turn
    // while the clicking test is held up.
    explicit FileDialogAnswerer(QString choice) : choice(std::move(choice))
    {
        connect(&timer, &QTimer::timeout, this, &FileDialogAnswerer::poll);
        timer.start(10);
    }
    const QVector<SeenDialog> &seen() const { return dialogs; }

private:
    // The button box holds Save in a saving dialog and Open in an opening one. Asking it for the
    // other one gives null, which poll() would then click.
    static QDialogButtonBox::StandardButton forSavingOrOpening(const QFileDialog *dialog)
    {
        return dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                               : QDialogButtonBox::Open;
    }

    void poll()
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The cast gives null when no modal widget is open or when it is no file dialog. A dialog
        // not yet visible waits for a later tick, and one already answered is left alone, so one
        // dialog gives one record.
        if (dialog == nullptr || dialog == lastAnswered || !dialog->isVisible()) {
            return;
        }
        // Marked before anything is clicked, because a click may open a nested event loop in which
        // this timer fires again for the same dialog.
        lastAnswered = dialog;
        // The braces fill SeenDialog in the order its fields are declared, so a change of order
        // there has to be made here too.
        dialogs.append({dialog->windowTitle(), dialog->nameFilters(),
                        dialog->directory().absolutePath(), dialog->selectedFiles(),
                        dialog->acceptMode(), dialog->fileMode()});
        if (choice.isEmpty()) {
            dialog->reject();
        } else {
            // Typed into the name field, as a user would; the dialog resolves it.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(choice);
            // A standard file dialog closes through its button box, so the click goes through the
            // same checks as a user's.
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttons->button(forSavingOrOpening(dialog))->click();
            // An accepted choice hides the dialog at once. If it is still up, the caption is
            // altered so that the caption check fails with a readable reason, and the dialog is
            // closed because the test would otherwise hang in it.
            if (dialog->isVisible()) {
                dialogs.last().caption += QStringLiteral(" (refused the choice)");
                dialog->reject();
            }
        }
    }

    QString choice;
    QTimer timer;
    QVector<SeenDialog> dialogs;
    // A QPointer turns null when its dialog is destroyed, so a later dialog at the same address is
    // not taken for the answered one.
    QPointer<QFileDialog> lastAnswered;
};

// QVERIFY returns from this helper alone when it fails: the test is marked as failed, but the
// caller goes on.
void createFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A file that cannot be opened gives a marker text, so a missing file never compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Drives the three path fields of a real MainWindow in two ways: through the buttons that open a
// file dialog, and through drag and drop events sent straight to the fields. The _data functions
// supply the rows, and a fresh scratch folder is made for each row.
class PathChoosersTest : public QObject {
    Q_OBJECT

private slots:
    // Qt's own dialog is a widget with findable children; a native one would be out of reach for
    // FileDialogAnswerer. The attribute is set before the first window opens.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void init();
    void cleanup() { scratch.reset(); }

    void choosersOpenTheirDialog_data();
    void choosersOpenTheirDialog();
    void dropsOnPathFields_data();
    void dropsOnPathFields();

private:
    QString scratchPath(const QString &name) const { return scratch->filePath(name); }

    std::unique_ptr<ScratchDirectory> scratch;
};

void PathChoosersTest::init()
{
    scratch = std::make_unique<ScratchDirectory>();
    // This relative name and the absolute paths below meet in one folder because the scratch
    // folder is the working directory.
    QVERIFY(QDir().mkdir(QStringLiteral("logs")));
    for (const char *name : {"logs/px.txt", "logs/gps.txt", "logs/old.kmz", "logs/other.txt"}) {
        createFile(scratchPath(QString::fromLatin1(name)));
    }
}

void PathChoosersTest::choosersOpenTheirDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<bool>("forSaving");
    QTest::addColumn<QString>("startText"); // relative to the scratch folder, or as typed
    QTest::addColumn<QString>("choice");    // relative to the scratch folder; empty: cancel
    // True where startText names a file made by init(). The field then gets its full path, and the
    // dialog's folder and selection are checked.
    QTest::addColumn<bool>("startsAtFile");

    const QStringList logFilters{"Log Files (*.txt)", "All Files (*)"};
    const QStringList kmzFilters{"Keyhole Markup Language Files (*.kmz)", "All Files (*)"};
    QTest::newRow("PX: pick a log") << "pxButton"
                                    << "pxLine"
                                    << "Select PX Log File" << logFilters << false << ""
                                    << "logs/px.txt" << false;
    QTest::newRow("PX: starts at the current file, cancel keeps it")
        << "pxButton"
        << "pxLine"
        << "Select PX Log File" << logFilters << false << "logs/px.txt"
        << "" << true;
    // No such file exists, so the text goes in as it stands and the dialog's starting folder is
    // not checked. What counts is that cancelling leaves the text alone.
    QTest::newRow("PX: cancel keeps a typed path")
        << "pxButton"
        << "pxLine"
        << "Select PX Log File" << logFilters << false << "typed by hand/px.txt"
        << "" << false;
    QTest::newRow("GPS: replace the current file")
        << "gpsButton"
        << "gpsLine"
        << "Select GPS Log File" << logFilters << false << "logs/gps.txt"
        << "logs/other.txt" << true;
    QTest::newRow("GPS: cancel from empty") << "gpsButton"
                                            << "gpsLine"
                                            << "Select GPS Log File" << logFilters << false << ""
                                            << "" << false;
    // init() makes no logs/new.kmz: a saving dialog takes a name that does not exist yet, which
    // ExistingFile mode would refuse.
    QTest::newRow("KMZ: a new file name") << "kmzButton"
                                          << "kmzLine"
                                          << "Select KMZ File" << kmzFilters << true << ""
                                          << "logs/new.kmz" << false;
    QTest::newRow("KMZ: starts at the current file, cancel keeps it")
        << "kmzButton"
        << "kmzLine"
        << "Select KMZ File" << kmzFilters << true << "logs/old.kmz"
        << "" << true;
}

void PathChoosersTest::choosersOpenTheirDialog()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QStringList, filters);
    QFETCH(bool, forSaving);
    QFETCH(QString, startText);
    QFETCH(QString, choice);
    QFETCH(bool, startsAtFile);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *line = window.findChild<QLineEdit *>(field);
    // "logs/px.txt" becomes a full path in the scratch folder, while "typed by hand/px.txt" stays
    // as typed.
    const QString start = startsAtFile ? scratchPath(startText) : startText;
    line->setText(start);

    // The answerer has to exist before the click. An empty choice is passed on empty, not joined
    // to the folder, because emptiness is what makes it cancel.
    FileDialogAnswerer answerer(choice.isEmpty() ? QString() : scratchPath(choice));
    window.findChild<QToolButton *>(button)->click();

    // No wait is needed, since the click returns after the dialog has closed. This check also
    // guards first() below against an empty list.
    QCOMPARE(answerer.seen().size(), 1);
    const SeenDialog &dialog = answerer.seen().first();
    QCOMPARE(dialog.caption, caption);
    QCOMPARE(dialog.nameFilters, filters);
    QCOMPARE(dialog.acceptMode, forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode, forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (startsAtFile) {
        QCOMPARE(dialog.directory, QFileInfo(start).absolutePath());
        QCOMPARE(dialog.selectedFiles, QStringList{start});
    }
    QCOMPARE(line->text(), choice.isEmpty() ? start : scratchPath(choice));
    // Choosing stores nothing; only Generate does.
    QCOMPARE(fileBytes(scratchPath(QStringLiteral("path.ini"))), QByteArray());
}

void PathChoosersTest::dropsOnPathFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("urls"); // relative names are files of the scratch folder
    QTest::addColumn<QString>("text");     // plain text carried along or alone
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result"); // relative: a file of the scratch folder

    // The mime data carries a file URL and a text at once; the file has to win.
    QTest::newRow("one file on PX")
        << "pxLine" << QStringList{"logs/px.txt"} << "file:///ignored" << true << "logs/px.txt";
    QTest::newRow("one file on GPS")
        << "gpsLine" << QStringList{"logs/gps.txt"} << "" << true << "logs/gps.txt";
    QTest::newRow("one file on KMZ")
        << "kmzLine" << QStringList{"logs/old.kmz"} << "" << true << "logs/old.kmz";
    // "start" is what the field held before the drag, so this result means the field is unchanged.
    QTest::newRow("two files") << "pxLine" << QStringList{"logs/px.txt", "logs/gps.txt"} << ""
                               << false << "start";
    QTest::newRow("a folder") << "gpsLine" << QStringList{"logs"} << "" << false << "start";
    // The same link also travels as plain text, and the drop is still refused: text is no way
    // round an unsuitable URL.
    QTest::newRow("a web link") << "pxLine" << QStringList{"https://example.com/px.txt"}
                                << "https://example.com/px.txt" << false << "start";
    QTest::newRow("plain text") << "kmzLine" << QStringList{} << "/typed/out.kmz" << true
                                << "/typed/out.kmz";
}

void PathChoosersTest::dropsOnPathFields()
{
    QFETCH(QString, field);
    QFETCH(QStringList, urls);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, result);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *line = window.findChild<QLineEdit *>(field);
    // A dropped text is inserted into what the field holds, so that row starts from an empty field
    // and its result is exactly the text.
    line->setText(urls.isEmpty() ? QString() : QStringLiteral("start"));

    QMimeData mime;
    QList<QUrl> mimeUrls;
    for (const QString &url : urls) {
        mimeUrls.append(url.contains(QLatin1Char(':')) ? QUrl(url)
                                                       : QUrl::fromLocalFile(scratchPath(url)));
    }
    // With no URLs the format is left out altogether, so the plain text row really offers nothing
    // but text.
    if (!mimeUrls.isEmpty()) {
        mime.setUrls(mimeUrls);
    }
    if (!text.isEmpty()) {
        mime.setText(text);
    }

    const QPoint centre = line->rect().center();
    // The event keeps a pointer to the mime data, which therefore has to outlive both events.
    // sendEvent() delivers at once, so the answer can be read on the next line.
    QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Qt delivers a drop only where the drag was accepted, so refused rows end with the enter
    // event.
    if (accepted) {
        QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(line, &drop);
        QVERIFY(drop.isAccepted());
    }

    // Files of the scratch folder are expected as full paths with the platform's separators,
    // backslashes on Windows. "start" and "/typed/out.kmz" are compared as they are.
    const bool inScratch = result.startsWith(QLatin1String("logs"));
    QCOMPARE(line->text(), inScratch ? QDir::toNativeSeparators(scratchPath(result)) : result);
}

// The widgets need a QApplication, which this main creates. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PathChoosersTest)
#include "tst_pathchoosers.moc"
