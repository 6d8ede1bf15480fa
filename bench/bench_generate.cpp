// SPDX-License-Identifier: GPL-3.0-or-later

// How long Generate takes for a converter that floods its output, compared with a plain pipe
// reader draining the same converter; how long the window's event loop stalls meanwhile; how soon
// the pane paints after Details is pressed in the middle of the flood; and when the pane holds
// all its lines. Two floods: 200,000 lines as fast as possible, and the same spread over 2 s.
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;
constexpr int tickMs = 10;
constexpr int paneLines = 20000;
constexpr qint64 fillTimeoutMs = 60000;
const QString lastFloodLine =
    QStringLiteral("line 0199999: the quick brown fox jumps over the lazy dog");

double median(std::vector<double> values)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double drainMs()
{
    QElapsedTimer clock;
    clock.start();
    std::FILE *pipe = popen("'" FLOOD_CONVERTER "' out gps px", "r");
    static std::array<char, 1 << 16> buffer;
    while (std::fread(buffer.data(), 1, buffer.size(), pipe) > 0) {
    }
    pclose(pipe);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The pane holds its full 20,000 lines, the flood's last line at the end.
bool paneIsFull(QTextEdit *pane)
{
    const QTextDocument *document = pane->document();
    QTextBlock last = document->lastBlock();
    if (last.text().isEmpty()) {
        last = last.previous();
    }
    return document->blockCount() == paneLines && last.text() == lastFloodLine;
}

// Notes when the result box opens and closes it at once, and when the pane first paints.
class Watcher : public QObject {
public:
    explicit Watcher(const QElapsedTimer &clock, QWidget *paneViewport)
        : clock(clock), paneViewport(paneViewport)
    {}
    qint64 resultBoxAtNs = -1;
    qint64 firstPanePaintAtNs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && resultBoxAtNs < 0) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                resultBoxAtNs = clock.nsecsElapsed();
                // By name: clang's analyzer takes the slot object of the functor forms for a leak.
                QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::Paint && watched == paneViewport &&
                   firstPanePaintAtNs < 0) {
            firstPanePaintAtNs = clock.nsecsElapsed();
        }
        return false;
    }

private:
    const QElapsedTimer &clock;
    QWidget *paneViewport;
};

enum class Pane { Collapsed, Expanded, OpenedMidway };

struct RunFigures {
    double resultBoxMs = -1;
    double worstStallMs = -1;
    double detailsToPaintMs = -1;
    double paneFullMs = -1;
};

RunFigures generateOnce(Pane pane, double drain)
{
    MainWindow window;
    window.show();
    auto *details = window.findChild<QPushButton *>(QStringLiteral("detailsButton"));
    auto *box = window.findChild<QTextEdit *>(QStringLiteral("detailsBox"));
    if (pane == Pane::Expanded) {
        details->click();
    }
    QApplication::processEvents();

    QElapsedTimer clock;
    Watcher watcher(clock, box->viewport());
    qApp->installEventFilter(&watcher);

    // A 10 ms timer: any lateness beyond its interval is time the event loop was blocked.
    qint64 lastTickNs = 0;
    qint64 worstGapNs = 0;
    qint64 fullAtNs = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worstGapNs = std::max(worstGapNs, now - lastTickNs);
        lastTickNs = now;
        if (fullAtNs < 0 && paneIsFull(box)) {
            fullAtNs = now;
        }
    });
    qint64 detailsPressedAtNs = -1;
    QTimer midway;
    midway.setSingleShot(true);
    QObject::connect(&midway, &QTimer::timeout, [&] {
        detailsPressedAtNs = clock.nsecsElapsed();
        watcher.firstPanePaintAtNs = -1;
        details->click();
    });

    clock.start();
    ticker.start(tickMs);
    if (pane == Pane::OpenedMidway) {
        midway.start(int(drain / 2));
    }
    window.findChild<QPushButton *>(QStringLiteral("generateButton"))->click();
    // The pane may go on filling after the result box.
    while (fullAtNs < 0 && clock.elapsed() < fillTimeoutMs) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    ticker.stop();
    qApp->removeEventFilter(&watcher);

    RunFigures figures;
    figures.resultBoxMs = double(watcher.resultBoxAtNs) / 1e6;
    figures.worstStallMs = std::max(0.0, double(worstGapNs) / 1e6 - tickMs);
    if (pane == Pane::OpenedMidway && detailsPressedAtNs >= 0 && watcher.firstPanePaintAtNs >= 0) {
        figures.detailsToPaintMs = double(watcher.firstPanePaintAtNs - detailsPressedAtNs) / 1e6;
    }
    figures.paneFullMs = fullAtNs < 0 ? -1 : double(fullAtNs) / 1e6;
    return figures;
}

void measureFlood(const char *name, const QByteArray &spreadMs, const QString &onlyPane)
{
    if (spreadMs.isEmpty()) {
        qunsetenv("FLOOD_SPREAD_MS");
    } else {
        qputenv("FLOOD_SPREAD_MS", spreadMs);
    }
    std::vector<double> drains;
    drains.reserve(std::size_t(runs));
    for (int i = 0; i < runs; ++i) {
        drains.push_back(drainMs());
    }
    const double drain = median(drains);
    std::printf("\n%s: plain pipe reader drains 200,000 lines in %.0f ms (median of %d)\n", name,
                drain, runs);
    std::printf("| pane | Generate to result box | over drain | worst stall | Details to "
                "first paint | pane holds all lines |\n|---|---|---|---|---|---|\n");
    struct Mode {
        Pane pane;
        const char *label;
    };
    const std::array<Mode, 3> modes{{{Pane::Collapsed, "collapsed"},
                                     {Pane::Expanded, "expanded"},
                                     {Pane::OpenedMidway, "opened midway"}}};
    for (const auto &mode : modes) {
        if (!onlyPane.isEmpty() && onlyPane != QLatin1String(mode.label)) {
            continue;
        }
        std::vector<double> boxes;
        std::vector<double> stalls;
        std::vector<double> paints;
        std::vector<double> fills;
        for (int i = 0; i < runs; ++i) {
            const RunFigures figures = generateOnce(mode.pane, drain);
            boxes.push_back(figures.resultBoxMs);
            stalls.push_back(figures.worstStallMs);
            if (figures.detailsToPaintMs >= 0) {
                paints.push_back(figures.detailsToPaintMs);
            }
            fills.push_back(figures.paneFullMs);
        }
        const double box = median(boxes);
        std::array<char, 32> paint{"-"};
        if (!paints.empty()) {
            std::snprintf(paint.data(), paint.size(), "%.0f ms", median(paints));
        }
        std::printf("| %s | %.0f ms | %+.0f ms (%.2fx) | %.0f ms (worst run %.0f ms) | %s | "
                    "%.0f ms |\n",
                    mode.label, box, box - drain, box / drain, median(stalls),
                    *std::max_element(stalls.begin(), stalls.end()), paint.data(), median(fills));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QDir::setCurrent(QDir::tempPath());
    qputenv("PATH", QFileInfo(QStringLiteral(FLOOD_CONVERTER)).absolutePath().toLocal8Bit());

    std::printf("Medians of %d runs; times from pressing Generate.\n", runs);
    // "fast" or "spread" measures only that flood; a second argument only that pane mode.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString onlyPane = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only.isEmpty() || only == QLatin1String("fast")) {
        measureFlood("Fast flood", QByteArray(), onlyPane);
    }
    if (only.isEmpty() || only == QLatin1String("spread")) {
        measureFlood("Flood spread over 2 s", QByteArrayLiteral("2000"), onlyPane);
    }
    return 0;
}
