#pragma once

#include <QWidget>

class QLabel;

namespace brevastol {

// A titled block of settings: the title in small upper-case letters above its content,
// with room below. The field editor's detail pane is a column of them.
class SettingsBlock : public QWidget {
    Q_OBJECT
public:
    SettingsBlock(const QString &title, QWidget *content, QWidget *parent = nullptr);

    // The title as shown: upper-cased as it is, not looked up.
    QString shownTitle() const;
    QWidget *content() const { return m_content; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyLook();

    QLabel *m_title = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace brevastol
