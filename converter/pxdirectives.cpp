/*
 * Collects the "# name=value" lines at the head of a PX log, stopping at the first line that is
 * neither blank nor a comment. Known setting names are stored with their file and line, other
 * names only by name. Only a file that cannot be opened gives false.
 */
#include "pxdirectives.h"

#include "textlogfile.h"

#include <QRegularExpression>

bool readPxDirectives(const QString &path, PxDirectives &directives, QString &error)
{
    TextLogFile file;
    if (!file.open(path, QStringLiteral("PX log"), error)) {
        return false;
    }
    // The name cannot contain "=", so the first one divides the line: "# a=b=c" gives "a" and
    // "b=c".
    static const QRegularExpression directive(
        QStringLiteral("^#\\s*([A-Za-z][A-Za-z0-9_.-]*)\\s*=(.*)$"));
    QByteArray bytes;
    for (;;) {
        const LineReader::Result result = file.lines().next(bytes);
        if (result != LineReader::Result::Line) {
            return true; // the end, or a line too long to be a comment
        }
        const qint64 lineNumber = file.lines().lineNumber();
        if (lineNumber == 1 && bytes.startsWith("\xEF\xBB\xBF")) {
            bytes.remove(0, 3);
        }
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (!line.startsWith(QLatin1Char('#'))) {
            return true; // the header
        }
        const QRegularExpressionMatch match = directive.match(line);
        if (!match.hasMatch()) {
            continue;
        }
        const QString name = match.captured(1).toLower();
        if (settingNames().contains(name)) {
            // A setting given twice is kept twice, in file order, while an unknown name is listed
            // once.
            directives.settings.append({name,
                                        match.captured(2).trimmed(),
                                        {SettingSource::Kind::PxLog, path, lineNumber}});
        } else if (name != QLatin1String("tz") && !directives.otherNames.contains(name)) {
            directives.otherNames.append(name);
        }
    }
}
