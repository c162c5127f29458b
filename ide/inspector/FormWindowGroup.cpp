/*
 * Builds the settings body for a form's window and holds the rules that turn control states into
 * stored fields. addBody() gives the group a structure string, a function that makes the controls
 * and one that refreshes them. Edits run from a control through a static setter into
 * ProjectWorkspace::updateForm, addressed by the form's name. Values come back through
 * showValues(), which finds the controls by object name, so the names set in makeBody() and those
 * looked up there must match. It blocks the signals of the input controls while filling them, so
 * that showing a value does not write it again.
 */
#include "inspector/FormWindowGroup.h"

#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Support/RuntimeText.h"
#include "inspector/InspectorLook.h"
#include "inspector/KindRows.h"
#include "workspace/ProjectWorkspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

namespace brevastol {

QString FormWindowGroup::kindExplanation(WindowType kind)
{
    switch (kind) {
    case WindowType::document: return T(QStringLiteral("An ordinary window. Several can be open at once."));
    case WindowType::modal:
        return T(QStringLiteral("forms.open waits until this closes and gives back what form.close(…) was passed."));
    case WindowType::palette: return T(QStringLiteral("Floats above the other windows."));
    case WindowType::sheet:
        return T(QStringLiteral("Slides out of the window in front and blocks only that one. Waits and gives back "
                                "what form.close(…) was passed, like a modal dialog. With no window to hang from it "
                                "opens as one."));
    }
    return {};
}

// The values are in the order of the Rows fields: close button, minimize button, header, size
// limits. A resizable sheet gives false, false, false, true; a modal window of fixed size gives
// true, false, true, false.
FormWindowGroup::Rows FormWindowGroup::rows(const FormDefinition &form)
{
    const bool isSheet = form.windowType == WindowType::sheet;
    return {!isSheet, form.windowType == WindowType::document, !isSheet, form.isResizable};
}

QList<FormWindowGroup::TableEntry> FormWindowGroup::tableEntries(const Schema &schema)
{
    // The empty name is what setBoundTable() turns into no table, and what showValues() looks up
    // when the form has none, so this entry must keep it.
    QList<TableEntry> entries{{T(QStringLiteral("Nothing")), QString()}};
    for (const Table &table : schema.visibleTables())
        entries.append({SchemaBuilder::singular(table.name), table.name});
    return entries;
}

// Inverse of windowButtonShown(): the default, on, is stored as absence, so only a button switched
// off leaves a value in the form.
std::optional<bool> FormWindowGroup::windowButtonStored(bool on)
{
    return on ? std::nullopt : std::optional<bool>(false);
}

// The default is the opposite of the window buttons' one, so here it is off that leaves nothing
// stored.
std::optional<bool> FormWindowGroup::headerStored(bool on)
{
    return on ? std::optional<bool>(true) : std::nullopt;
}

// 300 is stored as 300, while 0 and -5 both become absent. A value that is not a number fails the
// comparison too and is dropped.
std::optional<double> FormWindowGroup::limitStored(double value)
{
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

// Returns a reference into the given form, so a caller can assign through it; it is valid only as
// long as that form is. The last case breaks out to the final return, which leaves a return on
// every path.
std::optional<double> &FormWindowGroup::limitField(FormDefinition &form, Limit limit)
{
    switch (limit) {
    case Limit::minimumWidth: return form.minimumWidth;
    case Limit::minimumHeight: return form.minimumHeight;
    case Limit::maximumWidth: return form.maximumWidth;
    case Limit::maximumHeight: break;
    }
    return form.maximumHeight;
}

void FormWindowGroup::setTitle(ProjectWorkspace &workspace, const QString &formName, const QString &title)
{
    workspace.updateForm(formName, [&](FormDefinition &form) { form.title = title; });
}

void FormWindowGroup::setKind(ProjectWorkspace &workspace, const QString &formName, WindowType kind)
{
    workspace.updateForm(formName, [&](FormDefinition &form) { form.windowType = kind; });
}

void FormWindowGroup::setBoundTable(ProjectWorkspace &workspace, const QString &formName, const QString &table)
{
    workspace.updateForm(formName, [&](FormDefinition &form) {
        form.boundTable = table.isEmpty() ? std::nullopt : std::optional<QString>(table);
    });
}

// A dimension passed as none keeps its stored value, which lets the width and height fields write
// independently of each other.
void FormWindowGroup::setSize(ProjectWorkspace &workspace, const QString &formName, std::optional<double> width,
                              std::optional<double> height)
{
    workspace.updateForm(formName, [&](FormDefinition &form) {
        if (width)
            form.width = *width;
        if (height)
            form.height = *height;
    });
}

void FormWindowGroup::setResizable(ProjectWorkspace &workspace, const QString &formName, bool isResizable)
{
    workspace.updateForm(formName, [&](FormDefinition &form) { form.isResizable = isResizable; });
}

void FormWindowGroup::setCloseButton(ProjectWorkspace &workspace, const QString &formName, bool on)
{
    workspace.updateForm(formName, [&](FormDefinition &form) { form.canClose = windowButtonStored(on); });
}

void FormWindowGroup::setMinimizeButton(ProjectWorkspace &workspace, const QString &formName, bool on)
{
    workspace.updateForm(formName, [&](FormDefinition &form) { form.canMinimize = windowButtonStored(on); });
}

void FormWindowGroup::setHeader(ProjectWorkspace &workspace, const QString &formName, bool on)
{
    workspace.updateForm(formName, [&](FormDefinition &form) { form.edgeToEdgeHeader = headerStored(on); });
}

void FormWindowGroup::setLimit(ProjectWorkspace &workspace, const QString &formName, Limit limit, double value)
{
    // The left side is a reference to the chosen field, so one assignment serves all four limits,
    // and a value of 0 or less clears the field.
    workspace.updateForm(formName, [&](FormDefinition &form) { limitField(form, limit) = limitStored(value); });
}

// --- The body

namespace {

// Up to 15 significant digits without padding zeros: 480 stays "480", and 0.5 reads "0,5" in a
// locale with a decimal comma. numberField() parses with the same default locale, so the text
// shown can be read back.
QString numberText(double value)
{
    return QLocale().toString(value, 'g', 15);
}

// A number field without a label, 52 wide, read and written in the user's locale. It
// writes when the developer commits (Return, or leaving the field) a text that reads as
// a number; any other text goes back to the stored number.
QLineEdit *numberField(const QString &name, std::function<void(double)> write, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setFixedWidth(52);
    field->setAlignment(Qt::AlignRight);
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, write = std::move(write)] {
        bool ok = false;
        // The number must fill the whole text apart from outer spaces: " 640 " is written as 640,
        // while "640 px" fails and the last stored text returns.
        const double value = QLocale().toDouble(field->text().trimmed(), &ok);
        if (ok)
            write(value);
        else
            field->setText(field->property("stored").toString());
    });
    return field;
}

void showNumber(QLineEdit *field, double value)
{
    // The property is updated before the focus check. A field being typed in keeps its text, yet
    // its fallback is already the newest number: if 480 becomes 500 meanwhile, committing "abc"
    // brings back 500.
    field->setProperty("stored", numberText(value));
    if (field->hasFocus())
        return;
    const QSignalBlocker blocker(field);
    field->setText(numberText(value));
}

QWidget *pair(QLineEdit *first, QLineEdit *second, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // The fields arrive as children of the body and move into the row, which owns them from here
    // on. findChild() searches recursively, so showValues() still reaches them through the body.
    first->setParent(row);
    second->setParent(row);
    auto *times = new QLabel(QStringLiteral("×"), row);
    KindBody::tint(times, &InspectorLook::tertiary);
    stack->addWidget(first);
    stack->addWidget(times);
    stack->addWidget(second);
    stack->addStretch(1);
    return row;
}

QLabel *smallNote(const QString &text, bool tertiary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(InspectorLook::font(*label, 10));
    // The colour function itself is handed over, not a finished colour, so the tint can be worked
    // out again for another palette.
    KindBody::tint(label, tertiary ? &InspectorLook::tertiary : &InspectorLook::secondary);
    return label;
}

// Describes which controls the body needs, not what they show. A resizable document window with
// one table, Customers, gives the parts 1, 1, 1, 1, an empty name for "Nothing" and Customers.
// Title, width and other plain values are left out, so editing them leaves the string unchanged.
QString structureOf(const FormDefinition &form, const QList<FormWindowGroup::TableEntry> &tables)
{
    const FormWindowGroup::Rows shown = FormWindowGroup::rows(form);
    QStringList parts{QString::number(shown.closeButton), QString::number(shown.minimizeButton),
                      QString::number(shown.header), QString::number(shown.sizeLimits)};
    for (const auto &entry : tables)
        parts.append(entry.name);
    return parts.join(QLatin1Char('\n'));
}

// Rows that makeBody() left out are simply not found and skipped, so one function serves every
// combination of rows.
void showValues(QWidget *body, const FormDefinition &form)
{
    // A title with the focus is left alone, since setText() would move the cursor to the end while
    // the user is typing.
    if (auto *title = body->findChild<QLineEdit *>(QStringLiteral("title")); title && !title->hasFocus()
        && title->text() != form.title) {
        const QSignalBlocker blocker(title);
        title->setText(form.title);
    }
    if (auto *kind = body->findChild<QComboBox *>(QStringLiteral("windowKind"))) {
        const QSignalBlocker blocker(kind);
        // The raw value is the item data set in makeBody(). A value without an item gives index
        // -1, which clears the selection.
        kind->setCurrentIndex(kind->findData(form.windowType.rawValue()));
    }
    if (auto *explanation = body->findChild<QLabel *>(QStringLiteral("kindExplanation")))
        explanation->setText(FormWindowGroup::kindExplanation(form.windowType));
    if (auto *table = body->findChild<QComboBox *>(QStringLiteral("boundTable"))) {
        const QSignalBlocker blocker(table);
        // A bound table that is no longer offered stays stored and shows no entry.
        table->setCurrentIndex(table->findData(form.boundTable.value_or(QString())));
    }
    const auto number = [body](const char *name, double value) {
        if (auto *field = body->findChild<QLineEdit *>(QLatin1String(name)))
            showNumber(field, value);
    };
    number("width", form.width);
    number("height", form.height);
    number("minimumWidth", FormWindowGroup::limitShown(form.minimumWidth));
    number("minimumHeight", FormWindowGroup::limitShown(form.minimumHeight));
    number("maximumWidth", FormWindowGroup::limitShown(form.maximumWidth));
    number("maximumHeight", FormWindowGroup::limitShown(form.maximumHeight));
    const auto toggle = [body](const char *name, bool on) {
        if (auto *box = body->findChild<QCheckBox *>(QLatin1String(name))) {
            // The blocker is essential here: toggled fires for changes made by code as well,
            // unlike textEdited and activated, so without it a refresh would write to the form.
            const QSignalBlocker blocker(box);
            box->setChecked(on);
        }
    };
    toggle("resizable", form.isResizable);
    toggle("closeButton", FormWindowGroup::windowButtonShown(form.canClose));
    toggle("minimizeButton", FormWindowGroup::windowButtonShown(form.canMinimize));
    toggle("header", FormWindowGroup::headerShown(form.edgeToEdgeHeader));
}

// The connections made here copy the form's name but hold the workspace by reference, so the
// workspace must outlive the body.
QWidget *makeBody(FormObjectInspectorModel &model)
{
    ProjectWorkspace &workspace = model.workspace();
    const QString formName = model.formName();
    const FormDefinition *form = model.form();
    // Its notes take the palette's colours again when the desktop turns dark.
    auto *body = new KindBody;
    body->setObjectName(QStringLiteral("formWindowSettings"));
    // Without a form the body stays empty but is still a valid widget, and a later showValues()
    // finds nothing in it to fill.
    if (!form)
        return body;
    const QList<FormWindowGroup::TableEntry> tables = FormWindowGroup::tableEntries(workspace.schema());
    const FormWindowGroup::Rows shown = FormWindowGroup::rows(*form);

    auto *rows = new QFormLayout(body);
    rows->setContentsMargins(12, 0, 12, 4);
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(6);
    rows->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);

