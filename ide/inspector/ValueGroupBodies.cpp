/*
 * Builds the editing controls for eight inspector groups and ties them to one form object each.
 * registerValueGroups hands over one builder per group; a builder reads the object to choose a
 * layout, then gives setBody a structure string and a closure that creates the controls. That
 * closure returns a second one, which rereads the object from the model and brings the controls up
 * to date. Edits run the other way, through Reader into the model's updateObject, so the settings
 * live in the model and not in the widgets. The helpers that set toggles, steppers and menus block
 * signals, so a refresh is not mistaken for an edit.
 */
#include "inspector/ValueGroupBodies.h"

#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "inspector/FixedChoicesEditor.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/InspectorLook.h"
#include "inspector/ListGroups.h"
#include "inspector/ListSourcePicker.h"
#include "inspector/ValueGroups.h"
#include "workspace/ProjectWorkspace.h"

#include <QButtonGroup>
#include <QEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Context = FormObjectInspector::BodyContext;
using Entry = ValueGroups::Entry;
using Change = std::function<void(FormObject &)>;

// Dynamic property that marks the labels made by note(), so that changeEvent repaints those and
// leaves captions alone.
const char *const noteProperty = "inspectorNote";

// The colours come from the body: a note's own palette holds the colour it was given.
void paintNote(QLabel *label, const QWidget &body)
{
    label->setFont(InspectorLook::font(body, 10));
    // Starting from the label's current palette keeps its other colour roles; WindowText alone is
    // replaced, in every colour group.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, InspectorLook::tertiary(body));
    label->setPalette(palette);
}

// A group's body: its controls, and how they take the object's current values.
class Body : public QWidget {
public:
    Body()
    {
        // The helpers below append their rows here, so rows stand in the order in which a builder
        // calls them.
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
    }
    QVBoxLayout *column = nullptr;
    // Empty until setBody has run the builder, hence the test in showEvent. It holds plain
    // pointers to this body's controls, so it must not be called once they are gone.
    std::function<void()> showValues;

    // The labels of the picker rows take the width of the widest, so the menus line up.
    void alignLabels()
    {
        QList<QLabel *> labels;
        int widest = 0;
        // Direct children are enough: a caption's row is a layout, not a widget, so the caption's
        // parent is the body itself. Labels inside nested widgets keep their own width.
        for (QLabel *label : findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            // A buddy is what labelled() gives its captions. Notes and plain words such as "From"
            // have none and stay out of the measurement.
            if (!label->buddy())
                continue;
            labels.append(label);
            // The size hint comes from text and font, not from a width fixed earlier, so a second
            // run can shrink the column as well as widen it. Hints of 40, 62 and 55 give all three
            // labels 62.
            widest = std::max(widest, label->sizeHint().width());
        }
        for (QLabel *label : labels)
            label->setFixedWidth(widest);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // These two changes are the ones that outdate what was set by hand: the notes' font and
        // colour, and the fixed caption widths.
        if (event->type() != QEvent::PaletteChange && event->type() != QEvent::FontChange)
            return;
        for (QLabel *label : findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
            // Repainting a note sends change events to the label, not to this body, so the handler
            // does not call itself.
            if (label->property(noteProperty).toBool())
                paintNote(label, *this);
        }
        // Widths measured with the old font would cut captions off or leave a gap, so they are
        // taken anew.
        alignLabels();
    }
    // Some values depend on where the body stands (the pane it belongs to).
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // setBody first shows the values while the body has no parent. Whatever is looked up
        // through the surrounding pane, as the list body does for its button, has to be read again
        // here.
        if (showValues)
            showValues();
    }
};

// Fills in the group's content view from a builder that makes the controls into a body
// and returns how they show the current values.
void setBody(InspectorGroup &group, const QString &structure, std::function<std::function<void()>(Body &)> build)
{
    // Names the layout that the builder is about to make. A refresh sets values but adds or
    // removes no controls, so each condition that decides whether a control exists belongs in this
    // string.
    group.content.structure = structure;
    // Copies build, since the closure is called after setBody has returned.
    group.content.make = [build] {
        auto *body = new Body;
        // The order matters: the builder creates the controls and returns their refresh,
        // alignLabels needs the captions to exist, and the first refresh fills everything in
        // before the body is handed out.
        body->showValues = build(*body);
        body->alignLabels();
        body->showValues();
        // Returned without a parent, so ownership passes to the caller.
        return body;
    };
    // The cast is unchecked: the widget passed in must be one that make returned.
    group.content.refresh = [](QWidget *made) { static_cast<Body *>(made)->showValues(); };
}

