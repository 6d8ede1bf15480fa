// SPDX-License-Identifier: GPL-3.0-or-later

#ifndef PENDRIX_PATHCHOOSER_H
#define PENDRIX_PATHCHOOSER_H

#include <QObject>
#include <QString>

class QAbstractButton;
class QLineEdit;

// A "..." button that picks its field's path with a file dialog instead of typing it. It lives as
// long as its button.
class PathChooser : public QObject {
    Q_OBJECT

public:
    enum class Purpose { Open, Save };

    PathChooser(QAbstractButton *button, QLineEdit *field, QString caption, QString fileFilter,
                Purpose purpose);

private:
    void choose();

    QLineEdit *field;
    QString caption;
    QString fileFilter;
    Purpose purpose;
};

#endif
