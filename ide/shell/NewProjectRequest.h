#pragma once

#include <QString>
#include <QUuid>

namespace brevastol {

// A project the developer is about to create: what the new-project sheet starts with.
// Every request has an id of its own, so asking again is a new request.
struct NewProjectRequest {
    // The organisation part of a suggested bundle identifier until the developer types their
    // own: a placeholder that nobody owns, which the project review points out before shipping.
    static inline const QString placeholderOrganization = QStringLiteral("com.example");
    static inline const QString standardName = QStringLiteral("My Application");

    QUuid id;
    QString name;
    QString bundleIdentifier;

    // A new request for "My Application" with the identifier suggested for that name.
    static NewProjectRequest standard();
    // The identifier suggested for a name under the placeholder organisation.
    static QString suggestedBundleIdentifier(const QString &forName);

    bool operator==(const NewProjectRequest &) const = default;
};

} // namespace brevastol