// Adds an empty explanatory text that the refresh fills in. Plain text format matters because the
// sentences contain object and field names, which automatic detection might read as markup.
QLabel *note(Body &body)
{
    auto *label = new QLabel(&body);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setProperty(noteProperty, true);
    paintNote(label, body);
    body.column->addWidget(label);
    return label;
}

// Leaves the box unconnected and unchecked: the builder connects its signal, and the refresh sets
// its state through check().
QCheckBox *toggle(Body &body, const QString &title)
{
    auto *box = new QCheckBox(title, &body);
    body.column->addWidget(box);
    return box;
}

// Without the blocker, setChecked would emit toggled and the connected handler would write to the
// model during a refresh.
void check(QCheckBox *box, bool on)
{
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

// Puts a caption and a control in one row and returns the control with its own type, so a caller
// can create and keep it in one expression. The buddy link also tells alignLabels that this
// caption belongs to the aligned column.
template <typename Control>
Control *labelled(Body &body, const QString &title, Control *control)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *label = new QLabel(title, &body);
    label->setBuddy(control);
    row->addWidget(label);
    // The stretch gives the control all the width the caption leaves over.
    row->addWidget(control, 1);
    body.column->addLayout(row);
    return control;
}

// Makes an empty menu; its entries come from fill() at each refresh and its handler from
// onChoose().
QComboBox *picker(Body &body, const QString &title)
{
    auto *menu = new QComboBox(&body);
    // The menu's width hint rests on eight characters rather than on its longest entry, so a long
    // table or field name does not widen the panel.
    menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    menu->setMinimumContentsLength(8);
    return labelled(body, title, menu);
}

// The entries as given, and the stored tag selected; a tag no entry carries selects none.
void fill(QComboBox *menu, const QList<Entry> &entries, const QString &tag)
{
    // Clearing and refilling moves the current index several times; none of those steps should be
    // reported.
    const QSignalBlocker blocker(menu);
    // The items are rebuilt only when a title or tag differs, so an ordinary refresh leaves them
    // in place. Differing counts make this false at once, which keeps the loop below from reading
    // past the end.
    bool same = menu->count() == entries.size();
    for (qsizetype index = 0; same && index < entries.size(); ++index)
        same = menu->itemText(int(index)) == entries.at(index).title
               && menu->itemData(int(index)).toString() == entries.at(index).tag;
    if (!same) {
        menu->clear();
        for (const Entry &entry : entries)
            menu->addItem(entry.title, entry.tag);
    }
    // The search goes by tag, not by title, and the first match wins. With the tags "",
    // "Customers" and "Orders", a stored "Orders" selects index 2, an empty tag selects index 0,
    // and "Invoices" leaves -1, a blank menu.
    int found = -1;
    for (int index = 0; index < menu->count(); ++index) {
        if (menu->itemData(index).toString() == tag) {
            found = index;
            break;
        }
    }
    menu->setCurrentIndex(found);
}

// Uses activated, which reports a choice made by the user and not an index set by code, so fill()
// cannot set off a write. The menu is also the connection's context, so the handler goes when the
// menu does.
void onChoose(QComboBox *menu, std::function<void(const QString &tag)> chosen)
{
    QObject::connect(menu, &QComboBox::activated, menu,
                     [menu, chosen = std::move(chosen)](int index) { chosen(menu->itemData(index).toString()); });
}

