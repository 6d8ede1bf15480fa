#include "pxdirectives.h"

#include "settings.h"
#include "textbytes.h"
#include "textlogfile.h"

#include <QRegularExpression>
#include <QSet>

bool readPxDirectives(const QString &path, PxDirectives &directives, QString &error)
{
    TextLogFile file;
    if (!file.open(path, QStringLiteral("PX log"), error)) {
        return false;
    }
    static const QRegularExpression directive(
        QStringLiteral("^#\\s*([A-Za-z][A-Za-z0-9_.-]*)\\s*=(.*)$"));
    QSet<QString> otherNamesSeen; // a log may carry thousands
    QByteArray bytes;
    for (;;) {
        const LineReader::Result result = file.lines().next(bytes);
        if (result == LineReader::Result::End) {
            return true;
        }
        const qint64 lineNumber = file.lines().lineNumber();
        if (lineNumber == 1) {
            removeByteOrderMark(bytes);
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (!line.startsWith(QLatin1Char('#'))) {
            return true; // the header
        }
        if (result == LineReader::Result::TooLong) {
            continue; // a comment too long to be a directive
        }
        const QRegularExpressionMatch match = directive.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        const QString name = match.captured(1).toLower();
        if (settingNames().contains(name)) {
            directives.settings.append({name,
                                        match.captured(2).trimmed(),
                                        {SettingSource::Kind::PxLog, path, lineNumber}});
        } else if (name != QLatin1String("tz") && !otherNamesSeen.contains(name)) {
            otherNamesSeen.insert(name);
            directives.otherNames.append(name);
        }
    }
}
