// SPDX-License-Identifier: GPL-3.0-or-later

#include "pathdropfilter.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

// Checks URL drags over a watched widget through droppedPath() and consumes those events whether
// accepted or refused, so the line edit's own handling never pastes the URL.
QString PathDropFilter::droppedPath(const QMimeData *mime)
{
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) {
        return {};
    }
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        return {};
    }
    return QDir::toNativeSeparators(path);
}

bool PathDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    // QDragEnterEvent and QDragMoveEvent derive from QDropEvent, so one cast serves all three
    // types.
    auto *drop = static_cast<QDropEvent *>(event);
    if (!drop->mimeData()->hasUrls()) {
        return false;
    }
    const QString path = droppedPath(drop->mimeData());
    if (path.isEmpty()) {
        drop->ignore();
        return true;
    }
    // Enter and move must be accepted too, or no drop would follow; only the drop changes the
    // text.
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        if (auto *field = qobject_cast<QLineEdit *>(watched)) {
            field->setText(path);
        }
    }
    return true;
}
