/*
 * Shows a related-record field with one face at a time and passes the user's input to the
 * controller, whose changed signal leads back to stateChanged. A refresh notes whether the value
 * changed and then redraws: the table and style are read again, the face is swapped only when it
 * differs, and its widgets are filled. stateChanged brings the search text, buttons and dropdown
 * in line with the controller and opens the sheet when one is asked for. The build methods set the
 * face's widget pointers and clearFace nulls them together, so a null pointer means that its face
 * is not on show.
 */
#include "Forms/Views/RecordField/RecordFieldView.h"

#include "Data/DatabaseSession.h"
#include "Forms/Application/ApplicationRuntime.h"
#include "Forms/FormWindows/FormInstance.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/RecordField/RecordFieldController.h"
#include "Forms/RecordField/RecordPickerSheetModel.h"
#include "Forms/Views/RecordField/DropdownAnchor.h"
#include "Kit/Views/ElidedText.h"
#include "Forms/Views/Controls/FormFieldBezel.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Forms/Views/RecordField/RecordPickerSheet.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <cmath>

namespace brevastol {

namespace {

// The dropdown is never narrower than this, however narrow the field.
constexpr int minimumDropdownWidth = 240;

// The list face's ground: a rounded field of the text background colour, outlined
// inside its edge.
class ListFaceFrame : public QWidget {
public:
    static constexpr double cornerRadius = 6;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 1 wide is centred on its path, so insetting the path by 0.5 keeps the whole stroke
        // inside the widget. The path's radius shrinks by the same half, 6 to 5.5, which leaves
        // the outer corner at 6.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(colors.separator, 1));
        painter.setBrush(colors.textBackground);
        painter.drawRoundedRect(shape, cornerRadius - 0.5, cornerRadius - 0.5);
    }
};

QToolButton *symbolButton(const QString &symbol, const QString &help)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(SymbolImage::icon(symbol));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(help);
    // Like the platform's borderless buttons: reached by the pointer, not by Tab.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Handing the owner to the constructor installs the layout on it, so the widgets added to the row
// become the owner's children and need no parent of their own.
QHBoxLayout *rowLayout(QWidget *owner, int spacing, int sideMargin)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

RecordFieldView::RecordFieldView(FormObjectView &view) : FormControl(view)
{
    // The callback holds the object view by reference, so that view must be there for as long as
    // the controller can send events.
    m_controller = std::make_unique<RecordFieldController>(
        view.runtime(), view.instance(), view.object(), view.bindings(), view.dispatchesEvents(),
        [&view](FormEvent event) { view.dispatch(event); });
    // The build methods add their face through layout(), so this one has to be installed before
    // the first redraw.
    rowLayout(this, 0, 0);
    connect(m_controller.get(), &RecordFieldController::changed, this, &RecordFieldView::stateChanged);

    // What a script or the window changes that the candidates depend on.
    FormInstance &instance = view.instance();
    // Two of the signals below carry the name of the object they concern; comparing it with this
    // copy keeps other objects' changes from redrawing this field. A change of record concerns
    // every field and is not filtered.
    const QString name = view.object().name;
    const auto concernsThis = [this, name](const QString &changed) {
        if (changed == name)
            redraw();
    };
    connect(&instance, &FormInstance::recordChanged, this, &RecordFieldView::redraw);
    connect(&instance, &FormInstance::listQueryChanged, this, concernsThis);
    connect(&instance, &FormInstance::listReloadRequested, this, concernsThis);
}

RecordFieldView::~RecordFieldView()
{
    // Going with the field is no choice the user made: nothing may come back here.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    // The search field is a child, deleted by the base class only after the controller and the
    // other members are gone.
    if (m_search)
        m_search->removeEventFilter(this);
    // The sheet and the anchor go here, while the controller their callbacks use still exists. The
    // sheet's pointer is null if it has already closed and deleted itself, and deleting null does
    // nothing.
    delete m_sheet.data();
    delete m_anchor;
}

RecordPickerSheet *RecordFieldView::sheet() const
{
    return m_sheet;
}

DropdownAnchor *RecordFieldView::dropdownAnchor() const
{
    return m_anchor;
}

QWidget *RecordFieldView::dropdownPanel() const
{
    return m_anchor ? m_anchor->dropdown().panel() : nullptr;
}

// No two of these are set at once, so the order decides nothing. Without a table all three are
// null, and so is the result.
QWidget *RecordFieldView::focusTarget()
{
    if (m_search)
        return m_search;
    if (m_menu)
        return m_menu;
    return m_choose;
}

// MARK: Drawing again

void RecordFieldView::refresh()
{
    const QString now = m_controller->value();
    // The first refresh only records the value. Showing "a", then "a" again, then "b" reports one
    // change, at the third call.
    const bool valueChanged = m_hasRefreshed && now != m_shownValue;
    m_hasRefreshed = true;
    m_shownValue = now;
    redraw();
    // Comes after the redraw, which may have swapped the face or lost the table; both are tested
    // as they are now, not as they were before.
    if (valueChanged && m_face == RecordPickerStyle::search && m_table)
        m_controller->valueChanged(*m_table);
}

void RecordFieldView::redraw()
{
    m_table = m_controller->targetTable();
    const std::optional<RecordPickerStyle> face =
        m_table ? std::optional(m_controller->resolvedStyle(*m_table)) : std::nullopt;
    // An empty m_face can mean that nothing was built yet or that the face for no table is up.
    // m_hasFace tells them apart; without it a first redraw with no table would build nothing.
    if (!m_hasFace || face != m_face)
        showFace(face);
    // The face is empty exactly when the table is, so the fill calls below can dereference
    // m_table.
    if (!m_face)
        return;
    switch (*m_face) {
    case RecordPickerStyle::menu: fillMenu(*m_table); break;
    case RecordPickerStyle::list: fillList(*m_table); break;
    case RecordPickerStyle::search:
    case RecordPickerStyle::automatic: stateChanged(); break;
    }
}

void RecordFieldView::showFace(const std::optional<RecordPickerStyle> &face)
{
    // A search face that goes takes its open dropdown with it.
    if (m_face == RecordPickerStyle::search && m_table)
        m_controller->dismissDropdown(*m_table);
    clearFace();
    m_face = face;
    m_hasFace = true;
    if (!face) {
        buildNoTableFace();
        return;
    }
    switch (*face) {
    case RecordPickerStyle::menu: buildMenuFace(); break;
    case RecordPickerStyle::list: buildListFace(); break;
    case RecordPickerStyle::search:
    case RecordPickerStyle::automatic:
        buildSearchFace();
        // Comes last, so that a change reported from here finds the search field and the anchor in
        // place.
        m_controller->faceShown(*m_table);
        break;
    }
}

void RecordFieldView::clearFace()
{
    // As a child of the bezel the anchor would otherwise go only with the deferred deletion below.
    // Deleting it now drops a flush still in the queue and hides the dropdown at once.
    delete m_anchor;
    m_anchor = nullptr;
    // Has to come before the hiding: a focused field that is hidden gets a FocusOut, which the
    // filter would report to the controller as the user leaving.
    if (m_search)
        m_search->removeEventFilter(this);
    if (m_faceWidget) {
        // The face may be the one whose click led here.
        m_faceWidget->hide();
        m_faceWidget->deleteLater();
    }
    // The old widgets exist until the event loop deletes them. With the pointers nulled now,
    // stateChanged and focusTarget already pass them over.
    m_faceWidget = nullptr;
    m_menu = nullptr;
    m_search = nullptr;
    m_open = nullptr;
    m_list = nullptr;
    m_label = nullptr;
    m_choose = nullptr;
}

// MARK: Faces

void RecordFieldView::buildNoTableFace()
{
    auto *text = new ElidedText(T(QStringLiteral("No table chosen")));
    text->setColor(LookColors::from(palette()).tertiaryLabel);
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_faceWidget = text;
    layout()->addWidget(text);
}

void RecordFieldView::buildMenuFace()
{
    m_menu = new QComboBox;
    m_menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // activated is emitted for a user's choice only, not when fillMenu sets the index. Writing the
    // value can lead to a refresh that swaps the face, so the menu and table are tested again
    // afterwards.
    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        const QString chosen = m_menu->itemData(index).toString();
        if (chosen != m_controller->value())
            view().bindings().setValidatedString(chosen);
        // A refused choice shows the value that stayed.
        if (m_menu && m_table)
            fillMenu(*m_table);
    });
    m_faceWidget = m_menu;
    layout()->addWidget(m_menu);
}

