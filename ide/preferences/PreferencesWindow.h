#pragma once

#include <QWidget>

class QTabWidget;

namespace brevastol {

class ApplicationController;
class AssistantSettingsTab;
class GeneralSettingsTab;

// The development environment's settings: the choices of the developer on this computer
// that belong to no project, in two tabs, General and Assistant. Every control writes at
// once; there is no OK, Cancel or Apply, so closing loses nothing.
class PreferencesWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize contentSize{620, 460};

    explicit PreferencesWindow(ApplicationController &controller, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    GeneralSettingsTab *generalTab() const { return m_general; }
    AssistantSettingsTab *assistantTab() const { return m_assistant; }

private:
    QTabWidget *m_tabs = nullptr;
    GeneralSettingsTab *m_general = nullptr;
    AssistantSettingsTab *m_assistant = nullptr;
};

} // namespace brevastol
