// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_BUSYCURSOR_H
#define PENDRIX_BUSYCURSOR_H

// The busy cursor over the program's windows for as long as it lives: a run goes on in the
// converter, the window stays usable, and with the details pane closed nothing else shows it.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

#endif
