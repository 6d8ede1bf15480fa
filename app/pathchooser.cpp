// SPDX-License-Identifier: GPL-3.0-or-later

#include "pathchooser.h"

#include "appconstants.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <utility>

// Turns a button's click into a file dialog whose result goes into the line edit; Qt deletes the
// chooser with the button, its parent, but the field is only borrowed and must still exist at each
// click.
PathChooser::PathChooser(QAbstractButton *button, QLineEdit *field, QString caption,
                         QString fileFilter, Purpose purpose)
    : QObject(button), field(field), caption(std::move(caption)), fileFilter(std::move(fileFilter)),
      purpose(purpose)
{
    connect(button, &QAbstractButton::clicked, this, &PathChooser::choose);
}

// The field's text is where the dialog starts; a cancelled dialog leaves the field alone.
void PathChooser::choose()
{
    // Qt splits filters at ";;", so the given filter comes first in the dialog and all files last.
    const QString filters = fileFilter + QStringLiteral(";;") + AppConstants::allFilesFilter;
    QWidget *window = field->window();
    const QString chosen =
        purpose == Purpose::Save
            ? QFileDialog::getSaveFileName(window, caption, field->text(), filters)
            : QFileDialog::getOpenFileName(window, caption, field->text(), filters);
    if (!chosen.isEmpty()) {
        field->setText(chosen);
    }
}
