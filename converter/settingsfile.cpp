/*
 * Finds the settings file in the user's configuration folder and reads it line by line. Names
 * found in settingNames() become entries that carry their file and line, so that later messages
 * can point to them; other names are only collected. The first malformed line ends the reading
 * with an error.
 */
#include "settingsfile.h"

#include "messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/pendrix/") + QLatin1String(settingsFileName);
}

bool readSettingsFile(const QString &path, SettingsFileContents &contents, QString &error)
{
    const QFileInfo info(path);
    // The settings file is optional: without one the call succeeds and leaves contents as the
    // caller passed it.
    if (!info.exists()) {
        return true;
    }
    contents.exists = true;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The settings file %1 cannot be read: %2.")
                    .arg(QDir::toNativeSeparators(path),
                         info.isDir() ? QStringLiteral("it is a folder") : file.errorString());
        return false;
    }
    qint64 lineNumber = 0;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        ++lineNumber;
        // trimmed() does not remove a byte-order mark, which would otherwise become part of the
        // first name.
        if (lineNumber == 1 && bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QLatin1Char(';')) ||
            (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))) {
            continue;
        }
        const int equals = int(line.indexOf(QLatin1Char('=')));
        // Refuses both "abc" (-1, no equals sign) and "=5" (0, no name).
        if (equals <= 0) {
            error = QStringLiteral("Line %1 of the settings file %2 is not \"name=value\": %3")
                        .arg(QString::number(lineNumber), QDir::toNativeSeparators(path), line);
            return false;
        }
        const QString name = line.left(equals).trimmed().toLower();
        QString value = line.mid(equals + 1).trimmed();
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
            value.endsWith(QLatin1Char('"'))) {
            value = value.mid(1, value.size() - 2);
        }
        // A setting given twice is appended twice, in file order; an unknown name is listed once.
        if (settingNames().contains(name)) {
            contents.settings.append(
                {name, value, {SettingSource::Kind::SettingsFile, path, lineNumber}});
        } else if (!contents.otherNames.contains(name)) {
            contents.otherNames.append(name);
        }
    }
    return true;
}
