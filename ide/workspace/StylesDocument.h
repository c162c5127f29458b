#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "workspace/Document.h"

namespace brevastol {

// The project's style sheet. Undo does not hold it.
class StylesDocument : public Document<StyleSheet> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("styles"); }
    explicit StylesDocument(StyleSheet styles = StyleSheet());

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;
};

} // namespace brevastol
