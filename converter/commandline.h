#ifndef PENDRIX_COMMANDLINE_H
#define PENDRIX_COMMANDLINE_H

#include "conversion.h"

#include <QStringList>

struct CommandLine {
    enum class Action { Convert, ShowHelp, ShowVersion, Fail };
    Action action = Action::Fail;
    ConversionOptions options;
    QString error; // for Fail
    QString helpText;
};

// Reads `arguments` (the program name first). An argument is an option only when it is one
// of the converter's options (--help, --version, --name=value); every other argument is a
// path, even one that starts with "-". There must be three paths: KMZ, GPS log, PX log.
CommandLine parseCommandLine(const QStringList &arguments);

#endif