// A stepper that shows its value inside a sentence ("Decimals: 2"): the sentence's text
// before and after the number become the box's prefix and suffix.
QSpinBox *stepper(Body &body, const QString &sentence, int minimum, int maximum, int step)
{
    auto *box = new QSpinBox(&body);
    // In "Menu up to %@ records" the mark is at 11, which gives the prefix "Menu up to " and the
    // suffix " records". Without a mark, left(-1) returns the whole sentence, so it all becomes
    // the prefix and the suffix stays empty.
    const qsizetype at = sentence.indexOf(QStringLiteral("%@"));
    box->setPrefix(sentence.left(at));
    box->setSuffix(at < 0 ? QString() : sentence.mid(at + 2));
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    // The value is reported when typing ends, not at each key. Otherwise entering 25 would first
    // store 2.
    box->setKeyboardTracking(false);
    auto *row = new QHBoxLayout;
    row->addWidget(box);
    row->addStretch(1);
    body.column->addLayout(row);
    return box;
}

// The box limits the value to the range set in stepper(). As signals are blocked, a limited value
// is shown but not written back.
void setSteps(QSpinBox *box, qint64 value)
{
    const QSignalBlocker blocker(box);
    box->setValue(int(value));
}

// Ties a body to one object by its id. Closures copy the Reader, yet the model inside is a
// reference and must outlive them. Each read asks the model again and may come back empty, so the
// closures test the result before using it.
struct Reader {
    FormObjectInspectorModel &model;
    QString id;
    std::optional<FormObject> object() const { return model.object(id); }
    const Schema &schema() const { return model.workspace().schema(); }
    void write(const Change &change) const { model.updateObject(id, change); }
    void settings(const std::function<void(ObjectSettings &)> &change) const
    {
        // Both this closure and several callers' closures hold their arguments by reference, which
        // relies on updateObject running the change before it returns.
        model.updateObject(id, [&change](FormObject &object) { change(object.settings); });
    }
};

// --- Value groups

void numberBody(InspectorGroup &group, const Context &context)
{
    // forObjects calls a builder only when an object ID is set, which is what makes this
    // dereference valid here and in the builders below.
    const Reader reader{context.model, *context.objectID};
    const std::optional<FormObject> object = reader.object();
    if (!object)
        return;
    // Read once here to pick the layout. The refresh calls numberRows again for the texts, but
    // which controls exist stays fixed for this body.
    const ValueGroups::NumberRows rows = ValueGroups::numberRows(*object, context.model.form(), reader.schema());
    // Turning on "Show as an amount" moves the deciding case to currency. That changes the
    // structure string, since the currency layout has neither a value label nor a stepper.
    setBody(group, QStringLiteral("number:%1").arg(int(rows.decides)), [reader, decides = rows.decides](Body &body) {
        QCheckBox *amount = toggle(body, T(QStringLiteral("Show as an amount")));
        // Stores an explicit true or false, unlike the toggles further down that go through
        // setTrueOrUnset.
        QObject::connect(amount, &QCheckBox::toggled, amount,
                         [reader](bool on) { reader.settings([on](ObjectSettings &s) { s.isCurrency = on; }); });
        // At most one of these two is created. The other stays null, and the refresh tests for
        // that.
        QLabel *value = nullptr;
        QSpinBox *decimals = nullptr;
        if (decides == ValueGroups::Decimals::field) {
            value = labelled(body, T(QStringLiteral("Decimals")), new QLabel(&body));
        } else if (decides == ValueGroups::Decimals::stepper) {
            decimals = stepper(body, T(QStringLiteral("Decimals: %@")), int(ValueGroups::minimumDecimals),
                               int(ValueGroups::maximumDecimals), 1);
            QObject::connect(decimals, &QSpinBox::valueChanged, decimals,
                             [reader](int steps) { reader.settings([steps](ObjectSettings &s) { s.decimals = steps; }); });
        }
        QLabel *explanation = note(body);
        // If the object is gone by the time this runs, the controls keep what they last showed.
        return [reader, amount, value, decimals, explanation] {
            const std::optional<FormObject> object = reader.object();
            if (!object)
                return;
            const ValueGroups::NumberRows rows = ValueGroups::numberRows(*object, reader.model.form(), reader.schema());
            check(amount, object->settings.isCurrency.value_or(false));
            if (value)
                value->setText(rows.valueText);
            // The stepper value is already clamped, so a stored number outside the range is shown
            // at the nearest end and is not overwritten by the refresh.
            if (decimals)
                setSteps(decimals, rows.stepperValue);
            explanation->setText(rows.note);
        };
    });
}

