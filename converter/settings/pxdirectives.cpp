// SPDX-License-Identifier: GPL-3.0-or-later

#include "pxdirectives.h"

#include "settings.h"

// Lower-cases a directive's name, then stores it as a setting entry, repeats included, or as
// another name, kept once by testing the set beside the ordered list.
void PxDirectives::add(const CommentDirective &directive)
{
    const QString name = QString::fromLatin1(directive.name).toLower();
    if (settingNames().contains(name)) {
        settingEntries.append({name,
                               QString::fromUtf8(directive.value).trimmed(),
                               {SettingSource::Kind::PxLog, path, directive.lineNumber}});
    } else if (!othersSeen.contains(name)) {
        othersSeen.insert(name);
        others.append(name);
    }
}