    auto *title = new QLineEdit(body);
    title->setObjectName(QStringLiteral("title"));
    // textEdited reports typing only, so each keystroke is stored at once while a setText() from
    // code is not.
    QObject::connect(title, &QLineEdit::textEdited, title, [&workspace, formName](const QString &text) {
        FormWindowGroup::setTitle(workspace, formName, text);
    });
    rows->addRow(T(QStringLiteral("Title")), title);

    auto *kind = new QComboBox(body);
    kind->setObjectName(QStringLiteral("windowKind"));
    for (const WindowType type : WindowType::allCases())
        kind->addItem(T(type.displayName()), type.rawValue());
    // activated fires only for a choice made by the user. Raw text that maps to no window type is
    // ignored.
    QObject::connect(kind, &QComboBox::activated, kind, [&workspace, formName, kind](int index) {
        if (const auto type = WindowType::fromRawValue(kind->itemData(index).toString()))
            FormWindowGroup::setKind(workspace, formName, *type);
    });
    rows->addRow(T(QStringLiteral("Window")), kind);
    auto *explanation = smallNote(QString(), false, body);
    explanation->setObjectName(QStringLiteral("kindExplanation"));
    rows->addRow(explanation);

    auto *table = new QComboBox(body);
    table->setObjectName(QStringLiteral("boundTable"));
    for (const auto &entry : tables)
        table->addItem(entry.title, entry.name);
    QObject::connect(table, &QComboBox::activated, table, [&workspace, formName, table](int index) {
        FormWindowGroup::setBoundTable(workspace, formName, table->itemData(index).toString());
    });
    rows->addRow(T(QStringLiteral("Shows a")), table);

