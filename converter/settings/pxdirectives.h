// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PXDIRECTIVES_H
#define PENDRIX_PXDIRECTIVES_H

#include "delimitedlog.h"
#include "settingsource.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The directive lines "# name=value" at the top of a PX log, before its header, sorted into
// settings and other names as the log gives them (see DelimitedLog::readHeader).
class PxDirectives {
public:
    explicit PxDirectives(QString pxPath) : path(std::move(pxPath)) {}

    void add(const CommentDirective &directive);

    const QList<SettingEntry> &settings() const { return settingEntries; }
    // Names of "# name=value" lines that are no setting (metadata such as "# serial=0042"),
    // each once, in the order they came. "# tz=" is the log's own zone, and not among them.
    const QStringList &otherNames() const { return others; }

private:
    QString path;
    QList<SettingEntry> settingEntries;
    QStringList others;
    QSet<QString> othersSeen; // a log may carry thousands
};

#endif