// Serves the groups whose single control is a text. The function is called with the current object
// at each refresh, so a renamed object appears under its new name in the sentence.
void noteBody(InspectorGroup &group, const Context &context, QString (*text)(const FormObject &))
{
    const Reader reader{context.model, *context.objectID};
    setBody(group, QStringLiteral("note"), [reader, text](Body &body) {
        QLabel *label = note(body);
        return [reader, label, text] {
            if (const std::optional<FormObject> object = reader.object())
                label->setText(text(*object));
        };
    });
}

// The structure string is constant because both states of the toggle use the same controls; only
// the note's wording changes with it.
void progressBody(InspectorGroup &group, const Context &context)
{
    const Reader reader{context.model, *context.objectID};
    setBody(group, QStringLiteral("progress"), [reader](Body &body) {
        QCheckBox *endless = toggle(body, T(QStringLiteral("No known end")));
        QObject::connect(endless, &QCheckBox::toggled, endless, [reader](bool on) {
            // Off removes the setting instead of storing false; the refresh reads an absent value
            // as false.
            reader.settings([on](ObjectSettings &s) { ValueGroups::setTrueOrUnset(s.isIndeterminate, on); });
        });
        QLabel *label = note(body);
        return [reader, endless, label] {
            const std::optional<FormObject> object = reader.object();
            if (!object)
                return;
            check(endless, object->settings.isIndeterminate.value_or(false));
            label->setText(ValueGroups::progressNote(*object));
        };
    });
}

// Three number fields edit the ends and the step of a range. They are plain line edits, so
// parsing, refusing bad text and showing the stored result happen in the handler here.
void rangeBody(InspectorGroup &group, const Context &context)
{
    using End = ValueGroups::RangeEnd;
    const Reader reader{context.model, *context.objectID};
    setBody(group, QStringLiteral("range"), [reader](Body &body) {
        QList<std::pair<QLineEdit *, End>> fields;
        // Borrows body and the field list by reference because it runs only while the controls are
        // being built. The connected handler runs later and therefore copies what it needs.
        const auto numberField = [&body, &fields, reader](QHBoxLayout *row, End end) {
            auto *field = new QLineEdit(&body);
            field->setObjectName(end == End::minimum ? QStringLiteral("from")
                                 : end == End::maximum ? QStringLiteral("to")
                                                       : QStringLiteral("step"));
            field->setFixedWidth(56);
            row->addWidget(field);
            fields.append({field, end});
            QObject::connect(field, &QLineEdit::editingFinished, field, [field, end, reader] {
                const std::optional<FormObject> object = reader.object();
                if (!object)
                    return;
                // Text is read with the field's own locale, the one it is shown with. With a
                // German locale "2,5" is read as 2.5 and shown as "2,5" again.
                const std::optional<double> typed = ValueGroups::readNumber(field->text(), field->locale());
                if (!typed) {
                    // Text that is no number gives the stored value back.
                    field->setText(ValueGroups::shownNumber(ValueGroups::rangeValue(object->settings, end), field->locale()));
                    return;
                }
                reader.settings([end, value = *typed](ObjectSettings &s) { ValueGroups::setRangeValue(s, end, value); });
                // Shows what was stored rather than what was typed: a step below smallestStep
                // comes back raised to it. After Return the field still has the focus and the
                // refresh would skip it, so the handler does this itself.
                if (const std::optional<FormObject> after = reader.object())
                    field->setText(ValueGroups::shownNumber(ValueGroups::rangeValue(after->settings, end), field->locale()));
            });
        };
        auto *range = new QHBoxLayout;
        // These captions have no buddy, so they keep their natural width and stand close to their
        // fields.
        range->addWidget(new QLabel(T(QStringLiteral("From")), &body));
        numberField(range, End::minimum);
        range->addWidget(new QLabel(T(QStringLiteral("to")), &body));
        numberField(range, End::maximum);
        range->addStretch(1);
        body.column->addLayout(range);
        auto *step = new QHBoxLayout;
        step->addWidget(new QLabel(T(QStringLiteral("Step")), &body));
        numberField(step, End::step);
        step->addStretch(1);
        body.column->addLayout(step);
        // The list is copied into the closure, as the local one ends with the builder.
        return [reader, fields] {
            const std::optional<FormObject> object = reader.object();
            if (!object)
                return;
            for (const auto &[field, end] : fields) {
                // A field being edited is left alone; otherwise a refresh would replace a
                // half-typed number.
                if (!field->hasFocus())
                    field->setText(ValueGroups::shownNumber(ValueGroups::rangeValue(object->settings, end), field->locale()));
            }
        };
    });
}

