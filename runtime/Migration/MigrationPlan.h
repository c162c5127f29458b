#pragma once

#include "Migration/MigrationStep.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// The ordered steps that bring a database from one data model to another, with
// the sentences that tell the user what data is lost or kept unexpectedly.
struct MigrationPlan {
    QList<MigrationStep> steps;
    QStringList warnings;
    qint64 fromVersion = 0;
    qint64 toVersion = 0;

    // Warnings alone do not make a plan non-empty.
    bool isEmpty() const { return steps.isEmpty(); }
    bool isDestructive() const;
    // "• " and a step's sentence per line, or a sentence saying nothing changes.
    QString summary() const;

    bool operator==(const MigrationPlan &other) const = default;
};

} // namespace brevastol
