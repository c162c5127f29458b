#pragma once

#include "Transfer/SavedSetups.h"

#include <QObject>

namespace brevastol {

// What the import and export dialog models share: the `changed` signal after which their
// views draw themselves again, and the prompt that names a set-up to save. Main thread only.
class TransferDialogModel : public QObject {
    Q_OBJECT
public:
    bool isNaming() const { return m_naming.isOpen; }
    const QString &newName() const { return m_naming.name; }
    // Why the last save from the naming prompt was refused; the prompt stays open with it.
    const std::optional<QString> &namingProblem() const { return m_naming.problem; }

    void beginNaming();
    void setNewName(const QString &name);
    void cancelNaming();

signals:
    void changed();

protected:
    using QObject::QObject;

    SavedSetups::Naming m_naming;
};

} // namespace brevastol
