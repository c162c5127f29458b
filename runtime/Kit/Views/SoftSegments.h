#pragma once

#include "Kit/SoftControl.h"

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

namespace brevastol {

struct LookColors;

// A bar of segments sharing its width, one per value, with a raised pill under the
// chosen one that glides to a newly chosen segment. The value is the caller's: setting
// it announces nothing, and only a click on a segment announces `valueChosen`.
class SoftSegments : public QWidget {
    Q_OBJECT
public:
    explicit SoftSegments(QWidget *parent = nullptr);
    SoftSegments(QStringList labels, QStringList values, QString value, QWidget *parent = nullptr);

    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList &labels);
    QStringList values() const { return m_values; }
    void setValues(const QStringList &values);
    QString value() const { return m_value; }
    void setValue(const QString &value);

    QList<SoftControl::Segment> segments() const;
    // The whole rectangle of the segment at a position; a click anywhere in it chooses it.
    QRectF segmentRect(qsizetype index) const;
    // Where the pill lies at this moment (between two segments while it glides); empty
    // when no segment is chosen.
    QRectF pillRect() const;
    // The segment under a point, or -1.
    qsizetype segmentAt(const QPointF &point) const;

    QSize sizeHint() const override;

signals:
    void valueChosen(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qsizetype chosenIndex() const;
    void moveToValue(const QString &value);
    LookColors colors() const;

    QStringList m_labels;
    QStringList m_values;
    QString m_value;
    // Position of the pill in segments (fractional while it glides); negative: no pill.
    double m_pill = -1;
    QVariantAnimation m_pillAnimation;
    qsizetype m_pressed = -1;
};

} // namespace brevastol
