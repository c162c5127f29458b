/*
 * Shows the item chosen in the open menu and sends each edit to MenuItemInspectorLogic. Build
 * makes the widgets once and connects them; refresh then looks up the chosen item, keeps a copy in
 * m_item, and shows one of three pages: the empty note, the separator note or the item form. The
 * handlers act on m_item, so it has to match what the widgets show. Edits travel through the logic
 * into the menu bar document and come back as a refresh, so the handlers hardly touch the widgets
 * themselves.
 */
#include "menueditor/MenuItemInspector.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "menueditor/MenuBarEditing.h"
#include "menueditor/ShortcutRecorder.h"
#include "workspace/FormsDocument.h"
#include "workspace/MenuBarDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using Style = LookFont::TextStyle;

// Returns the widget, to be placed by the caller, and hands out its layout through the last
// argument, to be filled. Margins start at zero so that nested columns line up.
QWidget *column(int spacing, QWidget *parent, QVBoxLayout **layout = nullptr)
{
    auto *widget = new QWidget(parent);
    auto *stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    if (layout)
        *layout = stack;
    return widget;
}

// Gives back the label it was passed, so a call can stand directly inside addWidget.
QLabel *wrapped(QLabel *label)
{
    label->setWordWrap(true);
    // A new policy replaces the one word wrapping set: without its height-for-width the
    // label is given the height of a guessed width, and a long note is cut at both ends.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

// A divider with room above and below.
QWidget *spacedDivider(int space, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, space, 0, space);
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, holder));
    return holder;
}

