// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_SETTINGSOURCE_H
#define PENDRIX_SETTINGSOURCE_H

#include <QMap>
#include <QString>
#include <utility>

// The name of the settings file.
inline constexpr const char *settingsFileName = "PendrixToKMZ.ini";

// Where a setting's value came from. Settings are given on the command line, in directive
// lines "# name=value" at the top of the PX log, or in the settings file; in that order the
// first one wins. There is no default: whoever reads a setting says where it stands.
struct SettingSource {
    enum class Kind { SettingsFile, PxLog, CommandLine };

    SettingSource(Kind kind, QString file = {}, qint64 line = 0)
        : kind(kind), file(std::move(file)), line(line)
    {}

    Kind kind;
    QString file; // the PX log or the settings file
    qint64 line = 0;
};

struct SettingEntry {
    QString name; // "time-offset", in lower case
    QString value;
    SettingSource source;
};

// "command line", "PX log line 2", "PendrixToKMZ.ini line 3".
QString sourceText(const SettingSource &source);
// The same for the setting `name` among `sources`; empty for a setting that was not given.
QString sourceText(const QMap<QString, SettingSource> &sources, const QString &name);

#endif
