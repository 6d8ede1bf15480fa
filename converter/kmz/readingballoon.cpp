// SPDX-License-Identifier: GPL-3.0-or-later

#include "readingballoon.h"

QString readingBalloonText(const QStringList &fieldNames)
{
    // Google Earth puts each value in; Marble puts in the placemark's own entities ($[name] and
    // the like) and leaves those of its data as written. Each row bears its entity in an attribute
    // too, so that the style hides a row whose entity was left as it is, and one without a value:
    // Marble shows the name, as it showed the description, and Google Earth the rows of the values
    // a reading has, as it showed its Data. "\24" is "$" in CSS, which keeps the rule itself from
    // reading as an entity.
    QString text = QStringLiteral("<style>tr[data-v^=\"\\24[\"],tr[data-v=\"\"]{display:none}"
                                  "</style><b>$[name]</b><table>");
    for (const QString &field : fieldNames) {
        // The entity as the field is named: Google Earth looks for it as written.
        const QString entity =
            QStringLiteral("$[%1/%2]").arg(QLatin1String(readingSchemaName), field);
        text += QStringLiteral("<tr data-v=\"%1\"><td>%2</td><td>%1</td></tr>")
                    .arg(entity, field.toHtmlEscaped());
    }
    text += QStringLiteral("</table>");
    return text;
}
