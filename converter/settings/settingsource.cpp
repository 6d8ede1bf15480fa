// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingsource.h"

// Puts a setting's source into the words shown to the user, either directly or looked up by the
// setting's name.
QString sourceText(const SettingSource &source)
{
    switch (source.kind) {
    case SettingSource::Kind::CommandLine:
        return QStringLiteral("command line");
    case SettingSource::Kind::PxLog:
        return QStringLiteral("PX log line %1").arg(source.line);
    case SettingSource::Kind::SettingsFile:
        // Names the file by its fixed name; source.file, with the full path, is not used.
        return QStringLiteral("%1 line %2").arg(QLatin1String(settingsFileName)).arg(source.line);
    }
    return {};
}

QString sourceText(const QMap<QString, SettingSource> &sources, const QString &name)
{
    const auto source = sources.constFind(name);
    return source != sources.constEnd() ? sourceText(*source) : QString();
}