void RecordFieldView::fillMenu(const Table &table)
{
    // Clearing and refilling moves the current index; the blocker keeps those steps from being
    // signalled as changes.
    const QSignalBlocker quiet(m_menu);
    m_menu->clear();
    if (m_controller->menuOffersEmptyChoice())
        m_menu->addItem(QString(), QString());
    // Each item carries its record's id as lowercase text without braces, {3f2a…} as 3f2a…,
    // because findData below compares it exactly with the field's value.
    for (const RecordPointer &record : m_controller->menuRecords(table))
        m_menu->addItem(m_controller->displayLine(*record, table),
                        record->id().toString(QUuid::WithoutBraces).toLower());
    // A value that matches no item gives -1, which leaves the menu with nothing selected rather
    // than showing a wrong record.
    m_menu->setCurrentIndex(m_menu->findData(m_controller->value()));
}

void RecordFieldView::buildListFace()
{
    auto *frame = new ListFaceFrame;
    QHBoxLayout *row = rowLayout(frame, 6, 8);
    m_label = new ElidedText;
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_choose = new QPushButton(T(QStringLiteral("Choose…")));
    m_choose->setFont(LookFont::style(LookFont::TextStyle::subheadline).qfont());
    m_choose->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_label, 1);
    row->addWidget(m_choose, 0, Qt::AlignVCenter);
    connect(m_choose, &QPushButton::clicked, this, [this] { m_controller->setSheetShown(true); });
    m_faceWidget = frame;
    layout()->addWidget(frame);
}

