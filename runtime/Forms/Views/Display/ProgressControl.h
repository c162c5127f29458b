#pragma once

#include "Forms/Views/FormWindows/FormControl.h"

#include <QVariantAnimation>

namespace brevastol {

// The progress bar: a thin track across the middle of its frame, filled from the left by
// the object's value read as a number between 0 and 1 (anything below shows empty,
// anything above full); an indeterminate bar ignores its value and runs a stripe along
// the track instead.
class ProgressControl : public FormControl {
    Q_OBJECT
public:
    static constexpr double trackHeight = 6;
    // Share of the track the running stripe covers, and one run's duration.
    static constexpr double stripeLength = 0.3;
    static constexpr int stripeMilliseconds = 1200;

    explicit ProgressControl(FormObjectView &view);

    bool isIndeterminate() const;
    // The filled share, 0 to 1; none for an indeterminate bar.
    std::optional<double> fraction() const;
    QRectF track() const;
    void refresh() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation m_stripe;
    double m_stripeAt = 0;
};

} // namespace brevastol
