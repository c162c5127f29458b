#pragma once

#include <QPointer>
#include <QWidget>

namespace brevastol {

class ElidedText;

// The bubble that explains an object's problem: a small floating panel above the
// object with its arrow on the object's top edge. It never takes the keyboard focus
// from the object; a click anywhere, or Escape, dismisses it.
class ProblemBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 9;
    static constexpr int maximumWidth = 260;
    static constexpr int arrowHeight = 8;

    // A window of its own, kept above the window of `anchor`.
    explicit ProblemBubble(QWidget *anchor);
    ~ProblemBubble() override;

    QString text() const;
    void setText(const QString &text);
    // Shows the bubble over the anchor's top edge, or moves it there.
    void open();

signals:
    // The user dismissed the bubble.
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
    ElidedText *m_label = nullptr;
    bool m_isWatching = false;
};

} // namespace brevastol
