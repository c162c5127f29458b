#pragma once

#include "workspace/Document.h"

namespace brevastol {

// Script sources by key. The parts it announces are script paths, the names the problem
// marks and the editor tabs use.
class ScriptsDocument : public MapDocument<QString> {
    Q_OBJECT
public:
    ScriptsDocument(QString kind, UndoScope undoScope, QString pathPrefix, QMap<QString, QString> scripts);

    // The script path of a key.
    QString path(const QString &key) const { return m_pathPrefix + key; }

protected:
    QString partName(const QString &key) const override { return path(key); }

private:
    QString m_pathPrefix;
};

// Form, table and menu scripts by script path ("forms/‹form›/‹file›", "tables/‹table›/‹file›",
// "menus/‹file›").
class FormScriptsDocument : public ScriptsDocument {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("formScripts"); }
    explicit FormScriptsDocument(QMap<QString, QString> scripts = {});

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;
};

// Application scripts by file name ("app.onStart.js"); their script path is "app/‹file›".
// Only the undo step of a rename holds them.
class ApplicationScriptsDocument : public ScriptsDocument {
    Q_OBJECT
public:
    static QString kindName() { return QStringLiteral("applicationScripts"); }
    static QString pathPrefix() { return QStringLiteral("app/"); }
    explicit ApplicationScriptsDocument(QMap<QString, QString> scripts = {});

    void writeInto(BrevastolProject &project) const override;
    void takeFrom(const BrevastolProject &project) override;
};

} // namespace brevastol
