#pragma once

#include "projecteditors/StylePropertiesEditing.h"

#include <QHash>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace brevastol {

class FormsDocument;
class ReportsDocument;
class SoftSegments;
class StylesDocument;

// The property list of the style selected in the styles tab: name and purpose, the look
// attributes in "Type" and "Color" (each Inherit or Set), and who wears it. A thin view
// over StylePropertiesEditing; it follows the style sheet, the forms and the reports.
class StyleProperties : public QWidget {
    Q_OBJECT
public:
    using Attribute = StylePropertiesEditing::Attribute;

    StyleProperties(StylesDocument &styles, FormsDocument &forms, ReportsDocument &reports, QWidget *parent = nullptr);

    void setStyleID(const std::optional<QUuid> &id);
    StylePropertiesEditing &editing() { return m_editing; }
    void refresh();

    SoftSegments *switchOf(Attribute attribute) const { return m_switches.value(int(attribute)); }
    QToolButton *tileOf(FormObjectKind kind) const { return m_tiles.value(int(kind)); }
    QLineEdit *nameField() const { return m_name; }
    QDoubleSpinBox *sizeField() const { return m_size; }
    QLabel *usageLabel() const { return m_usage; }
    QLabel *defaultSentenceLabel() const { return m_sentence; }
    QWidget *warning() const { return m_warning; }
    bool showsPlaceholder() const;

private:
    QWidget *propertyRow(const QString &label, Attribute attribute, QWidget *control);
    QPushButton *colorWell(Attribute attribute);
    void pickColor(Attribute attribute);
    void paintTile(QToolButton *tile, FormObjectKind kind, bool isOn) const;

    StylePropertiesEditing m_editing;
    FormsDocument &m_forms;
    ReportsDocument &m_reports;
    QStackedLayout *m_pages = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_note = nullptr;
    QComboBox *m_font = nullptr;
    QDoubleSpinBox *m_size = nullptr;
    QComboBox *m_weight = nullptr;
    QCheckBox *m_italic = nullptr;
    QPushButton *m_text = nullptr;
    QPushButton *m_fill = nullptr;
    QDoubleSpinBox *m_corner = nullptr;
    QWidget *m_cornerRow = nullptr;
    QWidget *m_warning = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_usage = nullptr;
    QLabel *m_sentence = nullptr;
    QHash<int, SoftSegments *> m_switches;
    QHash<int, QWidget *> m_controls;
    QHash<int, QToolButton *> m_tiles;
};

} // namespace brevastol
