/*
 * Supplies the assistant's tests with folders of their own, a short way to write JSON and one
 * ready-made plan. A test that saves transcripts or settings creates `AssistantFolders` before the
 * code under test asks for a path, since the redirection starts with its constructor.
 */
#pragma once

#include "EventLoopWaiting.h"
#include "TestSupport.h"
#include "assistant/Plan.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>
#include <functional>
#include <optional>

namespace brevastol::test {

// The user's data folder (where transcripts go) and the per-user settings in folders of the
// test's own, put back afterwards.
struct AssistantFolders {
    // Declared first and so destroyed last: the variable is restored before the folder it pointed
    // into is removed.
    TemporaryFolder folder;
    // Read before the constructor's body overwrites the variable.
    QByteArray previousData = qgetenv("XDG_DATA_HOME");

    AssistantFolders()
    {
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
    }
    ~AssistantFolders() { qputenv("XDG_DATA_HOME", previousData); }

    // Only names the place, below the data folder set above; nothing is created here.
    QString logs() const { return folder.filePath(QStringLiteral("data/Brevastol IDE/AssistantLogs")); }
};

// Text that does not parse gives an empty object, not a failure.
inline QJsonObject assistantJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A small plan of a shop: customers, orders and products.
inline Plan shopPlan()
{
    // Tests count on these sizes: two tables, one relationship, four windows, one report and no
    // scripts.
    Plan plan;
    plan.summary = QStringLiteral("A small shop that knows its customers and their orders.");
    plan.tables = {
        {QStringLiteral("customers"),
         {{QStringLiteral("name"), QStringLiteral("text"), true, false},
          {QStringLiteral("email"), QStringLiteral("text"), false, true},
          {QStringLiteral("city"), QStringLiteral("text"), false, false}}},
        {QStringLiteral("orders"),
         {{QStringLiteral("number"), QStringLiteral("text"), true, true},
          {QStringLiteral("orderedOn"), QStringLiteral("date"), false, false},
          {QStringLiteral("total"), QStringLiteral("amount"), false, false}}},
    };
    plan.relationships = {{QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("customer"),
                           QStringLiteral("orders")}};
    plan.windows = {
        {QStringLiteral("CustomerList"), QStringLiteral("customers"), PlannedWindow::Shape::list},
        {QStringLiteral("CustomerSheet"), QStringLiteral("customers"), PlannedWindow::Shape::sheet},
        {QStringLiteral("OrderList"), QStringLiteral("orders"), PlannedWindow::Shape::list},
        {QStringLiteral("OrderSheet"), QStringLiteral("orders"), PlannedWindow::Shape::sheet},
    };
    // The grouping `customer.name` goes through the relationship above, by the name it has on the
    // orders' side.
    plan.reports = {{QStringLiteral("Orders by customer"), QStringLiteral("orders"), QStringLiteral("Orders by customer"),
                     {QStringLiteral("orderedOn"), QStringLiteral("number"), QStringLiteral("total")},
                     QStringLiteral("customer.name"), QStringLiteral("orderedOn"), {QStringLiteral("total")}, false}};
    return plan;
}

} // namespace brevastol::test
