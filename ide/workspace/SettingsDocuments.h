#pragma once

#include "FormModel/Look/FormBackground.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Project/StartingData.h"
#include "workspace/Document.h"

namespace brevastol {

// The documents kept in the project's settings. Every change is written into the settings
// at once, so what reads the settings directly (a build, the settings editor) sees it.

// The application variables. Only the undo step of a rename holds them.
class VariablesDocument : public Document<QList<VariableDeclaration>> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("variables"); }
    explicit VariablesDocument(BrevastolProject &project);

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;

protected:
    void changedFrom(const QList<VariableDeclaration> &before) override;

private:
    BrevastolProject &m_project;
};

// What a new application's database starts with.
class StartingDataDocument : public Document<StartingData> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("startingData"); }
    explicit StartingDataDocument(BrevastolProject &project);

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;

protected:
    void changedFrom(const StartingData &before) override;

private:
    BrevastolProject &m_project;
};

// The form backgrounds the developer keeps at hand.
class BackgroundPresetsDocument : public Document<QList<FormBackground>> {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("backgroundPresets"); }
    explicit BackgroundPresetsDocument(BrevastolProject &project);

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;

protected:
    void changedFrom(const QList<FormBackground> &before) override;

private:
    BrevastolProject &m_project;
};

} // namespace brevastol
