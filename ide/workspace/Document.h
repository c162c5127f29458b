#pragma once

#include "workspace/WorkspaceDocument.h"

#include <QMap>
#include <utility>

namespace brevastol {

// A document whose value is one value record: what most kinds of design are. A kind is a
// small class on top that names itself, says how its value goes into the project and back,
// and adds the operations its editors need.
template <typename T>
class Document : public WorkspaceDocument {
public:
    using Value = T;

    Document(QString kind, UndoScope undoScope, T value = T())
        : WorkspaceDocument(std::move(kind), undoScope), m_value(value), m_saved(std::move(value))
    {
    }

    const T &value() const { return m_value; }
    const T &saved() const { return m_saved; }

    // Stores the value. A value equal to the stored one changes nothing and announces
    // nothing; any other marks the document edited. True when the value changed.
    bool set(T value)
    {
        if (m_value == value)
            return false;
        T before = std::exchange(m_value, std::move(value));
        setEdited(true);
        changedFrom(before);
        emit changed();
        return true;
    }

    bool differsFromSaved() const override { return !(m_value == m_saved); }
    void takeSavedCopy() override
    {
        if (m_saved == m_value)
            return;
        m_saved = m_value;
        emit savedChanged();
    }
    std::any capture() const override { return m_value; }
    void restore(const std::any &value) override { set(std::any_cast<const T &>(value)); }

protected:
    // The kind's own bookkeeping after a change, before it is announced.
    virtual void changedFrom(const T &before) { (void)before; }

private:
    T m_value;
    T m_saved;
};

// A document of named parts (forms by name, scripts by path …) that says which parts a
// change touched, so a view of one part need not look at the others.
template <typename Part>
class MapDocument : public Document<QMap<QString, Part>> {
public:
    using Base = Document<QMap<QString, Part>>;
    using Base::Base;

    // One part changed or added through an ordinary change of the whole.
    void setPart(const QString &name, Part part)
    {
        QMap<QString, Part> parts = this->value();
        parts.insert(name, std::move(part));
        this->set(std::move(parts));
    }
    void removePart(const QString &name)
    {
        QMap<QString, Part> parts = this->value();
        parts.remove(name);
        this->set(std::move(parts));
    }

protected:
    // Part names as the signals carry them: a kind whose parts are known by a longer
    // name elsewhere (application scripts as "app/‹file›") puts its prefix here.
    virtual QString partName(const QString &key) const { return key; }

    void changedFrom(const QMap<QString, Part> &before) override
    {
        const QMap<QString, Part> &now = this->value();
        QStringList changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto old = before.constFind(it.key());
            if (old == before.cend() || !(*old == it.value()))
                changed.append(partName(it.key()));
        }
        QStringList removed;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!now.contains(it.key()))
                removed.append(partName(it.key()));
        }
        if (!changed.isEmpty())
            emit this->partsChanged(changed);
        if (!removed.isEmpty())
            emit this->partsRemoved(removed);
    }
};

} // namespace brevastol
