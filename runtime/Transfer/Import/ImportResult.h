#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace brevastol {

// The outcome of one import.
struct ImportResult {
    // One row that could not be imported.
    struct RowProblem {
        // 1-based line or row of the source where the row (or SQL statement) begins.
        qint64 line = 0;
        // An English sentence; the import engine puts the sentence in the user's language.
        QString message;
        QStringList values;

        bool operator==(const RowProblem &other) const = default;
    };

    qint64 importedCount = 0;
    qint64 updatedCount = 0;
    QList<RowProblem> problems;

    bool hasProblems() const { return !problems.isEmpty(); }
    // "5 records imported, 2 rows could not be read." and the like; English only.
    QString summary() const;

    bool operator==(const ImportResult &other) const = default;
};

} // namespace brevastol