void choicesBody(InspectorGroup &group, const Context &context)
{
    const Reader reader{context.model, *context.objectID};
    const std::optional<FormObject> object = reader.object();
    if (!object)
        return;
    // Two facts shape this layout: radio groups get the "Side by side" toggle, and the field menu
    // needs a table that the schema knows. A stored table name that the schema cannot find gives
    // no field menu.
    const bool isRadio = object->kind == FormObjectKind::radioGroup;
    const bool showsField = ValueGroups::choicesTable(object->settings, reader.schema()).has_value();
    setBody(group, QStringLiteral("choices:%1:%2").arg(isRadio).arg(showsField), [reader, isRadio, showsField](Body &body) {
        QCheckBox *sideBySide = nullptr;
        if (isRadio) {
            sideBySide = toggle(body, T(QStringLiteral("Side by side")));
            QObject::connect(sideBySide, &QCheckBox::toggled, sideBySide, [reader](bool on) {
                reader.settings([on](ObjectSettings &s) { ValueGroups::setTrueOrUnset(s.isHorizontal, on); });
            });
        }
        QComboBox *table = picker(body, T(QStringLiteral("From table")));
        // The "None" entry carries an empty tag, which setChoicesTable turns into an absent
        // setting.
        onChoose(table, [reader](const QString &tag) {
            reader.settings([&tag](ObjectSettings &s) { ValueGroups::setChoicesTable(s, tag); });
        });
        QComboBox *field = nullptr;
        if (showsField) {
            field = picker(body, T(QStringLiteral("Show field")));
            onChoose(field, [reader](const QString &tag) {
                // The tag can be stored as it is, because labelFieldEntries offers no empty entry.
                reader.settings([&tag](ObjectSettings &s) { s.choicesLabelField = tag; });
            });
        }
        // The editor hands back the complete list after a change, and it replaces the stored one.
        // An empty list removes the setting.
        auto *fixed = new FixedChoicesEditor(
            [reader](const QStringList &choices) {
                reader.settings([&choices](ObjectSettings &s) { ValueGroups::setChoices(s, choices); });
            },
            &body);
        body.column->addWidget(fixed);
        return [reader, sideBySide, table, field, fixed] {
            const std::optional<FormObject> object = reader.object();
            if (!object)
                return;
            const ObjectSettings &settings = object->settings;
            if (sideBySide)
                check(sideBySide, settings.isHorizontal.value_or(false));
            // A stored table that is not among the visible ones selects nothing, and the refresh
            // leaves the stored name as it is.
            fill(table, ValueGroups::tableEntries(reader.schema(), T(QStringLiteral("None"))),
                 settings.choicesFromTable.value_or(QString()));
            if (field) {
                // Looked up again because the settings or the schema may have changed since the
                // layout was chosen. If the table is no longer found, the menu keeps its earlier
                // entries.
                if (const std::optional<Table> chosen = ValueGroups::choicesTable(settings, reader.schema()))
                    fill(field, ValueGroups::labelFieldEntries(*chosen), settings.choicesLabelField.value_or(QString()));
                // Unset shows no entry: there is no empty entry to stand for it.
                if (!settings.choicesLabelField)
                    field->setCurrentIndex(-1);
            }
            // The flag says whether a table name is stored, even one the schema does not know.
            // Choosing a table does not erase the fixed choices, so both can be present.
            fixed->setChoices(settings.choices.value_or(QStringList()), settings.choicesFromTable.has_value());
        };
    });
}

// --- List groups

