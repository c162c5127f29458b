#pragma once

#include "Forms/Views/Controls/ChoiceControl.h"

namespace brevastol {

class SoftSegments;

// The segmented control: a soft segment bar with one segment per choice; a value that
// matches no choice leaves every segment unchosen.
class SegmentedControl : public ChoiceControl {
    Q_OBJECT
public:
    explicit SegmentedControl(FormObjectView &view);

    SoftSegments *segments() const { return m_segments; }

protected:
    void show(const QList<SoftControl::Choice> &choices, bool changed, const QString &value) override;

private:
    SoftSegments *m_segments = nullptr;
};

} // namespace brevastol
