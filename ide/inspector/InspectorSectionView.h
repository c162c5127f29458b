#pragma once

#include "inspector/InspectorGroup.h"

#include <QAbstractButton>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace brevastol {

// One group of an inspector: the header (dot, upper-case title, and the essence while
// collapsed; the accessory and a chevron), then the group's body while it is expanded.
// Whether it is expanded is the developer's choice per group id (InspectorSettings),
// shared by every form, object and window that shows a group with that id; a click on
// the title or the chevron changes it at once.
//
// `setGroup` takes the group as rebuilt after a change of the project: the header shows
// the new texts, and the body and accessory are kept and refreshed while their structure
// stays the same (InspectorGroup::View), so nothing is rebuilt under the developer's hands.
class InspectorSectionView : public QWidget {
    Q_OBJECT
public:
    InspectorSectionView(InspectorGroup group, bool isTinted, QWidget *parent = nullptr);

    const InspectorGroup &group() const { return m_group; }
    void setGroup(InspectorGroup group);
    bool isTinted() const { return m_isTinted; }
    void setTinted(bool tinted);
    bool isExpanded() const;
    // Stores the negation of the current state.
    void toggle();

    QAbstractButton *titleButton() const { return m_titleButton; }
    QToolButton *chevronButton() const { return m_chevron; }
    QLabel *essenceLabel() const { return m_essence; }
    // Null while the group has none, or has not been expanded yet.
    QWidget *accessory() const { return m_accessory; }
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showHeader();
    void showExpansion();
    // Makes, keeps or refreshes one of the group's views in its slot.
    void follow(QWidget *&made, QString &madeStructure, const InspectorGroup::View &view, bool shown,
                const std::function<void(QWidget *)> &place);

    InspectorGroup m_group;
    bool m_isTinted = false;
    QVBoxLayout *m_layout = nullptr;
    QAbstractButton *m_titleButton = nullptr;
    QWidget *m_dot = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_essence = nullptr;
    QWidget *m_accessorySlot = nullptr;
    QToolButton *m_chevron = nullptr;
    QWidget *m_accessory = nullptr;
    QString m_accessoryStructure;
    QWidget *m_content = nullptr;
    QString m_contentStructure;
};

} // namespace brevastol
