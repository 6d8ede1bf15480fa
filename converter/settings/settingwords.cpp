// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingwords.h"

#include "pathtext.h"
#include "settings.h"

#include <QDir>

// Builds the sentences about settings for advice, errors, help and the report. The functions only
// return text and keep no state; printing is left to the caller. The name of the settings file
// comes from settingsFileName where no path is at hand, and paths are turned to the platform's
// separators before they are shown.
QString settingAdvice(const QString &name)
{
    const QString form = name + QLatin1Char('=') + settingValueName(name);
    return QStringLiteral("--%1 (or a line \"# %1\" at the top of the PX log, or %1 in the "
                          "settings file %2)")
        .arg(form, QLatin1String(settingsFileName));
}

QString badSettingMessage(const SettingEntry &entry, const QString &takes)
{
    // Only the two file sources name a line and repeat the bad value, since there the user has to
    // find the line first.
    switch (entry.source.kind) {
    case SettingSource::Kind::CommandLine:
        return QStringLiteral("--%1 takes %2.").arg(entry.name, takes);
    case SettingSource::Kind::PxLog:
        // One arg() call with all the strings fills the places in a single pass, so a "%1" inside
        // the value or path is not taken for a place. Chained calls would replace it. %3 stands
        // twice and gets the name both times.
        return QStringLiteral("Line %1 of the PX log %2 sets %3 to \"%4\", but %3 takes %5. "
                              "Correct the line or remove it.")
            .arg(QString::number(entry.source.line), QDir::toNativeSeparators(entry.source.file),
                 entry.name, entry.value, takes);
    case SettingSource::Kind::SettingsFile:
        return QStringLiteral("Line %1 of the settings file %2 sets %3 to \"%4\", but %3 takes "
                              "%5. Correct the line or remove it.")
            .arg(QString::number(entry.source.line), QDir::toNativeSeparators(entry.source.file),
                 entry.name, entry.value, takes);
    }
    return {};
}

QString settingsHelp(const QString &settingsFilePath)
{
    return QStringLiteral(
               "Every option can also be given in a line \"# name=value\" at the top of the PX\n"
               "log, before its header, or in a line \"name=value\" of the settings file\n"
               "  %1\n"
               "for example:\n  time-offset=-3.5\n  palette=magma\n  range=0:250\n"
               "The command line wins over the PX log, the PX log over the settings file.")
        .arg(printableText(QDir::toNativeSeparators(settingsFilePath)));
}

// Returns an empty list when no file was read and nothing was given, so no heading ever stands
// without lines under it.
QStringList settingsReport(const QString &settingsFilePath, bool settingsFileRead,
                           const QStringList &described)
{
    QStringList lines;
    if (settingsFileRead) {
        lines.append(
            QStringLiteral("Settings file %1").arg(QDir::toNativeSeparators(settingsFilePath)));
    }
    if (!described.isEmpty()) {
        lines.append(QStringLiteral("Settings given:"));
        for (const QString &setting : described) {
            lines.append(QStringLiteral("  ") + setting);
        }
    }
    return lines;
}

// Does not check for an empty list, which would leave nothing after the colon; call it only when
// there are names.
QString notSettingsInFileLine(const QStringList &names)
{
    return QStringLiteral("  Names in %1 that are no setting, ignored: %2")
        .arg(QLatin1String(settingsFileName), names.join(QStringLiteral(", ")));
}

QString notSettingsInPxLogLine(const QStringList &names)
{
    return QStringLiteral("  Lines \"# name=value\" at the top of the PX log that set nothing, "
                          "kept as comments: %1")
        .arg(names.join(QStringLiteral(", ")));
}

QString renamedColumnsLine(const std::vector<std::pair<QString, QString>> &renamed)
{
    // Each pair is the old name, then the new one: {"a", "b"} becomes "a" as "b", in quotes so
    // that names with spaces stay readable.
    QStringList pairs;
    for (const auto &[column, name] : renamed) {
        pairs.append(QStringLiteral("\"%1\" as \"%2\"").arg(column, name));
    }
    return QStringLiteral("PX columns whose names map viewers use for their own fields are in the "
                          "KMZ under other names: %1")
        .arg(pairs.join(QStringLiteral(", ")));
}
