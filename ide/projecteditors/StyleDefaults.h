#pragma once

#include "projecteditors/StyleDefaultsEditing.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace brevastol {

class FormsDocument;
class StylesDocument;
class UndoHistory;

// The defaults half of the styles tab: one row per styleable kind with its object count,
// its default style and whether the default reaches every object, and the caption style
// of every form. A thin view over StyleDefaultsEditing.
class StyleDefaults : public QWidget {
    Q_OBJECT
public:
    StyleDefaults(StylesDocument &styles, FormsDocument &forms, UndoHistory &undo, QWidget *parent = nullptr);

    StyleDefaultsEditing &editing() { return m_editing; }
    void refresh();

    QComboBox *pickerOf(FormObjectKind kind) const { return m_pickers.value(int(kind)); }
    QComboBox *captionPicker() const { return m_caption; }
    QLabel *countOf(FormObjectKind kind) const { return m_counts.value(int(kind)); }
    QPushButton *handSetButtonOf(FormObjectKind kind) const { return m_handSet.value(int(kind)); }
    QToolButton *followingOf(FormObjectKind kind) const { return m_following.value(int(kind)); }
    int rowCount() const { return int(m_pickers.size()); }

private:
    QComboBox *picker(QWidget *parent);
    void fillPicker(QComboBox *picker, const std::optional<QUuid> &chosen) const;

    StyleDefaultsEditing m_editing;
    StylesDocument &m_styles;
    FormsDocument &m_forms;
    QComboBox *m_caption = nullptr;
    QHash<int, QComboBox *> m_pickers;
    QHash<int, QLabel *> m_counts;
    QHash<int, QPushButton *> m_handSet;
    QHash<int, QToolButton *> m_following;
};

} // namespace brevastol
