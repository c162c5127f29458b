/*
 * Builds and refreshes the pane that edits a form or its selected object. Document changes and
 * clicks in the object list go to scheduleRefresh, which queues one refresh; refresh reads the
 * form and the selection anew, takes group shells from the model, has addBodies fill them and
 * hands them to the group list of the view in use. Registered bodies lie in one table shared by
 * all panes, so they should be in place before a pane is made, since the constructor already
 * refreshes. The closures that make and update group controls hold the model by reference and the
 * object by its id, and must not outlive the pane.
 */
#include "inspector/FormObjectInspector.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "databrowser/SymbolPicker.h"
#include "inspector/FormObjectListView.h"
#include "inspector/InspectorGroupList.h"
#include "inspector/InspectorLook.h"
#include "inspector/MiddleElidedLabel.h"
#include "inspector/ScriptRowList.h"
#include "navigator/RenameFormSheet.h"
#include "workspace/FormsDocument.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/ScriptsDocument.h"
#include "workspace/StylesDocument.h"
#include "workspace/SettingsDocuments.h"
#include "workspace/SchemaDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// The table is built at its first use, so a registration works however early it runs. The
// reference lets setGroupBody and addBodies work on the same table.
QHash<QString, FormObjectInspector::GroupBody> &registeredBodies()
{
    static QHash<QString, FormObjectInspector::GroupBody> bodies;
    return bodies;
}

void colour(QLabel *label, const QColor &colour)
{
    // Starting from the label's own palette keeps the roles that are not set here.
    QPalette palette = label->palette();
    // Inside a button a label draws in the button's text role.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    label->setPalette(palette);
}

// The symbol of the identity header, in the tint, on a faint square of the tint.
class SymbolTile : public QWidget {
public:
    explicit SymbolTile(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }
    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The tint is read at each painting and not stored, so a repaint is enough to show a new
        // accent.
        QColor tint = InspectorLook::accent(*this);
        QColor fill = tint;
        fill.setAlphaF(0.12f);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, fill);
        // The symbol is centred by hand: 6 + 12 + 6 gives the tile's 24 on each axis. Another tile
        // size needs another rectangle.
        const QRectF symbol(6, 6, 12, 12);
        SymbolImage::paint(painter, symbol, m_symbol, tint, FontWeight::medium);
    }

private:
    QString m_symbol;
};

// The header of the form or an object: symbol, title, and the subtitle at the far end.
QWidget *identityHeader(QWidget *parent, SymbolTile *&symbol, QLabel *&title, QLabel *&subtitle)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    symbol = new SymbolTile(header);
    title = new QLabel(header);
    // Names are typed by users: as plain text a form called "<b>A</b>" shows just so, where the
    // label's automatic format would take it for markup.
    title->setTextFormat(Qt::PlainText);
    subtitle = new QLabel(header);
    subtitle->setTextFormat(Qt::PlainText);
    row->addWidget(symbol);
    row->addWidget(title, 1);
    row->addSpacing(4);
    row->addWidget(subtitle);
    return header;
}

QPushButton *smallButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    // In a dialog push buttons are auto-default unless told otherwise, and Enter could then press
    // one of these while a field is being edited.
    button->setAutoDefault(false);
    return button;
}

// The braces fill the row by position, in the same order as the script actions in scriptRowsOf. An
// event leaves the second value, where an action passes its symbol, empty.
ScriptRowButton::Row eventRow(const FormObjectInspectorModel::EventRow &row, std::function<void()> open)
{
    return {row.event.rawValue(), QString(), row.mayRefuse ? T(QStringLiteral("may refuse")) : QString(),
            row.event.explanation(), row.hasCode, std::move(open)};
}

// Without an id the rows are the form's events; with the id of an object that is gone the list is
// empty; otherwise the object's events come first and its script actions after them.
QList<ScriptRowButton::Row> scriptRowsOf(FormObjectInspectorModel &model, const std::optional<QString> &objectID)
{
    QList<ScriptRowButton::Row> rows;
    if (!objectID) {
        for (const FormObjectInspectorModel::EventRow &row : model.formEventRows())
            rows.append(eventRow(row, [&model, event = row.event] { model.openEventScript(event, std::nullopt); }));
        return rows;
    }
    const std::optional<FormObject> object = model.object(objectID);
    if (!object)
        return rows;
    for (const FormObjectInspectorModel::EventRow &row : model.objectEventRows(*object)) {
        // The script is opened by the object's name, copied when the row is built. After a rename
        // the rows therefore have to be built again, which the view's refresh in scriptRows does.
        rows.append(eventRow(row, [&model, event = row.event, name = object->name] {
            model.openEventScript(event, name);
        }));
    }
    for (const FormObjectInspectorModel::ScriptActionRow &row : model.scriptActionRows(*object)) {
        rows.append({row.action.title, row.action.symbol, T(QStringLiteral("row action")), row.detail, row.hasCode,
                     [&model, action = row.action] { model.openScriptAction(action); }});
    }
    return rows;
}

} // namespace