    auto *width = numberField(QStringLiteral("width"), [&workspace, formName](double value) {
        FormWindowGroup::setSize(workspace, formName, value, std::nullopt);
    }, body);
    auto *height = numberField(QStringLiteral("height"), [&workspace, formName](double value) {
        FormWindowGroup::setSize(workspace, formName, std::nullopt, value);
    }, body);
    rows->addRow(T(QStringLiteral("Size")), pair(width, height, body));

    // Captures the layout and body by reference, which is fine because it runs only inside
    // makeBody(). The write function outlives the call and is therefore moved into the connection.
    const auto toggle = [&](const char *name, const QString &text, std::function<void(bool)> write) {
        auto *box = new QCheckBox(text, body);
        box->setObjectName(QLatin1String(name));
        QObject::connect(box, &QCheckBox::toggled, box, std::move(write));
        // Toggles line up with the controls, not with the labels.
        rows->addRow(QString(), box);
    };
    toggle("resizable", T(QStringLiteral("Resizable")),
           [&workspace, formName](bool on) { FormWindowGroup::setResizable(workspace, formName, on); });
    // The optional rows follow rows(), the same source structureOf() uses, so the controls and the
    // structure string agree on what is present.
    if (shown.closeButton)
        toggle("closeButton", T(QStringLiteral("Close button")),
               [&workspace, formName](bool on) { FormWindowGroup::setCloseButton(workspace, formName, on); });
    if (shown.minimizeButton)
        toggle("minimizeButton", T(QStringLiteral("Minimize button")),
               [&workspace, formName](bool on) { FormWindowGroup::setMinimizeButton(workspace, formName, on); });
    if (shown.header)
        toggle("header", T(QStringLiteral("Header to the top")),
               [&workspace, formName](bool on) { FormWindowGroup::setHeader(workspace, formName, on); });
    if (shown.sizeLimits) {
        using Limit = FormWindowGroup::Limit;
        const auto limit = [&](const char *name, Limit which) {
            // The inner function runs long after makeBody() has returned, so it copies the name
            // and the limit instead of referring to them.
            return numberField(QLatin1String(name), [&workspace, formName, which](double value) {
                FormWindowGroup::setLimit(workspace, formName, which, value);
            }, body);
        };
        rows->addRow(T(QStringLiteral("Smallest")),
                     pair(limit("minimumWidth", Limit::minimumWidth), limit("minimumHeight", Limit::minimumHeight), body));
        rows->addRow(T(QStringLiteral("Largest")),
                     pair(limit("maximumWidth", Limit::maximumWidth), limit("maximumHeight", Limit::maximumHeight), body));
        auto *note = smallNote(
            T(QStringLiteral("Zero means no limit; the system applies a minimum only when both numbers are set.")), true,
            body);
        note->setObjectName(QStringLiteral("limitNote"));
        rows->addRow(note);
    }
    // Comes last because it can fill only controls that already exist. Until then the fields are
    // blank and the boxes unchecked.
    showValues(body, *form);
    return body;
}

} // namespace

void FormWindowGroup::addBody(InspectorGroup &group, const FormObjectInspector::BodyContext &context)
{
    FormObjectInspectorModel &model = context.model;
    const FormDefinition *form = model.form();
    // With no form the group's content is left exactly as it was passed in.
    if (!form)
        return;
    // Controls made for one form never serve it under another name: they hold the name.
    group.content.structure =
        model.formName() + QLatin1Char('\n') + structureOf(*form, tableEntries(model.workspace().schema()));
    // Both functions hold the model by reference, so it must outlive them, and they ask it for the
    // form on every call instead of keeping the pointer obtained above.
    group.content.make = [&model] { return makeBody(model); };
    group.content.refresh = [&model](QWidget *made) {
        // Once the form is gone, a refresh leaves the controls with their last values.
        if (const FormDefinition *form = model.form())
            showValues(made, *form);
    };
}

} // namespace brevastol