// The ratio must also be set on the pixmap, or Qt takes its pixels for logical units: 24 pixels at
// a ratio of 2 are drawn 12 wide.
QPixmap symbolPixmap(const QString &name, int side, const QColor &color, const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(SymbolImage::image(name, QSize(side, side), color, ratio));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

MenuItemInspector::MenuItemInspector(MenuItemInspectorLogic logic, MenuBarEditing &editing, QWidget *parent)
    : QWidget(parent), m_logic(std::move(logic)), m_editing(editing)
{
    build();
    // Covers changes of the open menu and of the choice only. Changes to the documents reach
    // refresh through the connections MenuEditorView makes.
    connect(&m_editing, &MenuBarEditing::stateChanged, this, &MenuItemInspector::refresh);
    refresh();
}

void MenuItemInspector::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    QVBoxLayout *content = nullptr;
    QWidget *page = column(16, scroll, &content);
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    // Replaces the zero margins that column set, for this outermost page alone.
    content->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(page);

    // Nothing chosen.
    QVBoxLayout *stack = nullptr;
    m_emptyNote = column(8, page, &stack);
    stack->addWidget(ReportViewKit::heading(QStringLiteral("Menu"), m_emptyNote));
    stack->addWidget(wrapped(ReportViewKit::label(QStringLiteral("Click a menu to open it, then an item to change what it does."),
                                                  Style::callout, Tone::secondary, FontWeight::regular, m_emptyNote)));
    stack->addWidget(spacedDivider(4, m_emptyNote));
    stack->addWidget(wrapped(ReportViewKit::label(
        QStringLiteral("Cut, Copy, Paste and the window commands are supplied by Brevastol and marked with a lock. They "
                       "only work because they are real menu items — no script can stand in for them, because nothing "
                       "else knows which control has the cursor."),
        Style::caption, Tone::tertiary, FontWeight::regular, m_emptyNote)));
    content->addWidget(m_emptyNote);

    // A separator.
    m_separatorNote = column(8, page, &stack);
    stack->addWidget(ReportViewKit::heading(QStringLiteral("Separator"), m_separatorNote));
    stack->addWidget(wrapped(ReportViewKit::label(QStringLiteral("A line between groups of items. It has nothing to set."),
                                                  Style::callout, Tone::secondary, FontWeight::regular, m_separatorNote)));
    content->addWidget(m_separatorNote);

    // An item.
    QVBoxLayout *editor = nullptr;
    m_itemEditor = column(14, page, &editor);
    QVBoxLayout *header = nullptr;
    QWidget *headerBox = column(3, m_itemEditor, &header);
    header->addWidget(ReportViewKit::heading(QStringLiteral("Menu item"), headerBox));
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    m_itemTitle = ReportViewKit::label({}, Style::title3, Tone::primary, FontWeight::semibold, headerBox);
    // The title is whatever the user typed; as plain text, a title such as <b>Save</b> shows its
    // brackets and is not taken for markup.
    m_itemTitle->setTextFormat(Qt::PlainText);
    titleRow->addWidget(m_itemTitle);
    m_lock = new QLabel(headerBox);
    m_lock->setPixmap(symbolPixmap(QStringLiteral("lock"), 12, ReportViewKit::color(this, Tone::secondary), this));
    titleRow->addWidget(m_lock);
    titleRow->addStretch(1);
    header->addLayout(titleRow);
    m_menuTitle = ReportViewKit::label({}, Style::caption, Tone::secondary, FontWeight::regular, headerBox);
    header->addWidget(m_menuTitle);
    editor->addWidget(headerBox);

    auto *formBox = new QWidget(m_itemEditor);
    formBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_grid = new QGridLayout(formBox);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    // Appends a row below those already there and remembers the label under its field, so that
    // refresh can hide both together. Qt counts one row even in an empty grid, so the first field
    // lands in row 1.
    const auto addRow = [&](const QString &label, QWidget *field) {
        const int row = m_grid->rowCount();
        auto *name = new QLabel(label, formBox);
        m_grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(field, row, 1);
        m_rowLabels.insert(field, name);
    };
    m_title = new QLineEdit(formBox);
    addRow(QStringLiteral("Title"), m_title);
    m_does = new QComboBox(formBox);
    m_does->addItems({QStringLiteral("Open a form"), QStringLiteral("Run a script")});
    addRow(QStringLiteral("Does"), m_does);
    // Shares the label text of the picker above because the two stand in for each other: refresh
    // shows the picker for the user's own items and this text for supplied ones.
    m_doesText = wrapped(ReportViewKit::label({}, Style::body, Tone::secondary, FontWeight::regular, formBox));
    addRow(QStringLiteral("Does"), m_doesText);
    m_form = new QComboBox(formBox);
    addRow(QStringLiteral("Form"), m_form);
    m_convert = new QPushButton(QStringLiteral("Convert to a Script"), formBox);
    // Added without addRow, so it has no entry in m_rowLabels and showRow finds no label to hide.
    m_grid->addWidget(m_convert, m_grid->rowCount(), 1, Qt::AlignLeft);
    m_script = new QPushButton(formBox);
    m_script->setFlat(true);
    m_script->setCursor(Qt::PointingHandCursor);
    m_script->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: %1; }")
                                .arg(LookColors::from(palette()).accent.name()));
    addRow(QStringLiteral("Script"), m_script);
    editor->addWidget(formBox);
    editor->addWidget(ReportViewKit::divider(Qt::Horizontal, m_itemEditor));

    QVBoxLayout *shortcutStack = nullptr;
    QWidget *shortcutBox = column(6, m_itemEditor, &shortcutStack);
    shortcutStack->addWidget(ReportViewKit::subheading(QStringLiteral("Shortcut"), shortcutBox));
    m_recorder = new ShortcutRecorder(shortcutBox);
    shortcutStack->addWidget(m_recorder);
    m_clashRow = new QWidget(shortcutBox);
    auto *clashLine = new QHBoxLayout(m_clashRow);
    clashLine->setContentsMargins(0, 0, 0, 0);
    clashLine->setSpacing(4);
    const QColor orange = LookColors::from(palette()).hue(LookColors::Hue::orange);
    auto *warning = new QLabel(m_clashRow);
    warning->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 11, orange, this));
    clashLine->addWidget(warning);
    m_clash = ReportViewKit::label({}, Style::caption, Tone::primary, FontWeight::regular, m_clashRow);
    ReportViewKit::setTextColor(m_clash, orange);
    clashLine->addWidget(m_clash, 1);
    shortcutStack->addWidget(m_clashRow);
    editor->addWidget(shortcutBox);

    QVBoxLayout *own = nullptr;
    m_ownPart = column(8, m_itemEditor, &own);
    own->addWidget(ReportViewKit::divider(Qt::Horizontal, m_ownPart));
    m_enabled = new QCheckBox(QStringLiteral("Enabled at start"), m_ownPart);
    own->addWidget(m_enabled);
    m_checked = new QCheckBox(QStringLiteral("Checkmark at start"), m_ownPart);
    own->addWidget(m_checked);
    m_hint = wrapped(ReportViewKit::label({}, Style::caption, Tone::tertiary, FontWeight::regular, m_ownPart));
    own->addWidget(m_hint);
    editor->addWidget(m_ownPart);

    QVBoxLayout *supplied = nullptr;
    m_suppliedPart = column(8, m_itemEditor, &supplied);
    supplied->addWidget(ReportViewKit::divider(Qt::Horizontal, m_suppliedPart));
    supplied->addWidget(wrapped(ReportViewKit::label(
        QStringLiteral("Brevastol supplies this item and keeps it working. Its name can be changed and it can be moved; "
                       "it cannot be removed, and its shortcut is the one every computer user already knows."),
        Style::caption, Tone::tertiary, FontWeight::regular, m_suppliedPart)));
    editor->addWidget(m_suppliedPart);
    content->addWidget(m_itemEditor);
    // The pane's spare height stays below the content, never between its rows. A stretch,
    // not a top alignment: an aligned layout gets the height of its size hint, which a
    // wrapped note guesses for another width, and the note is cut.
    content->addStretch(1);

    // Every keystroke is written, each labelled with the title before it.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_item)
            m_logic.setTitle(*m_item, text);
    });
    // Only a choice by the user sends activated; the index set by refresh does not. The indexes
    // follow the order of addItems: 0 opens a form, 1 runs a script.
    connect(m_does, &QComboBox::activated, this, [this](int index) {
        if (!m_item)
            return;
        if (index == 1)
            m_logic.makeScript(*m_item, std::nullopt);
        else
            m_logic.chooseOpenForm(*m_item);
        // Needed even though a change refreshes by itself: with no forms in the project
        // chooseOpenForm changes nothing, and the picker would go on showing the choice that was
        // not made.
        refresh();
    });
    connect(m_form, &QComboBox::activated, this, [this](int index) {
        if (m_item && index >= 0)
            m_logic.setKind(*m_item, MenuItemKind::openForm(m_form->itemText(index)));
    });
    // Passes the form the item opens now, so that a newly written script starts by opening the
    // same form.
    connect(m_convert, &QPushButton::clicked, this, [this] {
        if (m_item)
            m_logic.makeScript(*m_item, m_item->kind.formName());
    });
    connect(m_script, &QPushButton::clicked, this, [this] {
        if (m_item)
            m_logic.openScript(*m_item);
    });
    // Uses clicked and not toggled, since setChecked in refresh sends toggled too and would write
    // the value back as an edit.
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) {
        if (m_item)
            m_logic.change(*m_item, MenuItemInspectorLogic::Field::isEnabled, on);
    });
    connect(m_checked, &QCheckBox::clicked, this, [this](bool on) {
        if (m_item)
            m_logic.change(*m_item, MenuItemInspectorLogic::Field::isChecked, on);
    });
    // A plain callback, not a signal. The test for supplied items stands beside the lock set in
    // refresh, so a shortcut reported for such an item is dropped here as well.
    m_recorder->onChange = [this](const std::optional<MenuShortcut> &shortcut) {
        if (m_item && !MenuBarEditing::isSupplied(*m_item))
            m_logic.setShortcut(*m_item, shortcut);
    };
}

