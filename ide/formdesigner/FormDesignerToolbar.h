#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace brevastol {

class FormDesignerController;

// The row above the form designer's canvas: adding objects, arranging the selection,
// the edited tab page and the form's page problems, the form's event scripts, the window
// type, and the size read-out with the way back from a preview. Items come and go with
// the selection and the form; menus are filled when they open.
class FormDesignerToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 34;

    explicit FormDesignerToolbar(FormDesignerController &controller, QWidget *parent = nullptr);

    QToolButton *addObjectButton() const { return m_add; }
    QToolButton *arrangeButton() const { return m_arrange; }
    QToolButton *pageButton() const { return m_page; }
    QToolButton *problemsButton() const { return m_problems; }
    QToolButton *formScriptButton() const { return m_formScript; }
    QLabel *windowTypeLabel() const { return m_windowType; }
    QLabel *sizeLabel() const { return m_size; }
    QPushButton *backToDesignSizeButton() const { return m_back; }

    // The window type in words ("Document window" …).
    static QString windowTypeText(int windowType);

    void refresh();

private:
    QToolButton *menuButton(const QString &symbol, const QString &toolTip);
    void fillAddMenu(QMenu *menu);
    void fillArrangeMenu(QMenu *menu);
    void fillPageMenu(QMenu *menu);
    void fillProblemsMenu(QMenu *menu);
    void fillFormScriptMenu(QMenu *menu);

    FormDesignerController &m_controller;
    QToolButton *m_add = nullptr;
    QFrame *m_arrangeDivider = nullptr;
    QToolButton *m_arrange = nullptr;
    QFrame *m_pageDivider = nullptr;
    QToolButton *m_page = nullptr;
    QToolButton *m_problems = nullptr;
    QToolButton *m_formScript = nullptr;
    QLabel *m_windowType = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_previewIcon = nullptr;
    QPushButton *m_back = nullptr;
};

} // namespace brevastol