// Only the table changes here. An open pane looks bodies up again in addBodies, so it takes the
// new one into account at its next refresh.
void FormObjectInspector::setGroupBody(const QString &groupID, GroupBody body)
{
    if (body)
        registeredBodies().insert(groupID, std::move(body));
    else
        registeredBodies().remove(groupID);
}

// The order of the steps matters: makeFormView and makeObjectView create the labels, buttons and
// group lists that showLook and refresh use without a null check, so those two calls come last.
FormObjectInspector::FormObjectInspector(ProjectWorkspace &workspace, QString formName, Selection selection,
                                         QWidget *parent)
    : QWidget(parent), m_model(workspace, std::move(formName)), m_selection(std::move(selection))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("formObjectInspectorBody"));
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 12, 0, 12);
    stack->setSpacing(10);
    // Both views are made once, without a parent, and get the body as parent when its layout takes
    // them. From then on refresh only fills, shows and hides them.
    makeFormView();
    makeObjectView();
    stack->addWidget(m_formView);
    stack->addWidget(m_objectView);
    m_divider = new QWidget(body);
    auto *dividerRow = new QHBoxLayout(m_divider);
    dividerRow->setContentsMargins(12, 0, 12, 0);
    dividerRow->addWidget(ReportViewKit::divider(Qt::Horizontal, m_divider));
    stack->addWidget(m_divider);
    m_objectList = new FormObjectListView(body);
    stack->addWidget(m_objectList);
    stack->addStretch(1);
    m_scroll->setWidget(body);

    connect(m_objectList, &FormObjectListView::chosen, this, [this](const QString &id) {
        // The list changes its entries only in refresh, so a click may still name an object that
        // has just gone; such a click does nothing.
        const std::optional<FormObject> object = m_model.object(id);
        if (!object)
            return;
        if (m_selection.choose)
            m_selection.choose(id);
        m_model.revealObject(*object);
        // refresh reads the selection back through m_selection.read, so the choice has to be made
        // before it runs. Scheduling also lets the click finish before the list gets new entries.
        scheduleRefresh();
    });
    connect(&workspace.formsDocument(), &WorkspaceDocument::changed, this, &FormObjectInspector::scheduleRefresh);
    connect(&workspace.formScriptsDocument(), &WorkspaceDocument::changed, this, &FormObjectInspector::scheduleRefresh);
    connect(&workspace.stylesDocument(), &WorkspaceDocument::changed, this, &FormObjectInspector::scheduleRefresh);
    // The form's groups also show the project's palette and the tables a form may show.
    connect(&workspace.backgroundPresetsDocument(), &WorkspaceDocument::changed, this,
            &FormObjectInspector::scheduleRefresh);
    connect(&workspace.schemaDocument(), &WorkspaceDocument::changed, this, &FormObjectInspector::scheduleRefresh);
    showLook();
    refresh();
}

FormObjectInspector::~FormObjectInspector() = default;

