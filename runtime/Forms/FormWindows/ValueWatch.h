#pragma once

#include <QVariant>

namespace brevastol {

class ValueBindings;

// The watch of the choice and adjustment controls and the tab control: whenever the
// value a control shows differs from the one it showed last, the object reports
// onChanged, whoever changed it (the user, a script, a record being loaded). The first
// value seen is only remembered.
class ValueWatch {
public:
    explicit ValueWatch(ValueBindings &bindings) : m_bindings(bindings) {}

    void see(const QVariant &shown);

private:
    ValueBindings &m_bindings;
    QVariant m_seen;
    bool m_hasSeen = false;
};

} // namespace brevastol