void MenuItemInspector::refresh()
{
    // Without an open menu there is no id to look in, and selectedItem then returns nothing
    // whatever is selected.
    const std::optional<QString> menuID =
        m_editing.openMenu() ? std::optional(m_editing.openMenu()->id) : std::nullopt;
    const std::optional<MenuItem> item = m_logic.selectedItem(menuID, m_editing.selectedItemID());
    // A recording belongs to the item it started on.
    if (!item || !m_item || item->id != m_item->id)
        m_recorder->stopRecording();
    // Must follow the comparison above, which needs the item shown before. A change to the same
    // item keeps its id, so a recording goes on through it.
    m_item = item;
    m_showing = !item ? Showing::emptyNote : item->kind.isSeparator() ? Showing::separatorNote : Showing::item;
    m_emptyNote->setVisible(m_showing == Showing::emptyNote);
    m_separatorNote->setVisible(m_showing == Showing::separatorNote);
    m_itemEditor->setVisible(m_showing == Showing::item);
    // The fields keep their old contents while hidden; they are filled again before the form is
    // next shown.
    if (m_showing != Showing::item)
        return;

    const bool supplied = MenuBarEditing::isSupplied(*item);
    m_itemTitle->setText(item->title);
    m_lock->setVisible(supplied);
    // Dereferenced without a test because the item was found in this very menu a moment ago, so
    // the menu exists.
    m_menuTitle->setText(m_logic.selectedMenu(menuID)->title);
    // Setting the text moves the cursor to its end. After a keystroke the document already holds
    // what the field shows, so the field is left alone and typing in the middle of a title keeps
    // its place.
    if (m_title->text() != item->title) {
        const QSignalBlocker blocker(m_title);
        m_title->setText(item->title);
    }

    const bool isScript = item->kind.scriptFile().has_value();
    const std::optional<QString> formName = item->kind.formName();
    // Looks the label up with value, which gives null for a field without one.
    const auto showRow = [this](QWidget *field, bool shown) {
        field->setVisible(shown);
        if (QWidget *label = m_rowLabels.value(field))
            label->setVisible(shown);
    };
    showRow(m_does, !supplied);
    showRow(m_doesText, supplied);
    // The form picker and the convert button belong to items that open a form, the script button
    // to items that run one; a supplied item gets none of the three.
    showRow(m_form, !supplied && formName);
    showRow(m_convert, !supplied && formName);
    showRow(m_script, !supplied && isScript);
    // The system action is dereferenced, so it is asked for only when the item is a supplied one.
    if (supplied)
        m_doesText->setText(MenuItemInspectorLogic::actionDescription(*item->kind.systemAction()));
    {
        // Changing the index from code sends currentIndexChanged; the blocker keeps that from
        // anyone listening.
        const QSignalBlocker blocker(m_does);
        m_does->setCurrentIndex(isScript ? 1 : 0);
    }
    {
        const QSignalBlocker blocker(m_form);
        const QStringList names = m_logic.formNames();
        QStringList shown;
        for (int index = 0; index < m_form->count(); ++index)
            shown.append(m_form->itemText(index));
        // The list is rebuilt only when the names differ, in content or order, so a keystroke in
        // the title does not empty and refill the picker.
        if (shown != names) {
            m_form->clear();
            m_form->addItems(names);
        }
        // An item that opens the second form gives index 1. A form that is no longer in the list
        // gives -1 from indexOf, which leaves the picker blank and the item unchanged.
        m_form->setCurrentIndex(formName ? int(names.indexOf(*formName)) : -1);
    }
    if (isScript)
        m_script->setText(*item->kind.scriptFile());

    // Set on each refresh, because one recorder serves every item and the last one shown may have
    // been locked.
    m_recorder->setLocked(supplied);
    m_recorder->setShortcut(item->shortcut);
    // A clash is only reported: the shortcut has been stored already and stays.
    const std::optional<QString> clash = m_logic.clash(*item);
    m_clashRow->setVisible(clash.has_value());
    if (clash)
        m_clash->setText(QStringLiteral("Already ") + *clash);

    m_ownPart->setVisible(!supplied);
    m_suppliedPart->setVisible(supplied);
    m_enabled->setChecked(item->isEnabled);
    m_checked->setChecked(item->isChecked);
    // Rebuilt from the current title, because the script name in the hint is derived from it and
    // changes as the user types.
    m_hint->setText(MenuItemInspectorLogic::startHint(item->title));
}

} // namespace brevastol

#include "moc_MenuItemInspector.cpp"