// Symbol, subtitle and buttons are settled here for good; the title and the groups stay empty
// until refresh finds a form with no object selected.
void FormObjectInspector::makeFormView()
{
    m_formView = new QWidget;
    auto *column = new QVBoxLayout(m_formView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // SymbolTile is known only in this source, so the member is a plain QWidget pointer and cannot
    // bind to identityHeader's reference parameter. The local variable bridges the two.
    SymbolTile *symbol = nullptr;
    QWidget *header = identityHeader(m_formView, symbol, m_formTitle, m_formSubtitle);
    symbol->setSymbol(QStringLiteral("macwindow"));
    m_formSymbol = symbol;
    m_formSubtitle->setText(T(QStringLiteral("Form")));
    auto *headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(12, 0, 12, 0);
    headerBox->setSpacing(4);
    headerBox->addWidget(header);
    column->addLayout(headerBox);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    m_rename = smallButton(T(QStringLiteral("Rename…")), m_formView);
    m_duplicate = smallButton(T(QStringLiteral("Duplicate")), m_formView);
    m_delete = smallButton(T(QStringLiteral("Delete")), m_formView);
    buttons->addWidget(m_rename);
    buttons->addWidget(m_duplicate);
    buttons->addStretch(1);
    buttons->addWidget(m_delete);
    column->addLayout(buttons);
    connect(m_rename, &QPushButton::clicked, this, &FormObjectInspector::openRenameSheet);
    connect(m_duplicate, &QPushButton::clicked, this, [this] { m_model.duplicateForm(); });
    // The step can be undone, so the form goes without a question.
    connect(m_delete, &QPushButton::clicked, this, [this] { m_model.deleteForm(); });

    m_formGroups = new InspectorGroupList({}, m_formView);
    column->addWidget(m_formGroups);
}

void FormObjectInspector::makeObjectView()
{
    m_objectView = new QWidget;
    auto *column = new QVBoxLayout(m_objectView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(12, 0, 12, 0);
    headerBox->setSpacing(4);
    SymbolTile *symbol = nullptr;
    headerBox->addWidget(identityHeader(m_objectView, symbol, m_objectTitle, m_objectSubtitle));
    m_objectSymbol = symbol;
    auto *codeLine = new QHBoxLayout;
    codeLine->setSpacing(4);
    // The whole path stays the label's tooltip and is what the copy button takes.
    auto *path = new MiddleElidedLabel(m_objectView);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_codePath = path;
    m_copy = new QToolButton(m_objectView);
    m_copy->setAutoRaise(true);
    m_copy->setToolTip(T(QStringLiteral("Copy how code reaches it")));
    m_copy->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 1px; }"));
    codeLine->addWidget(m_codePath, 1);
    codeLine->addWidget(m_copy);
    headerBox->addLayout(codeLine);
    column->addLayout(headerBox);
    // The tooltip is read at the click, not when the button is made, so the copied text belongs to
    // the object shown at that moment.
    connect(m_copy, &QToolButton::clicked, this, [this] { copyToPasteboard(m_codePath->toolTip()); });

    m_objectGroups = new InspectorGroupList({}, m_objectView);
    column->addWidget(m_objectGroups);
}

void FormObjectInspector::setFormName(const QString &formName)
{
    if (formName == m_model.formName())
        return;
    m_model.setFormName(formName);
    // The open sheet was made for the former name, so it is cancelled rather than left to rename a
    // form the pane no longer shows.
    if (m_renameSheet)
        m_renameSheet->reject();
    scheduleRefresh();
}

void FormObjectInspector::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A zero timer fires once control is back in the event loop. With three changes in one
    // handler, the first sets the flag and the timer, the other two return at the flag, and one
    // refresh follows. The timer is bound to the pane and does not fire after its destruction.
    QTimer::singleShot(0, this, [this] {
        // A direct refresh may have run in the meantime and cleared the flag; the timer then has
        // nothing left to do.
        if (m_refreshPending)
            refresh();
    });
}

void FormObjectInspector::refresh()
{
    // Cleared before the work starts, so a change that arrives while the pane is being filled can
    // schedule a further refresh.
    m_refreshPending = false;
    const FormDefinition *form = m_model.form();
    if (!form) {
        m_formView->hide();
        m_objectView->hide();
        m_divider->hide();
        m_objectList->hide();
        return;
    }
    const std::optional<QString> selectedID = m_selection.read ? m_selection.read() : std::nullopt;
    // An id the form does not hold counts as no selection: when the selected object is deleted,
    // the pane falls back to the form even if the designer still reports the old id.
    const std::optional<FormObject> object = m_model.object(selectedID);
    if (object) {
        static_cast<SymbolTile *>(m_objectSymbol)->setSymbol(object->kind.symbol());
        m_objectTitle->setText(object->name);
        m_objectSubtitle->setText(object->kind.displayName());
        // The cast holds because makeObjectView stores a MiddleElidedLabel in m_codePath. Another
        // kind of label there would still compile but break here.
        static_cast<MiddleElidedLabel *>(m_codePath)->setFullText(FormObjectInspectorModel::codePath(*object));
        QList<InspectorGroup> groups = m_model.objectGroups(*object);
        // The shells get their bodies first, because setGroups takes the list over and compares
        // finished structures.
        addBodies(groups, object->id);
        m_objectGroups->setGroups(std::move(groups));
    } else {
        m_formTitle->setText(form->name);
        QList<InspectorGroup> groups = m_model.formGroups();
        addBodies(groups, std::nullopt);
        m_formGroups->setGroups(std::move(groups));
    }
    // Exactly one of the two views shows. The hidden one keeps the groups of its last use until it
    // is filled again.
    m_formView->setVisible(!object);
    m_objectView->setVisible(object.has_value());
    m_divider->show();
    m_objectList->show();

    QList<FormObjectListView::Entry> entries;
    for (const FormObject &each : form->objects)
        entries.append({each.id, each.name, each.kind.symbol(), each.binding});
    // The marked row comes from the object that was found, not from the id that was read, so a
    // stale id marks no row.
    m_objectList->setEntries(entries, object ? std::optional(object->id) : std::nullopt);
}

