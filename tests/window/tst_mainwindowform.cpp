// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowdriver.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

// Checks the window's parts, its fixed size and its closing while nothing runs. Each test builds
// its own MainWindow, so no state of the form passes from one test to the next.
class MainWindowFormTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around every test and every data row, so each row gets a
    // ScratchDirectory of its own, and cleanup runs even after a failed row.
    void init() { scratch = std::make_unique<ScratchDirectory>(); }
    void cleanup() { scratch.reset(); }

    void namedPartsAreFindable_data();
    void namedPartsAreFindable();
    void startsNarrowAndCollapsed();
    void cannotBeResized();
    void detailsToggleReturnsToStartSize();
    void detailsPaneIsReadOnly();
    void closingWhenIdleAsksNothing_data();
    void closingWhenIdleAsksNothing();

private:
    std::unique_ptr<ScratchDirectory> scratch;
};

void MainWindowFormTest::namedPartsAreFindable_data()
{
    QTest::addColumn<QString>("name");
    // Compared with the exact class name, so a part replaced by a subclass with its own Q_OBJECT
    // would fail its row.
    QTest::addColumn<QString>("className");
    // The title of a group box or the label of a button. For other kinds of part it is not
    // compared and stays empty.
    QTest::addColumn<QString>("text");

    QTest::newRow("central") << "centralwidget"
                             << "QWidget"
                             << "";
    QTest::newRow("px box") << "pxBox"
                            << "QGroupBox"
                            << "PX Data File";
    QTest::newRow("px line") << "pxLine"
                             << "QLineEdit"
                             << "";
    QTest::newRow("px button") << "pxButton"
                               << "QToolButton"
                               << "...";
    QTest::newRow("gps box") << "gpsBox"
                             << "QGroupBox"
                             << "GPS Data File";
    QTest::newRow("gps line") << "gpsLine"
                              << "QLineEdit"
                              << "";
    QTest::newRow("gps button") << "gpsButton"
                                << "QToolButton"
                                << "...";
    QTest::newRow("kmz box") << "kmzBox"
                             << "QGroupBox"
                             << "Output KMZ File";
    QTest::newRow("kmz line") << "kmzLine"
                              << "QLineEdit"
                              << "";
    QTest::newRow("kmz button") << "kmzButton"
                                << "QToolButton"
                                << "...";
    QTest::newRow("generate") << "generateButton"
                              << "QPushButton"
                              << "Generate";
    QTest::newRow("details") << "detailsButton"
                             << "QPushButton"
                             << "Details";
    QTest::newRow("exit") << "exitButton"
                          << "QPushButton"
                          << "Exit";
    QTest::newRow("details box") << "detailsBox"
                                 << "QTextEdit"
                                 << "";
    for (const char *layout : {"verticalLayout", "horizontalLayout", "horizontalLayout_2",
                               "horizontalLayout_3", "horizontalLayout_4"}) {
        // The first letter of the name picks the expected class: "verticalLayout" gives
        // QVBoxLayout, the other four QHBoxLayout.
        QTest::newRow(layout) << layout << (layout[0] == 'v' ? "QVBoxLayout" : "QHBoxLayout") << "";
    }
}

void MainWindowFormTest::namedPartsAreFindable()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);

    MainWindow window;
    // Searches for QObject rather than QWidget because layouts are not widgets. The window is
    // never shown here, so the names must be in place once the constructor returns.
    auto *found = window.findChild<QObject *>(name);
    QVERIFY2(found != nullptr, qPrintable(name));
    QCOMPARE(QString::fromLatin1(found->metaObject()->className()), className);
    if (auto *box = qobject_cast<QGroupBox *>(found)) {
        QCOMPARE(box->title(), text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(found)) {
        // QAbstractButton covers both the push buttons and the tool buttons.
        QCOMPARE(button->text(), text);
    }
}

void MainWindowFormTest::startsNarrowAndCollapsed()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Pendrix KMZ Generator"));
    QCOMPARE(window.width(), 361);
    // The height is compared with the size hint, which varies with font and style, while the width
    // is one fixed number.
    QCOMPARE(window.height(), window.sizeHint().height());
    // isHidden asks about the pane itself; a negated isVisible would also hold if only a parent
    // were hidden.
    QVERIFY(part<QTextEdit>(window, "detailsBox")->isHidden());
    // menuBar() and statusBar() would create the missing bar by being called, so the test looks
    // for them in ways that create nothing.
    QCOMPARE(window.menuWidget(), nullptr);
    QCOMPARE(window.findChild<QStatusBar *>(), nullptr);
}

void MainWindowFormTest::cannotBeResized()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize start = window.size();

    QCOMPARE(window.minimumSize(), start);
    QCOMPARE(window.maximumSize(), start);
    // Qt clamps a resize to the minimum and maximum size, so equal limits make this request change
    // nothing.
    window.resize(start + QSize(200, 200));
    QCOMPARE(window.size(), start);
}

void MainWindowFormTest::detailsToggleReturnsToStartSize()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize start = window.size();
    auto *details = part<QPushButton>(window, "detailsButton");
    auto *pane = part<QTextEdit>(window, "detailsBox");

    // Repeated so that a pixel gained or lost per toggle, or a limit left over from the round
    // before, shows up.
    for (int round = 0; round < 5; ++round) {
        details->click();
        QVERIFY(pane->isVisible());
        QCOMPARE(window.width(), start.width());
        QVERIFY(window.height() > start.height());
        // The limits must move along with the pane: stale ones would keep the window from growing
        // here or from shrinking after the second click. No events are processed between click and
        // check, so the new size has to be set during the click itself.
        QCOMPARE(window.minimumSize(), window.maximumSize());

        details->click();
        QVERIFY(pane->isHidden());
        QCOMPARE(window.size(), start);
        QCOMPARE(window.minimumSize(), window.maximumSize());
    }
}

void MainWindowFormTest::detailsPaneIsReadOnly()
{
    MainWindow window;
    auto *pane = part<QTextEdit>(window, "detailsBox");
    // Compares the whole set of flags, so adding keyboard selection, links or editing fails as
    // well.
    QCOMPARE(pane->textInteractionFlags(), Qt::TextSelectableByMouse);
}

void MainWindowFormTest::closingWhenIdleAsksNothing_data()
{
    QTest::addColumn<bool>("useExitButton");
    QTest::newRow("exit button") << true;
    QTest::newRow("title bar") << false;
}

void MainWindowFormTest::closingWhenIdleAsksNothing()
{
    QFETCH(bool, useExitButton);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Must exist before the window closes, since a modal question would hold up the click or the
    // close until answered. Being declared after the window, it is also destroyed before it.
    MessageBoxAnswerer answerer(window);

    if (useExitButton) {
        part<QPushButton>(window, "exitButton")->click();
    } else {
        // close() returns false when the window refuses the close event. The click has no such
        // result, so the visibility check below covers both ways.
        QVERIFY(window.close());
    }
    QVERIFY(!window.isVisible());
    QVERIFY(answerer.seen().isEmpty());
}

QTEST_MAIN(MainWindowFormTest)
#include "tst_mainwindowform.moc"