// The strip of the "Buttons" picker; its symbols take the palette's colour again when the
// desktop turns dark.
class EdgeStrip : public QWidget {
public:
    explicit EdgeStrip(QWidget *parent) : QWidget(parent) {}
    void showSymbols()
    {
        // The icon's side follows the font's height, so the symbols grow and shrink with the text.
        const int side = QFontMetrics(InspectorLook::font(*this, 13)).height();
        for (QToolButton *button : findChildren<QToolButton *>()) {
            button->setIconSize(QSize(side, side));
            // The symbol's name is read back from the property that edgePicker set, so the strip
            // needs no list of its own.
            button->setIcon(SymbolImage::icon(button->property("symbol").toString(), InspectorLook::secondary(*this)));
        }
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
            showSymbols();
    }
};

// The segmented "Buttons" picker: one symbol per edge, the help text as its tooltip.
QWidget *edgePicker(Body &body, const Reader &reader, QButtonGroup *&buttons)
{
    auto *strip = new EdgeStrip(&body);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Returned through the reference parameter so that the refresh can check the stored edge. The
    // strip owns the group, which therefore lives as long as its buttons.
    buttons = new QButtonGroup(strip);
    buttons->setExclusive(true);
    for (const RowActionEdge edge : RowActionEdge::allCases()) {
        auto *button = new QToolButton(strip);
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setProperty("symbol", edge.symbolName());
        button->setToolTip(ListGroups::edgeHelp(edge));
        button->setAccessibleName(ListGroups::edgeHelp(edge));
        // The edge's enum value doubles as the button's ID. The click handler turns the ID back
        // into an edge, and the refresh uses it to find the button.
        buttons->addButton(button, int(RowActionEdge::Case(edge)));
        row->addWidget(button);
    }
    // Has to follow the loop, since it gives icons to the buttons that exist at that moment.
    strip->showSymbols();
    // idClicked reports clicks, not setChecked, so showing the stored edge does not write it
    // again.
    QObject::connect(buttons, &QButtonGroup::idClicked, strip, [reader](int id) {
        reader.settings([id](ObjectSettings &s) { s.rowActionEdge = RowActionEdge(RowActionEdge::Case(id)); });
    });
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return strip;
}

void listBody(InspectorGroup &group, const Context &context)
{
    const Reader reader{context.model, *context.objectID};
    const std::optional<FormObject> object = reader.object();
    if (!object)
        return;
    // The "Buttons" row exists only for lists with bar actions, so this flag is part of the
    // structure string.
    const bool hasBar = ListGroups::hasBarActions(*object);
    setBody(group, QStringLiteral("list:%1").arg(hasBar), [reader, hasBar](Body &body) {
        // The picker changes the object through write(), which passes the whole FormObject and not
        // just its settings.
        auto *source = new ListSourcePicker([reader](const Change &change) { reader.write(change); }, &body);
        body.column->addWidget(source);
        QLabel *summary = note(body);
        // Overrides the wrapping that note() turned on, so the summary stays on one line.
        summary->setWordWrap(false);
        QButtonGroup *edges = nullptr;
        if (hasBar) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(new QLabel(T(QStringLiteral("Buttons")), &body));
            // The call also fills in edges, which stays null when there is no bar; the refresh
            // tests it for that reason.
            row->addWidget(edgePicker(body, reader, edges));
            row->addStretch(1);
            body.column->addLayout(row);
        }
        auto *configure = new QPushButton(T(QStringLiteral("Configure list…")), &body);
        // Inside a dialog an auto-default button would be pressed by Return, for instance when a
        // text entry is being finished.
        configure->setAutoDefault(false);
        configure->setFont(InspectorLook::font(*configure, 11));
        auto *buttonRow = new QHBoxLayout;
        buttonRow->addWidget(configure);
        buttonRow->addStretch(1);
        body.column->addLayout(buttonRow);
        QObject::connect(configure, &QPushButton::clicked, configure, [reader, configure] {
            const std::optional<FormObject> object = reader.object();
            // Looked up at the click and not while building, because the body has no parent when
            // its controls are made.
            FormObjectInspector *inspector = FormObjectInspector::of(configure);
            if (object && inspector)
                inspector->configureList(object->name);
        });
        return [reader, source, summary, edges, configure] {
            const std::optional<FormObject> object = reader.object();
            const FormDefinition *form = reader.model.form();
            // The source picker and the configure check both need the form, so without one nothing
            // in this body is updated.
            if (!object || !form)
                return;
            source->showSource(*object, *form, reader.schema());
            summary->setText(ListGroups::listSummary(*object));
            if (edges) {
                const QSignalBlocker blocker(edges);
                // Checking one button unchecks the others, as the group is exclusive. An edge
                // without a button of its own gives null and leaves the selection unchanged.
                if (QAbstractButton *button = edges->button(int(RowActionEdge::Case(ListGroups::shownEdge(*object)))))
                    button->setChecked(true);
            }
            const FormObjectInspector *inspector = FormObjectInspector::of(configure);
            // Visibility depends on the surrounding inspector, which may be absent on the first
            // pass. The button then counts as visible, and the refresh in showEvent decides again.
            configure->setVisible(!inspector || inspector->canConfigureLists());
            // Hidden and disabled are separate answers: the inspector decides whether lists can be
            // configured at all, the object, form and schema whether this one can.
            configure->setEnabled(ListGroups::canConfigure(*object, *form, reader.schema()));
        };
    });
}