InspectorGroup::View FormObjectInspector::scriptRows(FormObjectInspectorModel &model, const std::optional<QString> &objectID)
{
    const QList<ScriptRowButton::Row> rows = scriptRowsOf(model, objectID);
    InspectorGroup::View view;
    // The number of rows is the structure. While it stays at 3, the list is kept and only gets new
    // rows; a fourth row turns "3" into "4" and the list is made anew. The rows counted here are
    // not passed on: make and refresh each collect them again, so they show the model's state at
    // that time.
    view.structure = QString::number(rows.size());
    view.make = [&model, objectID] {
        auto *list = new ScriptRowList;
        list->setRows(scriptRowsOf(model, objectID));
        return list;
    };
    view.refresh = [&model, objectID](QWidget *made) {
        static_cast<ScriptRowList *>(made)->setRows(scriptRowsOf(model, objectID));
    };
    return view;
}

// Each group passes three steps in a fixed order: the pane's own body, then a registered one,
// which finds the group already filled and may replace it, and last the object's id in front of
// the structures.
void FormObjectInspector::addBodies(QList<InspectorGroup> &groups, const std::optional<QString> &objectID)
{
    FormObjectInspectorModel &model = m_model;
    const BodyContext context{model, objectID};
    for (InspectorGroup &group : groups) {
        if (group.id == QLatin1String("form.behavior") || group.id.startsWith(QLatin1String("object.behavior"))) {
            group.content = scriptRows(model, objectID);
        } else if (group.id == QLatin1String("object.kind.date") && objectID) {
            // There is one check box whatever the object's state, so the structure is constant and
            // a changed setting only reaches it through refresh.
            group.content.structure = QStringLiteral("toggle");
            const auto show = [&model, id = *objectID](QCheckBox *box) {
                const std::optional<FormObject> object = model.object(id);
                // Without the blocker, setting the box from the model would emit toggled, and a
                // mere refresh would write the value back as if the user had clicked.
                const QSignalBlocker blocker(box);
                // A missing object and a setting that was never given both show as unticked.
                box->setChecked(object && object->settings.includesTime.value_or(false));
            };
            group.content.make = [&model, id = *objectID, show] {
                auto *box = new QCheckBox(T(QStringLiteral("Include the time")));
                // The box gets its value before toggled is connected and before it is handed over,
                // so it appears in the right state.
                show(box);
                QObject::connect(box, &QCheckBox::toggled, box, [&model, id](bool on) { model.setIncludesTime(id, on); });
                return box;
            };
            group.content.refresh = [show](QWidget *made) { show(static_cast<QCheckBox *>(made)); };
        } else if (group.id == QLatin1String("object.appearance") && objectID) {
            const std::optional<FormObject> object = model.object(objectID);
            if (const std::optional<QString> title = object ? model.appearanceAccessoryTitle(*object) : std::nullopt) {
                // The title is the structure, since this accessory has no refresh: another title
                // makes a new button, and no title leaves the group without one.
                group.accessory.structure = *title;
                group.accessory.make = [&model, id = *objectID, title = *title] {
                    auto *button = new QPushButton(title);
                    button->setFlat(true);
                    button->setCursor(Qt::PointingHandCursor);
                    button->setFont(InspectorLook::font(*button, 10));
                    QPalette palette = button->palette();
                    palette.setColor(QPalette::ButtonText, InspectorLook::accent(*button));
                    button->setPalette(palette);
                    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 2px; }"));
                    QObject::connect(button, &QPushButton::clicked, button, [&model, id] { model.clearAppearance(id); });
                    return button;
                };
            }
        }
        if (const auto registered = registeredBodies().constFind(group.id); registered != registeredBodies().cend())
            (*registered)(group, context);
        // Controls made for one object never serve another: they hold its id.
        if (objectID) {
            // This comes after the registered bodies so that their structures are covered too. The
            // check box's "toggle" becomes "a1", a line break and "toggle" for an object with the
            // id a1; for b2 the text differs, so selecting b2 makes a new box instead of reusing
            // one that writes to a1. Empty views are left alone, as there is no control to tell
            // apart.
            if (!group.content.isEmpty())
                group.content.structure.prepend(*objectID + QLatin1Char('\n'));
            if (!group.accessory.isEmpty())
                group.accessory.structure.prepend(*objectID + QLatin1Char('\n'));
        }
    }
}

