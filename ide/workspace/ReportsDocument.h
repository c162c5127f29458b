/*
 * Declares the document that holds the project's report definitions as one map; it starts empty
 * unless reports are given, and exchanges them with a project as a whole.
 */
#pragma once

#include "Reports/ReportDefinition.h"
#include "workspace/Document.h"

namespace brevastol {

// The reports, by name.
class ReportsDocument : public MapDocument<ReportDefinition> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("reports"); }
    explicit ReportsDocument(QMap<QString, ReportDefinition> reports = {});

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;
};

} // namespace brevastol
