// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingsfile.h"

#include "inputfile.h"
#include "linereader.h"
#include "settings.h"
#include "settingsource.h"
#include "textbytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

// Locates the per-user settings file and reads it line by line, so that each entry carries the
// path and line number it came from. A name found in settingNames() becomes a settings entry; any
// other is noted once in otherNames for the caller to report. Values are passed on unchecked. The
// first bad line ends the reading, and entries gathered before it stay in `contents`.
QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pendrix/") + QLatin1String(settingsFileName);
}

// Adds to `contents` without clearing it, so pass a fresh one. `exists` is set before the file is
// opened and so stays true when the reading then fails.
bool readSettingsFile(const QString &path, SettingsFileContents &contents, QString &error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return true;
    }
    contents.exists = true;
    const QString shown = QDir::toNativeSeparators(path);
    QFile file;
    QString why;
    // A folder is sorted out before the open, as `why` then stays empty and the message below
    // supplies its own reason.
    const InputOpen opened =
        info.isDir() ? InputOpen::Unreadable : openRegularFile(file, path, why);
    if (opened == InputOpen::NotRegularFile) {
        error =
            QStringLiteral("The settings file %1 %2. Remove it or put a text file in its place.")
                .arg(shown, notRegularFileText());
        return false;
    }
    if (opened != InputOpen::Opened) {
        error = QStringLiteral("The settings file %1 cannot be read: %2.")
                    .arg(shown, info.isDir() ? QStringLiteral("it is a folder") : why);
        return false;
    }
    LineReader lines(file);
    QSet<QString> otherNamesSeen; // a file may name thousands
    QByteArray bytes;
    for (;;) {
        const LineReader::Result result = lines.next(bytes);
        if (result == LineReader::Result::End) {
            break;
        }
        const qint64 lineNumber = lines.lineNumber();
        // Before the length: a file of NUL bytes is binary, however long its first line.
        if (bytes.contains('\0')) {
            error = QStringLiteral("The settings file %1 is not a text file: line %2 holds binary "
                                   "data (a NUL byte). Correct the file or remove it.")
                        .arg(shown, QString::number(lineNumber));
            return false;
        }
        if (result == LineReader::Result::TooLong) {
            error = QStringLiteral("Line %1 of the settings file %2 is longer than %3. Correct the "
                                   "line or remove it.")
                        .arg(QString::number(lineNumber), shown, longestLineText());
            return false;
        }
        // A mark left in place would stick to the first name, or hide a "#", and the line would be
        // misread.
        if (lineNumber == 1) {
            removeByteOrderMark(bytes);
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')) ||
            (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))) {
            continue;
        }
        const int equals = int(line.indexOf(QLatin1Char('=')));
        // Catches both a missing "=" (-1) and an empty name ("=5" gives 0). Only the first "="
        // splits, so "a=b=c" has the value "b=c".
        if (equals <= 0) {
            error = QStringLiteral("Line %1 of the settings file %2 is not \"name=value\": %3")
                        .arg(QString::number(lineNumber), shown, line);
            return false;
        }
        const QString name = line.left(equals).trimmed().toLower();
        QString value = line.mid(equals + 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        // Spaces inside the quotes survive.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        // A setting given twice is appended twice, in file order.
        if (settingNames().contains(name)) {
            contents.settings.append(
                {name, value, {SettingSource::Kind::SettingsFile, path, lineNumber}});
        } else if (!otherNamesSeen.contains(name)) {
            otherNamesSeen.insert(name);
            contents.otherNames.append(name);
        }
    }
    return true;
}
