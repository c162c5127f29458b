#pragma once

#include "Reports/ReportDesigner.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace brevastol {

class ReportCanvas;
class ReportInspector;

// The report designer: a toolbar (title, paper, page layout, the Add menu and zoom), the
// canvas beside the inspector, and, for an owner that asks for one, a footer with
// Cancel and Save. It edits the designer's report in place; whether the edits last is
// the owner's decision.
class ReportEditorView : public QWidget {
    Q_OBJECT
public:
    ReportEditorView(ReportDesigner *designer, QStringList assetNames, bool hasFooter, QWidget *parent = nullptr);

    ReportDesigner *designer() const { return m_designer; }
    ReportCanvas *canvas() const { return m_canvas; }
    ReportInspector *inspector() const { return m_inspector; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *layoutButton() const { return m_layout; }

signals:
    // Cancel (false) or Save (true); never emitted without a footer.
    void finished(bool saved);

private:
    QWidget *makeToolbar();
    QWidget *makeFooter();
    void refreshToolbar();

    QPointer<ReportDesigner> m_designer;
    ReportCanvas *m_canvas = nullptr;
    ReportInspector *m_inspector = nullptr;
    QLineEdit *m_title = nullptr;
    QLabel *m_paper = nullptr;
    QToolButton *m_layout = nullptr;
    QToolButton *m_add = nullptr;
    QLabel *m_zoom = nullptr;
    QLabel *m_hint = nullptr;
};

} // namespace brevastol