void recordPickerBody(InspectorGroup &group, const Context &context)
{
    const Reader reader{context.model, *context.objectID};
    const std::optional<FormObject> object = reader.object();
    if (!object)
        return;
    // These three facts decide which optional rows exist, and all of them go into the structure
    // string. Ticking "Allow creating records", for example, changes the third part, and the
    // layout for that string has a "New record form" menu.
    const bool limit = ListGroups::showsMenuLimit(object->settings);
    const bool fields = ListGroups::pickerTable(*object, context.model.form(), reader.schema()).has_value();
    const bool creating = object->settings.allowsCreating.value_or(false);
    const QString structure = QStringLiteral("record:%1:%2:%3").arg(limit).arg(fields).arg(creating);
    setBody(group, structure, [reader, limit, fields, creating](Body &body) {
        QComboBox *style = picker(body, T(QStringLiteral("Style")));
        onChoose(style, [reader](const QString &tag) {
            const std::optional<RecordPickerStyle> chosen = RecordPickerStyle::fromRawValue(tag);
            // A tag that names no known style is ignored and the stored style stays.
            if (chosen)
                reader.settings([chosen](ObjectSettings &s) { ListGroups::setStyle(s, *chosen); });
        });
        QSpinBox *menuLimit = nullptr;
        if (limit) {
            menuLimit = stepper(body, T(QStringLiteral("Menu up to %@ records")), int(ListGroups::minimumMenuLimit),
                                int(ListGroups::maximumMenuLimit), int(ListGroups::menuLimitStep));
            QObject::connect(menuLimit, &QSpinBox::valueChanged, menuLimit, [reader](int value) {
                reader.settings([value](ObjectSettings &s) { ListGroups::setMenuLimit(s, value); });
            });
        }
        QComboBox *table = picker(body, T(QStringLiteral("From table")));
        onChoose(table, [reader](const QString &tag) {
            reader.settings([&tag](ObjectSettings &s) { ListGroups::setText(s.choicesFromTable, tag); });
        });
        QComboBox *label = nullptr;
        QComboBox *detail = nullptr;
        // Both menus list fields of the picked table, so they exist only if that table was found.
        if (fields) {
            label = picker(body, T(QStringLiteral("Show field")));
            onChoose(label, [reader](const QString &tag) {
                reader.settings([&tag](ObjectSettings &s) { ListGroups::setText(s.choicesLabelField, tag); });
            });
            detail = picker(body, T(QStringLiteral("Detail line")));
            onChoose(detail, [reader](const QString &tag) {
                reader.settings([&tag](ObjectSettings &s) { ListGroups::setText(s.detailField, tag); });
            });
        }
        QCheckBox *empty = toggle(body, T(QStringLiteral("Allow no selection")));
        QObject::connect(empty, &QCheckBox::toggled, empty, [reader](bool on) {
            // Stored as true or not at all, like the toggle for creating records below.
            reader.settings([on](ObjectSettings &s) { ValueGroups::setTrueOrUnset(s.allowsEmpty, on); });
        });
        QCheckBox *create = toggle(body, T(QStringLiteral("Allow creating records")));
        QObject::connect(create, &QCheckBox::toggled, create, [reader](bool on) {
            reader.settings([on](ObjectSettings &s) { ValueGroups::setTrueOrUnset(s.allowsCreating, on); });
        });
        QComboBox *createForm = nullptr;
        if (creating) {
            createForm = picker(body, T(QStringLiteral("New record form")));
            onChoose(createForm, [reader](const QString &tag) {
                reader.settings([&tag](ObjectSettings &s) { ListGroups::setText(s.createFormName, tag); });
            });
        }
        QComboBox *openForm = picker(body, T(QStringLiteral("Open in")));
        onChoose(openForm, [reader](const QString &tag) {
            reader.settings([&tag](ObjectSettings &s) { ListGroups::setText(s.openFormName, tag); });
        });
        QLabel *openNote = note(body);
        // Captures the Reader and the control pointers by value. Rows that were left out are
        // captured as null pointers, hence the tests before menuLimit, label, detail and
        // createForm are used.
        return [=] {
            const std::optional<FormObject> object = reader.object();
            if (!object)
                return;
            const ObjectSettings &settings = object->settings;
            const FormDefinition *form = reader.model.form();
            const Schema &schema = reader.schema();
            const QMap<QString, FormDefinition> &forms = reader.model.workspace().forms();
            // Shows the style that ListGroups derives from the settings rather than the raw
            // setting, so the menu has a value to show even when none is stored.
            fill(style, ListGroups::styleEntries(), ListGroups::shownStyle(settings).rawValue());
            if (menuLimit)
                setSteps(menuLimit, ListGroups::shownMenuLimit(settings));
            fill(table, ListGroups::tableChoices(schema), settings.choicesFromTable.value_or(QString()));
            // The table is looked up again for the current object. If it is not found, the two
            // field menus keep their earlier entries.
            if (const std::optional<Table> picked = ListGroups::pickerTable(*object, form, schema)) {
                if (label)
                    fill(label, ListGroups::fieldChoices(*picked, T(QStringLiteral("Automatic"))),
                         settings.choicesLabelField.value_or(QString()));
                if (detail)
                    fill(detail, ListGroups::fieldChoices(*picked, T(QStringLiteral("None"))),
                         settings.detailField.value_or(QString()));
            }
            check(empty, settings.allowsEmpty.value_or(false));
            check(create, settings.allowsCreating.value_or(false));
            // Created only if creating records was allowed when the body was built, so the toggle
            // above can already be on while this is null.
            if (createForm)
                fill(createForm, ListGroups::formChoices(*object, form, schema, forms, T(QStringLiteral("None"))),
                     settings.createFormName.value_or(QString()));
            fill(openForm, ListGroups::formChoices(*object, form, schema, forms, T(QStringLiteral("No button"))),
                 settings.openFormName.value_or(QString()));
            openNote->setText(ListGroups::openNote(settings));
        };
    });
}

