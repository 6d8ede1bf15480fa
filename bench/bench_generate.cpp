// How long Generate takes for a converter that floods its output, compared with a plain pipe
// reader draining the same converter, and how long the window's event loop stalls meanwhile.
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;
constexpr int tickMs = 10;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double drainMs()
{
    QElapsedTimer clock;
    clock.start();
    std::FILE *pipe = popen("'" FLOOD_CONVERTER "' out gps px", "r");
    static char buffer[1 << 16];
    while (std::fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    pclose(pipe);
    return double(clock.nsecsElapsed()) / 1e6;
}

// Closes each result box as soon as it is shown and notes when that was.
class ResultBoxCloser : public QObject {
public:
    qint64 shownAtNs = -1;
    QElapsedTimer *clock = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                shownAtNs = clock->nsecsElapsed();
                QTimer::singleShot(0, box, &QMessageBox::accept);
            }
        }
        return false;
    }
};

struct GenerateFigures {
    double totalMs;
    double worstStallMs;
};

GenerateFigures generateOnce(MainWindow &window)
{
    QElapsedTimer clock;
    ResultBoxCloser closer;
    closer.clock = &clock;
    qApp->installEventFilter(&closer);

    // A 10 ms timer: any lateness beyond its interval is time the event loop was blocked.
    qint64 lastTickNs = 0;
    qint64 worstGapNs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worstGapNs = std::max(worstGapNs, now - lastTickNs);
        lastTickNs = now;
    });

    clock.start();
    ticker.start(tickMs);
    window.findChild<QPushButton *>(QStringLiteral("generateButton"))->click();
    ticker.stop();
    qApp->removeEventFilter(&closer);
    return {double(closer.shownAtNs) / 1e6, std::max(0.0, double(worstGapNs) / 1e6 - tickMs)};
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QDir::setCurrent(QDir::tempPath());
    qputenv("PATH", QFileInfo(QStringLiteral(FLOOD_CONVERTER)).absolutePath().toLocal8Bit());

    std::vector<double> drains;
    for (int i = 0; i < runs; ++i) {
        drains.push_back(drainMs());
    }
    const double drain = median(drains);
    std::printf("plain pipe reader drains 200,000 lines: %.0f ms (median of %d)\n", drain, runs);

    for (const bool expanded : {false, true}) {
        std::vector<double> totals;
        std::vector<double> stalls;
        for (int i = 0; i < runs; ++i) {
            MainWindow window;
            window.show();
            if (expanded) {
                window.findChild<QPushButton *>(QStringLiteral("detailsButton"))->click();
            }
            const GenerateFigures figures = generateOnce(window);
            totals.push_back(figures.totalMs);
            stalls.push_back(figures.worstStallMs);
        }
        std::printf("details pane %-9s Generate to result box %.0f ms (%.2fx drain), "
                    "worst event-loop stall %.0f ms (median of %d; worst of all runs %.0f ms)\n",
                    expanded ? "expanded:" : "collapsed:", median(totals), median(totals) / drain,
                    median(stalls), runs, *std::max_element(stalls.begin(), stalls.end()));
    }
    return 0;
}
