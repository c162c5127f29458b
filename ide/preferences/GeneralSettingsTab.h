#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace brevastol {

class ApplicationController;

// The General tab: the script editor's font size and invisibles, whether the navigator asks
// before deleting, and the update check's switch and button. Each control stores its value
// the moment it changes.
class GeneralSettingsTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString editorFontSizeKey = QStringLiteral("editor.fontSize");
    static inline const QString showsInvisiblesKey = QStringLiteral("editor.showsInvisibles");
    static inline const QString confirmsDeletesKey = QStringLiteral("navigator.confirmsDeletes");
    static constexpr double defaultEditorFontSize = 13.0;
    static constexpr int smallestEditorFontSize = 10;
    static constexpr int largestEditorFontSize = 20;

    explicit GeneralSettingsTab(ApplicationController &controller, QWidget *parent = nullptr);

    // The stored settings, or their defaults.
    static double editorFontSize();
    static bool showsInvisibles();
    static bool confirmsDeletes();
    // "13 pt": the size cut to a whole number.
    static QString fontSizeText(double size);

    QSlider *fontSizeSlider() const { return m_fontSize; }
    QLabel *fontSizeLabel() const { return m_fontSizeText; }
    QCheckBox *showsInvisiblesToggle() const { return m_showsInvisibles; }
    QCheckBox *confirmsDeletesToggle() const { return m_confirmsDeletes; }
    QCheckBox *updateToggle() const { return m_checksForUpdates; }
    QPushButton *checkNowButton() const { return m_checkNow; }

private:
    void refreshCheckButton();

    ApplicationController &m_controller;
    QSlider *m_fontSize = nullptr;
    QLabel *m_fontSizeText = nullptr;
    QCheckBox *m_showsInvisibles = nullptr;
    QCheckBox *m_confirmsDeletes = nullptr;
    QCheckBox *m_checksForUpdates = nullptr;
    QPushButton *m_checkNow = nullptr;
};

} // namespace brevastol
