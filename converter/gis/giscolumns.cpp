// SPDX-License-Identifier: GPL-3.0-or-later

#include "giscolumns.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace {

bool isOwnField(const QString &lowerName)
{
    constexpr std::array own{gisfield::time,     gisfield::latitude, gisfield::longitude,
                             gisfield::altitude, gisfield::band,     gisfield::bandColor};
    return std::any_of(own.cbegin(), own.cend(),
                       [&](const char *field) { return lowerName == QLatin1String(field); });
}

} // namespace

GisColumns gisColumns(const QStringList &columnNames, const std::vector<bool> &numeric)
{
    QSet<QString> taken;
    for (const QString &name : columnNames) {
        taken.insert(name.toLower());
    }
    GisColumns result;
    result.numeric = numeric;
    result.numeric.resize(std::size_t(columnNames.size()), false);
    // Unique as the log's names are, but maybe only by case, which GDAL does not tell apart:
    // the second of such names is renamed like a field of the files' own.
    QSet<QString> given;
    for (const QString &name : columnNames) {
        if (!isOwnField(name.toLower()) && !given.contains(name.toLower())) {
            given.insert(name.toLower());
            result.names.append(name);
            continue;
        }
        QString renamed = name + QStringLiteral("_px");
        for (int number = 2; taken.contains(renamed.toLower()); ++number) {
            renamed = name + QStringLiteral("_px") + QString::number(number);
        }
        taken.insert(renamed.toLower());
        given.insert(renamed.toLower());
        result.names.append(renamed);
        result.renamed.emplace_back(name, renamed);
    }
    return result;
}
