#pragma once

#include "FormModel/Look/Anchors.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;

namespace brevastol {

// Registers the bodies of the groups every selected object has: Content, Layout,
// Appearance and Behavior (with a button's keyboard section), and the Pages group of a
// tab object. Called once where the program starts (and by the tests).
void registerObjectGroupBodies();

// The four anchors of an object: a small picture of a window with the object and a bar
// per edge, a checkbox per edge and a sentence saying how the object follows the window.
// It edits no workspace: a switched box hands the new anchors to `update`, and the
// stored anchors come back through `setAnchors`.
class AnchorEditor : public QWidget {
public:
    explicit AnchorEditor(std::function<void(const Anchors &)> update, QWidget *parent = nullptr);
    void setAnchors(const Anchors &anchors);
    const Anchors &anchors() const { return m_anchors; }
    QCheckBox *box(int edge) const { return m_boxes[edge]; }
    QLabel *summary() const { return m_summary; }

protected:
    // The sentence is drawn in the palette's secondary colour, again when the palette changes.
    void changeEvent(QEvent *event) override;

private:
    std::function<void(const Anchors &)> m_update;
    Anchors m_anchors;
    QWidget *m_diagram = nullptr;
    QCheckBox *m_boxes[4] = {};
    QLabel *m_summary = nullptr;
};

} // namespace brevastol
