#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevastol {

// The row at the foot of the navigator's sheets: Cancel, then the sheet's action, which
// Return presses. Cancel is never the default, so Return does nothing while the action
// cannot be pressed; it rejects the sheet.
struct SheetButtons {
    QHBoxLayout *row = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *action = nullptr;

    static SheetButtons add(QDialog &sheet, QVBoxLayout &stack, const QString &action)
    {
        SheetButtons made;
        made.row = new QHBoxLayout;
        made.row->addStretch(1);
        made.cancel = new QPushButton(QStringLiteral("Cancel"), &sheet);
        made.cancel->setAutoDefault(false);
        made.row->addWidget(made.cancel);
        made.action = new QPushButton(action, &sheet);
        made.action->setDefault(true);
        made.row->addWidget(made.action);
        stack.addLayout(made.row);
        QObject::connect(made.cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
        return made;
    }
};

} // namespace brevastol
