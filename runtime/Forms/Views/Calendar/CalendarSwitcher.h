#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

namespace brevastol {

// The calendar's view switcher: a capsule with one segment per offered view, the chosen
// one raised, the one under the pointer faintly lit. A press chooses a segment (also the
// chosen one again) and tells `choose`.
class CalendarSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr double inset = 3;
    static constexpr double padding = 13;

    explicit CalendarSwitcher(QWidget *parent = nullptr);

    const QStringList &titles() const { return m_titles; }
    void setTitles(const QStringList &titles);
    qsizetype selected() const { return m_selected; }
    void setSelected(qsizetype index);
    qsizetype hovering() const { return m_hovering; }
    std::function<void(qsizetype)> choose;

    // A segment's rectangle; empty past the last title.
    QRectF segmentRect(qsizetype index) const;
    double segmentWidth(const QString &title) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    qsizetype segmentAt(const QPointF &point) const;

    QStringList m_titles;
    qsizetype m_selected = 0;
    qsizetype m_hovering = -1;
};

} // namespace brevastol
