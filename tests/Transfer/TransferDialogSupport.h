#pragma once

// A small shop for the tests of the import and export dialogs' models: people, orders
// and customers, so that a file can look as if it belonged to another table.

#include "TransferSessionSupport.h"
#include "Transfer/TransferProgressHooks.h"

#include <QStringList>

namespace brevastol::test {

inline Schema dialogSchema()
{
    Schema schema;
    schema.tables.append(transferTable(QStringLiteral("People"),
                                       {transferField(QStringLiteral("name"), FieldType::text, false, true),
                                        transferField(QStringLiteral("email"), FieldType::text, true),
                                        transferField(QStringLiteral("age"), FieldType::integer)}));
    schema.tables.append(transferTable(QStringLiteral("Orders"),
                                       {transferField(QStringLiteral("number")),
                                        transferField(QStringLiteral("placed"), FieldType::date),
                                        transferField(QStringLiteral("total"), FieldType::amount)}));
    schema.tables.append(transferTable(
        QStringLiteral("Customers"),
        {transferField(QStringLiteral("name")), transferField(QStringLiteral("street")),
         transferField(QStringLiteral("city")), transferField(QStringLiteral("zip")),
         transferField(QStringLiteral("email")), transferField(QStringLiteral("active"), FieldType::boolean)}));
    return schema;
}

// Progress hooks that keep what they were told, and answer false from a given row on.
struct RecordedProgress {
    QStringList shownTitles;
    QList<QVariantMap> shownOptions;
    qint64 reports = 0;
    qint64 lastDone = 0;
    int closes = 0;
    std::optional<qint64> cancelAt;

    TransferProgressHooks hooks()
    {
        return {[this](const QString &title, const QVariantMap &options) {
                    shownTitles.append(title);
                    shownOptions.append(options);
                },
                [this](qint64 done, qint64) {
                    ++reports;
                    lastDone = done;
                    return !cancelAt || done < *cancelAt;
                },
                [this] { ++closes; }};
    }
};

} // namespace brevastol::test
