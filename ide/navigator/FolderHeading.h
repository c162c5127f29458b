#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace brevastol {

// The heading of a group of the navigator: its symbol, title and count, and a "+" button
// when something can be added to it (the caller gives the button its menu or action).
class FolderHeading : public QWidget {
    Q_OBJECT
public:
    FolderHeading(const QString &title, const QString &symbol, qint64 count, QWidget *parent = nullptr);

    // A "+" button with the object name and help given; none until asked for.
    QToolButton *addButton(const QString &objectName, const QString &help);
    QToolButton *button() const { return m_button; }
    QString countText() const;

protected:
    // A heading stands for nothing: a click on it leaves the chosen row chosen.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_count = nullptr;
    QToolButton *m_button = nullptr;
};

} // namespace brevastol
