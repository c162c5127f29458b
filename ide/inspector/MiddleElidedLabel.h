#pragma once

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace brevastol {

// A name shortened in the middle when the column is narrow, so that both its start and
// its ending (an extension, a number) stay readable; it is shortened again whenever the
// column's width changes. Its tooltip is the whole name, unless the caller gives another.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString &text) { setFullText(text, text); }
    void setFullText(const QString &text, const QString &tip)
    {
        m_full = text;
        setToolTip(tip);
        elide();
    }
    const QString &fullText() const { return m_full; }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(width(), 1));
        if (text() != shown)
            setText(shown);
    }

    QString m_full;
};

} // namespace brevastol
