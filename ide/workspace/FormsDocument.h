#pragma once

#include "FormModel/FormDefinition.h"
#include "workspace/Document.h"

#include <functional>

namespace brevastol {

// The forms, by name.
class FormsDocument : public MapDocument<FormDefinition> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("forms"); }
    explicit FormsDocument(QMap<QString, FormDefinition> forms = {});

    // Changes one form; the document is edited only when the form really changed. A name
    // that is no form does nothing.
    void update(const QString &named, const std::function<void(FormDefinition &)> &change);

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;
};

} // namespace brevastol
