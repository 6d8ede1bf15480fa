// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_CONSOLEOUTPUT_H
#define PENDRIX_CONSOLEOUTPUT_H

#include <QIODevice>
#include <memory>

// Standard output for the report, which writes UTF-8. A pipe or a file (the window reads the
// converter through a pipe) gets those bytes as they are. A Windows console shows bytes in its
// own code page, where "é" in UTF-8 comes out as "Ã©": there the text goes to the console as
// UTF-16, which every console shows right, and the console's code page is left alone for the
// programs after this one.
std::unique_ptr<QIODevice> openStandardOutput();

#endif
