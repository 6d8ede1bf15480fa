// SPDX-License-Identifier: GPL-3.0-or-later

#include "busycursor.h"

#include <QCursor>
#include <QGuiApplication>

// Qt::BusyCursor is the arrow with the hourglass: working, but still taking clicks, as the
// window does during a run.
BusyCursor::BusyCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