void RecordFieldView::fillList(const Table &table)
{
    const LookColors colors = LookColors::from(palette());
    const QString label = m_controller->currentLabel(table);
    if (!label.isEmpty()) {
        m_label->setText(label);
        m_label->setColor(colors.label);
    } else {
        m_label->setText(view().object().settings.placeholder.value_or(QString()));
        m_label->setColor(colors.tertiaryLabel);
    }
    // This face has no search field, so only the last part of stateChanged applies: a sheet that
    // is asked for is opened.
    stateChanged();
}

void RecordFieldView::buildSearchFace()
{
    auto *face = new QWidget;
    QHBoxLayout *row = rowLayout(face, 4, 0);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(view().object().settings.placeholder.value_or(QString()));
    auto *bezel = new FormFieldBezel(m_search);
    m_open = symbolButton(QStringLiteral("arrow.up.forward.square"), T(QStringLiteral("Open this record")));
    // Stays hidden until stateChanged finds both a form to open and a chosen record.
    m_open->hide();
    m_list = symbolButton(QStringLiteral("magnifyingglass"), T(QStringLiteral("Choose from the list")));
    row->addWidget(bezel, 1);
    row->addWidget(m_open);
    row->addWidget(m_list);

    m_search->installEventFilter(this);
    // textEdited, unlike textChanged, is not emitted by setText, so text written back by
    // stateChanged is never taken for typing.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_table)
            m_controller->setSearchText(text, *m_table);
    });
    connect(m_open, &QToolButton::clicked, this, [this] {
        // Asked for at the click, so it is the record chosen then and not the one from when the
        // face was built.
        if (const RecordPointer record = m_controller->chosenRecord())
            m_controller->openChosenRecord(record);
    });
    connect(m_list, &QToolButton::clicked, this, [this] { m_controller->setSheetShown(true); });
    // The dropdown is placed by the bezel's rectangle, not by that of the line edit.
    m_anchor = new DropdownAnchor(bezel);
    m_faceWidget = face;
    layout()->addWidget(face);
}

