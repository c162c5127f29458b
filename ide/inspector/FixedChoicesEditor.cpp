/*
 * Edits a list of texts as rows of line edits, matched by index with m_choices, m_rowFields and
 * m_removeButtons. Typing, adding and removing each build a new list through ValueGroups and hand
 * it to m_update. Rows come and go only when setChoices is called with a list of another length;
 * adding and removing leave m_choices as it is until then. Typing is the exception: it also writes
 * m_choices at once.
 */
#include "inspector/FixedChoicesEditor.h"

#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "inspector/InspectorLook.h"
#include "inspector/ValueGroups.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

QToolButton *symbolButton(QWidget *parent, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 1px; }"));
    return button;
}

QLabel *wrappingNote(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The update function must not be empty, because it is called without a test.
FixedChoicesEditor::FixedChoicesEditor(Update update, QWidget *parent) : QWidget(parent), m_update(std::move(update))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title = new QLabel(T(QStringLiteral("Or a fixed list")), this);
    column->addWidget(m_title);
    m_disabledNote =
        wrappingNote(T(QStringLiteral("The choices come from the table above. Clear it to type a list instead.")), this);
    column->addWidget(m_disabledNote);

    m_rows = new QWidget(this);
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(6);
    column->addWidget(m_rows);

    m_addRow = new QWidget(this);
    auto *addLine = new QHBoxLayout(m_addRow);
    addLine->setContentsMargins(0, 0, 0, 0);
    addLine->setSpacing(6);
    m_addField = new QLineEdit(m_addRow);
    m_addField->setPlaceholderText(T(QStringLiteral("Add a choice")));
    m_addButton = symbolButton(m_addRow, T(QStringLiteral("Add a choice")));
    addLine->addWidget(m_addField, 1);
    addLine->addWidget(m_addButton);
    column->addWidget(m_addRow);
    connect(m_addField, &QLineEdit::textChanged, this, &FixedChoicesEditor::followAddField);
    connect(m_addField, &QLineEdit::returnPressed, this, &FixedChoicesEditor::add);
    connect(m_addButton, &QToolButton::clicked, this, &FixedChoicesEditor::add);

    // The same sentence in every language on purpose: it is about the stored text itself.
    m_note = wrappingNote(QStringLiteral("The value stored is the text itself, so a choice that is renamed here does "
                                         "not change what is already in the records. A translation does not change it "
                                         "either: scripts always compare this text, never the translated label."),
                          this);
    column->addWidget(m_note);
    // The title, both notes and the add button must exist by now, since showLook uses them
    // unchecked. The add field has sent no textChanged yet, so followAddField is called by hand to
    // disable the button.
    showLook();
    followAddField();
    setChoices(QStringList(), false);
}

void FixedChoicesEditor::setChoices(const QStringList &choices, bool isDisabled)
{
    m_choices = choices;
    m_isDisabled = isDisabled;
    m_disabledNote->setVisible(isDisabled);
    m_rows->setVisible(!isDisabled);
    m_addRow->setVisible(!isDisabled);
    m_note->setVisible(!isDisabled);
    // Going from three choices to four makes all rows anew. With an equal count only the texts are
    // brought up to date, and the line edits keep their focus and cursor.
    if (m_rowFields.size() != choices.size()) {
        rebuildRows();
        return;
    }
    for (qsizetype index = 0; index < choices.size(); ++index) {
        QLineEdit *field = m_rowFields.at(index);
        // The row with the focus is skipped even if its text differs from the stored choice;
        // m_choices has already taken the stored one.
        if (field->hasFocus() || field->text() == choices.at(index))
            continue;
        const QSignalBlocker blocker(field);
        field->setText(choices.at(index));
    }
}

void FixedChoicesEditor::rebuildRows()
{
    // The focused row must be found before the rows are deleted. The add field, a button or no
    // focus at all gives -1, and then no row gets the focus back.
    QWidget *focused = focusWidget();
    const qsizetype focusedRow = m_rowFields.indexOf(qobject_cast<QLineEdit *>(focused));
    // Only the direct child widgets are deleted, and each takes its line edit and button with it.
    // The layout is no widget and stays for the new rows. Both lists still point to the deleted
    // controls until they are cleared.
    qDeleteAll(m_rows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_rowFields.clear();
    m_removeButtons.clear();
    for (qsizetype index = 0; index < m_choices.size(); ++index) {
        auto *row = new QWidget(m_rows);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto *field = new QLineEdit(m_choices.at(index), row);
        auto *remove = symbolButton(row, T(QStringLiteral("Remove")));
        line->addWidget(field, 1);
        line->addWidget(remove);
        m_rowLayout->addWidget(row);
        m_rowFields.append(field);
        m_removeButtons.append(remove);
        // Rows are known by their place, so two equal choices stay two rows.
        connect(field, &QLineEdit::textEdited, this, [this, index](const QString &text) {
            // m_choices is written before the call, so the next keystroke builds on this one even
            // if no setChoices comes in between. The captured index stays right because a change
            // in the number of rows rebuilds them all.
            m_choices = ValueGroups::replacingChoice(m_choices, index, text);
            m_update(m_choices);
        });
        connect(remove, &QToolButton::clicked, this, [this, index] {
            // The row itself stays until setChoices brings the shorter list, whose other length
            // leads to rebuildRows.
            m_update(ValueGroups::removingChoice(m_choices, index));
        });
    }
    // The new remove buttons have no icon until showLook gives them one.
    showLook();
    // If the last of three rows had the focus and two are left, index 2 is out of range and no row
    // is focused.
    if (focusedRow >= 0 && focusedRow < m_rowFields.size())
        m_rowFields.at(focusedRow)->setFocus();
}

void FixedChoicesEditor::add()
{
    // Return reaches this method even while the add button is disabled, so an empty result has to
    // be handled here. The new list is built before the field is cleared, because it reads the
    // field's text.
    const std::optional<QStringList> added = ValueGroups::addingChoice(m_choices, m_addField->text());
    if (!added)
        return;
    // Clearing sends textChanged, and followAddField then disables the button again.
    m_addField->clear();
    m_update(*added);
}

void FixedChoicesEditor::followAddField()
{
    m_addButton->setEnabled(!ValueGroups::trimmedOfSpaces(m_addField->text()).isEmpty());
}

void FixedChoicesEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The icons are made in a palette colour and sized from the font, so neither follows a change
    // unless showLook makes them again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        showLook();
}

void FixedChoicesEditor::showLook()
{
    m_title->setFont(InspectorLook::font(*this, 11, QFont::DemiBold));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, InspectorLook::secondary(*this));
    m_title->setPalette(titlePalette);
    for (QLabel *note : {m_disabledNote, m_note}) {
        note->setFont(InspectorLook::font(*this, 10));
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, InspectorLook::tertiary(*this));
        note->setPalette(palette);
    }
    // The icons are as high as a line of 13-point text, so they grow with the font.
    const int side = QFontMetrics(InspectorLook::font(*this, 13)).height();
    m_addButton->setIconSize(QSize(side, side));
    m_addButton->setIcon(SymbolImage::icon(QStringLiteral("plus.circle"), InspectorLook::secondary(*this)));
    for (QToolButton *remove : m_removeButtons) {
        remove->setIconSize(QSize(side, side));
        remove->setIcon(SymbolImage::icon(QStringLiteral("minus.circle"), InspectorLook::secondary(*this)));
    }
}

} // namespace brevastol

#include "moc_FixedChoicesEditor.cpp"
