// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PATHDROPFILTER_H
#define PENDRIX_PATHDROPFILTER_H

#include <QObject>
#include <QString>

class QMimeData;

// Lets a path field take a file dragged from the file manager: one local file replaces the
// field's text with its native path. Other dragged URLs (several files, a folder, a web link)
// are refused instead of being pasted as URL text. Plain text drops stay the line edit's own.
class PathDropFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The native path that a drop of `mime` puts into a field; empty when the drop is refused.
    static QString droppedPath(const QMimeData *mime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
