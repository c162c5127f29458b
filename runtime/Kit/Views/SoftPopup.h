#pragma once

#include "Kit/SoftControl.h"
#include "Kit/Views/SoftBackground.h"

#include <QList>
#include <QString>
#include <memory>

class QMenu;

namespace brevastol {

// A quiet pull-down menu of (label, value) choices on a soft ground, showing the label
// of the current value, with an optional item that clears the value and a placeholder
// while nothing is chosen. A click anywhere on it opens the menu; the menu marks no
// item, since the face shows the choice. The value is the caller's: setting it
// announces nothing, and only a pick from the menu announces `valueChosen`.
class SoftPopup : public SoftBackground {
    Q_OBJECT
public:
    explicit SoftPopup(QWidget *parent = nullptr);
    SoftPopup(QList<SoftControl::Choice> choices, QString value, QString placeholder = QString(),
              bool showsEmpty = true, QWidget *parent = nullptr);
    ~SoftPopup() override;

    QList<SoftControl::Choice> choices() const { return m_choices; }
    void setChoices(const QList<SoftControl::Choice> &choices);
    QString value() const { return m_value; }
    void setValue(const QString &value);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    bool showsEmpty() const { return m_showsEmpty; }
    void setShowsEmpty(bool showsEmpty);

    QString shownText() const;
    QColor shownTextColor() const;
    // The menu as a click opens it; triggering an item writes its value.
    std::unique_ptr<QMenu> makeMenu();
    // Where the face's text and chevron lie.
    QRectF textRect() const;
    QRectF chevronRect() const;

    QSize sizeHint() const override;

signals:
    void valueChosen(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const QString &value);
    void openMenu();

    QList<SoftControl::Choice> m_choices;
    QString m_value;
    QString m_placeholder;
    bool m_showsEmpty = true;
};

} // namespace brevastol