// MARK: The field's state

void RecordFieldView::stateChanged()
{
    const RecordFieldController &state = *m_controller;
    if (m_search && m_table) {
        // setText moves the cursor to the end and drops the selection even when the text is the
        // same, which would disturb someone typing in the middle.
        if (m_search->text() != state.searchText()) {
            const QSignalBlocker quiet(m_search);
            m_search->setText(state.searchText());
        }
        m_open->setVisible(view().object().settings.openFormName && state.chosenRecord());
        // A field 180.4 wide rounds to 180 and gets a dropdown of 240; one 312.6 wide gets 313.
        const int width = std::max(int(std::lround(view().object().width)), minimumDropdownWidth);
        // The content is made in a later flush, when m_table may hold another table, so the
        // callback keeps its own copy. It may keep this because the anchor is deleted before the
        // view goes.
        m_anchor->update(state.isDropdownOpen(), width, [this, table = *m_table] { return dropdown(table); });
    }
    // This runs on every change while the sheet is up; the test of m_sheet keeps a second one from
    // opening.
    if (state.isSheetShown() && !m_sheet && m_table)
        presentSheet(*m_table);
}

void RecordFieldView::presentSheet(const Table &table)
{
    // The sheet's callbacks hold this guarded pointer and a copy of the table, never the view.
    // Once the controller is gone, a search falls back to a query with nothing but the table's
    // name and the limit, and a choice does nothing.
    const QPointer<RecordFieldController> field(m_controller.get());
    const ObjectSettings &settings = view().object().settings;
    RecordPickerSheetModel model(
        view().runtime().session(), table, field->labelPath(table), settings.detailField, settings.columns,
        [field, table](const QString &text, const std::optional<qint64> &limit) {
            return field ? field->searchQuery(table, text, limit) : Query(table.name, {}, {}, limit);
        },
        [field, table](const RecordPointer &record) {
            if (field)
                field->choose(record, table);
        });
    m_sheet = new RecordPickerSheet(std::move(model), window());
    // The deletion also nulls m_sheet, which lets the sheet be opened again later.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted however the dialog ends. If the controller kept the sheet as shown, the
    // next stateChanged after its deletion would open it again.
    connect(m_sheet, &QDialog::finished, m_controller.get(), [field] {
        if (field)
            field->setSheetShown(false);
    });
    m_sheet->present();
}

// MARK: Keys and focus of the search field

bool RecordFieldView::keyPressed(int key)
{
    if (!m_table)
        return false;
    switch (key) {
    case Qt::Key_Down: m_controller->moveHighlight(1); return true;
    case Qt::Key_Up: m_controller->moveHighlight(-1); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: return m_controller->chooseHighlighted(*m_table);
    case Qt::Key_Escape: return m_controller->dismissDropdown(*m_table);
    default: return false;
    }
}

bool RecordFieldView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_search || !m_table || view().isGoing())
        return FormControl::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // An open dropdown takes Escape before any shortcut of the window does.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && m_controller->isDropdownOpen()) {
            // Accepting makes Qt deliver the key as an ordinary KeyPress, and the dropdown is
            // dismissed there, not here.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        if (keyPressed(static_cast<QKeyEvent *>(event)->key()))
            return true;
        break;
    case QEvent::FocusIn: m_controller->focusChanged(true, *m_table); break;
    case QEvent::FocusOut: {
        // The window going to the back, or a menu of the field's own, is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_controller->focusChanged(false, *m_table);
        break;
    }
    default: break;
    }
    // Focus events are only observed: they go on to the line edit, which needs them itself.
    return FormControl::eventFilter(watched, event);
}

} // namespace brevastol

#include "moc_RecordFieldView.cpp"
