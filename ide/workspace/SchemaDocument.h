/*
 * Declares the document that holds the whole schema as a single value, starting from a default one
 * unless another is given.
 */
#pragma once

#include "Schema/Schema.h"
#include "workspace/Document.h"

namespace brevastol {

// The data model.
class SchemaDocument : public Document<Schema> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("schema"); }
    explicit SchemaDocument(Schema schema = Schema());

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;
};

} // namespace brevastol