// A body is added only for a selected object: these groups belong to objects.
FormObjectInspector::GroupBody forObjects(void (*body)(InspectorGroup &, const Context &))
{
    // Adapts a plain function to the inspector's GroupBody. Without a selected object the group's
    // content is left as it was.
    return [body](InspectorGroup &group, const Context &context) {
        if (context.objectID)
            body(group, context);
    };
}

} // namespace

// Hands one builder per group key to the inspector. No widget is created here: a builder needs a
// group and a context, and the controls come later still, when the make closure runs.
void registerValueGroups()
{
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.number"), forObjects(numberBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.password"),
                                      forObjects([](InspectorGroup &group, const Context &context) {
                                          // noteBody takes a third argument, so a lambda supplies
                                          // it. The lambda captures nothing and can therefore
                                          // convert to the function pointer that forObjects
                                          // expects.
                                          noteBody(group, context, ValueGroups::passwordNote);
                                      }));
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.search"),
                                      forObjects([](InspectorGroup &group, const Context &context) {
                                          noteBody(group, context, ValueGroups::searchNote);
                                      }));
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.progress"), forObjects(progressBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.range"), forObjects(rangeBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.choices"), forObjects(choicesBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.list"), forObjects(listBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.recordField"), forObjects(recordPickerBody));
}

} // namespace brevastol