void FormObjectInspector::openRenameSheet()
{
    // The sheet deletes itself on closing, which sets the QPointer to null; until then a second
    // click opens nothing.
    if (m_renameSheet)
        return;
    m_renameSheet = new RenameFormSheet(m_model.workspace(), m_model.formName(), this);
    m_renameSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_renameSheet->open();
}

void FormObjectInspector::configureList(const QString &objectName)
{
    if (m_listSheet || !m_listSheetMaker)
        return;
    m_listSheet = m_listSheetMaker(m_model.formName(), objectName, this);
    if (!m_listSheet)
        return;
    // The name is set only once the maker has returned a sheet, so configuringList never names a
    // list whose sheet failed to appear.
    m_configuringList = objectName;
    m_listSheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes after accepting and after cancelling alike, so the name is cleared on both
    // ways out.
    connect(m_listSheet, &QDialog::finished, this, [this] {
        m_configuringList.reset();
        scheduleRefresh();
    });
    m_listSheet->open();
}

void FormObjectInspector::chooseSymbol(const QString &objectID, const QString &target)
{
    if (m_symbolSheet)
        return;
    // A sheet of the pane, not of the button that asked: a refresh may remake the button
    // while the sheet is open.
    auto *sheet = new SymbolPicker(m_model.symbolName(objectID, target), this);
    m_symbolSheet = sheet;
    m_pickingSymbolFor = target;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The write uses its own copies of the id and the target, not m_pickingSymbolFor, so it does
    // not matter which of the two handlers runs first. Cancelling emits finished without accepted
    // and so writes nothing.
    connect(sheet, &QDialog::accepted, this,
            [this, sheet, objectID, target] { m_model.setSymbolName(objectID, target, sheet->result()); });
    connect(sheet, &QDialog::finished, this, [this] { m_pickingSymbolFor.reset(); });
    sheet->open();
}

// The search starts with the widget itself and gives null for null or for a widget outside a pane.
// A control just created in a group's make has no parent yet, so this is for its handlers, not for
// the time it is being built.
FormObjectInspector *FormObjectInspector::of(QWidget *widget)
{
    for (QWidget *each = widget; each; each = each->parentWidget()) {
        if (auto *inspector = qobject_cast<FormObjectInspector *>(each))
            return inspector;
    }
    return nullptr;
}

void FormObjectInspector::copyToPasteboard(const QString &text)
{
    auto *plain = new QMimeData;
    plain->setText(text);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(plain);
}

void FormObjectInspector::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // showLook sets fonts and palettes on the pane's children, not on the pane, so it does not set
    // off this event again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        showLook();
}

// Fonts and colours set directly on a child no longer follow the pane's, so all of them are worked
// out again here after each change of font or palette.
void FormObjectInspector::showLook()
{
    for (QLabel *title : {m_formTitle, m_objectTitle})
        title->setFont(InspectorLook::font(*this, 13, QFont::DemiBold));
    for (QLabel *subtitle : {m_formSubtitle, m_objectSubtitle}) {
        subtitle->setFont(InspectorLook::font(*this, 10));
        colour(subtitle, InspectorLook::tertiary(*this));
    }
    m_codePath->setFont(InspectorLook::monospacedFont(*this, 10));
    colour(m_codePath, InspectorLook::tertiary(*this));
    // The icon is as tall as a line of size 9 text, so it grows and shrinks with the font.
    const int copySize = QFontMetrics(InspectorLook::font(*this, 9)).height();
    m_copy->setIconSize(QSize(copySize, copySize));
    m_copy->setIcon(SymbolImage::icon(QStringLiteral("doc.on.doc"), InspectorLook::tertiary(*this)));
    for (QPushButton *button : {m_rename, m_duplicate, m_delete})
        button->setFont(InspectorLook::font(*this, 11));
    // The destructive button reads in red, as the desktop marks destructive actions.
    QPalette destructive = m_delete->palette();
    destructive.setColor(QPalette::ButtonText, LookColors::from(palette()).hue(LookColors::Hue::red));
    m_delete->setPalette(destructive);
}

} // namespace brevastol

#include "moc_FormObjectInspector.cpp"
