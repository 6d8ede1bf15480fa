#include "pxreadings.h"

bool PxReadings::open(const QString &path, QString &error)
{
    if (!pxLog.open(path, error)) {
        return false;
    }
    // Column names are worked out here, before the reading thread shares the log.
    pxLog.columnNames();
    ahead.emplace([this](PxLog::Reading &reading) { return pxLog.next(reading); },
                  [this] { return pxLog.percentRead(); });
    return true;
}
