/*
 * Builds the controls of the inspector's content, layout, appearance, behavior and pages groups,
 * and the anchor editor used by the layout group. A body function returns a view made of a
 * structure text, which carries what the set of controls depends on, and a builder. The builder
 * creates the controls, connects them to changes made through the model or ObjectGroupRules, and
 * ends by setting the body's show function. That function looks the object up again by its id and
 * puts the stored values into the controls without writing them back. The handlers hold the model
 * by reference, so it must outlive the controls.
 */
#include "inspector/ObjectGroupBodies.h"

#include "FormModel/Look/FormBackground.h"
#include "FormModel/Look/StyleSheet.h"
#include "FormModel/TabPage.h"
#include "Kit/LookColors.h"
#include "Kit/SoftControl.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "inspector/CompactNumberField.h"
#include "inspector/FormObjectInspector.h"
#include "inspector/InspectorLook.h"
#include "inspector/KindRows.h"
#include "inspector/ObjectGroupRules.h"
#include "workspace/EditorTab.h"
#include "workspace/ProjectWorkspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace brevastol {

namespace {

using LookField = ObjectGroupRules::LookField;

// A body whose `show` puts the object's current values into the controls `make` built.
// Some colours depend on the values (a refused name, a warning), so `show` runs again
// when the palette changes, after the labels' fixed tints have followed it.
class Body : public KindBody {
protected:
    // The base class goes first so that show works with the new palette. The test for an empty
    // show is needed because a builder that no longer finds its object returns before setting one.
    // The show functions here recolour child widgets and not the body itself, so running them does
    // not bring this event back.
    void changeEvent(QEvent *event) override
    {
        KindBody::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && show)
            show();
    }
};

// Turns a builder into the factory that KindBody::view expects. The builder is copied into the
// factory, which makes a new Body at each call, so a builder must not keep controls from an
// earlier run. The Body has no parent yet when the builder fills it.
InspectorGroup::View view(const QString &structure, std::function<void(Body *)> build)
{
    return KindBody::view(structure, [build] {
        auto *body = new Body;
        build(body);
        return body;
    });
}

// Written as a function of a widget, like orange and styleBadge below, so that it can be passed as
// a tint and asked again for the colour when the palette has changed.
QColor red(const QWidget &widget)
{
    return LookColors::from(widget.palette()).hue(LookColors::Hue::red);
}

QColor orange(const QWidget &widget)
{
    return LookColors::from(widget.palette()).hue(LookColors::Hue::orange);
}

// The name of the style a value comes from: the accent, a little faded.
QColor styleBadge(const QWidget &widget)
{
    QColor tint = InspectorLook::accent(widget);
    tint.setAlphaF(0.8f);
    return tint;
}

// Installs the layout on the widget it is given, so that widget must not have a layout yet. The
// behavior body, which already has a column, therefore passes a separate child widget.
QFormLayout *formLayout(QWidget *body)
{
    auto *form = new QFormLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

// Takes a function for the colour instead of a fixed colour, so the label's tint can be worked out
// again from the palette in force.
QLabel *note(const QString &text, QWidget *parent, KindBody::Tint tint)
{
    QLabel *label = KindRows::note(text, parent);
    KindBody::tint(label, tint);
    return label;
}

// Changes one role in a copy of the widget's palette and sets it back. From then on the widget
// holds that colour itself and no longer takes it from its parent, so callers have to run this
// again after a palette change.
void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Adds a row whose text is written at each keystroke. The signal textEdited comes from the user's
// editing and not from setText, so show can fill the field without causing a write. The typed text
// goes through ObjectGroupRules::storedText first, which decides what is stored. The field is
// created without a parent and gets one through the layout.
QLineEdit *textRow(QFormLayout *form, const QString &label, std::function<void(const std::optional<QString> &)> write)
{
    auto *field = new QLineEdit;
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [write](const QString &text) { write(ObjectGroupRules::storedText(text)); });
    form->addRow(label, field);
    return field;
}

// One segment of a segment bar: its title or its symbol, on a raised pill while chosen,
// the way the form's own segmented controls look (SoftSegments). Drawn from the palette
// each time, so it follows the desktop turning dark.
class SegmentButton : public QAbstractButton {
public:
    // Checkable is what lets a button group keep one segment chosen. With Qt::TabFocus a segment
    // is reached with the Tab key, while a mouse click leaves the focus where it was.
    SegmentButton(QString symbol, QWidget *parent) : QAbstractButton(parent), m_symbol(std::move(symbol))
    {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The size follows the font. With a font 16 pixels high the segment is 24 high; one with a
    // symbol is then 32 wide, and one with a title 40 pixels wide is 58 wide. The symbol wins when
    // both are present.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const int height = metrics.height() + 8;
        if (!m_symbol.isEmpty())
            return {height + 8, height};
        return {metrics.horizontalAdvance(text()) + 18, height};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Paints from the back to the front: the pill, then the focus ring, then the symbol or the
    // title. A chosen segment keeps its raised pill while pressed, because the checked state is
    // tested before the pressed one. A segment in neither state draws no ground, so the bar behind
    // it shows through.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const LookColors look = LookColors::from(palette());
        const QRectF pill = QRectF(rect()).adjusted(SoftControl::pillInset, SoftControl::pillInset,
                                                    -SoftControl::pillInset, -SoftControl::pillInset);
        painter.setPen(Qt::NoPen);
        // The shadow is the same pill moved down a little, and it has to be drawn before the pill
        // that covers most of it.
        if (isChecked()) {
            QColor shade(0, 0, 0);
            shade.setAlphaF(float(SoftControl::pillShadowStrength));
            painter.setBrush(shade);
            painter.drawRoundedRect(pill.translated(0, SoftControl::pillShadowOffset), SoftControl::pillRadius,
                                    SoftControl::pillRadius);
            painter.setBrush(look.controlBackground);
            painter.drawRoundedRect(pill, SoftControl::pillRadius, SoftControl::pillRadius);
        } else if (isDown()) {
            painter.setBrush(SoftControl::fill(true, look));
            painter.drawRoundedRect(pill, SoftControl::pillRadius, SoftControl::pillRadius);
        }
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(look.accent, 1));
            painter.drawRoundedRect(pill, SoftControl::pillRadius, SoftControl::pillRadius);
        }
        // Disabled is tested first, so a segment that is chosen and disabled still gets the
        // faintest ink.
        const QColor ink = !isEnabled() ? look.tertiaryLabel : isChecked() ? look.label : look.secondaryLabel;
        if (!m_symbol.isEmpty()) {
            // The symbol is a centred square with 4 pixels of room at the shorter sides. In a
            // segment of 32 by 24 the side is 16 and the corner lies at 8, 4.
            const double side = std::min(width(), height()) - 8;
            const QRectF symbol(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
            SymbolImage::paint(painter, symbol, m_symbol, ink);
            return;
        }
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    QString m_symbol;
};

// The bar under the segments: the faint rounded ground of a segmented control.
class SegmentBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SoftControl::fill(false, LookColors::from(palette())));
        painter.drawRoundedRect(QRectF(rect()), SoftControl::radius, SoftControl::radius);
    }
};

// A row of checkable segments that behaves as one segmented control.
struct Segments {
    QWidget *widget = nullptr;
    // Null until segments() fills the struct. The show functions test it to find out whether the
    // object's kind has this row at all.
    QButtonGroup *group = nullptr;
    // Needs a group, so callers check it first. An index without a button leaves the present
    // choice as it is. The group's signals are held back while the button is checked, so showing a
    // stored value reports nothing to listeners of the group.
    void select(int index) const
    {
        const QSignalBlocker blocker(group);
        if (QAbstractButton *button = group->button(index))
            button->setChecked(true);
    }
};

// Builds a bar whose segments have their position as id, so with three segments a click on the
// last calls chosen with 2. The handler is tied to idClicked, which comes from clicks and not from
// select(). It also comes when the chosen segment is clicked again, so a handler must cope with a
// choice that is already in force. The help list may be shorter than the segments; those beyond
// its end get no tooltip.
Segments segments(const QList<std::pair<QString, QString>> &titlesAndSymbols, const QStringList &help,
                  std::function<void(int)> chosen)
{
    Segments made;
    made.widget = new SegmentBar;
    auto *row = new QHBoxLayout(made.widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    made.group = new QButtonGroup(made.widget);
    for (qsizetype index = 0; index < titlesAndSymbols.size(); ++index) {
        const auto &[title, symbol] = titlesAndSymbols[index];
        auto *button = new SegmentButton(symbol, made.widget);
        if (symbol.isEmpty())
            button->setText(title);
        if (index < help.size()) {
            button->setToolTip(help[index]);
            button->setAccessibleName(help[index]);
        }
        // The id is given explicitly because a QButtonGroup otherwise hands out negative ids of
        // its own, and both the handlers and select() count from 0.
        made.group->addButton(button, int(index));
        row->addWidget(button);
    }
    // The form layout widens fields that are able to grow. Maximum keeps the bar as wide as its
    // segments need.
    made.widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QObject::connect(made.group, &QButtonGroup::idClicked, made.widget, [chosen](int id) { chosen(id); });
    return made;
}

// The row belongs to nothing yet: the caller has to add it to a layout, which then takes it over
// together with its widgets.
QHBoxLayout *controlRow()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

// Commits when editing ends, by Return or by leaving the field, and not at each key. A text that
// is not a number is not committed. Because the modified mark is cleared in both cases, the next
// showNumber replaces a text such as "abc" with the stored value.
QLineEdit *numberField(QWidget *parent, std::function<void(double)> commit)
{
    auto *field = new QLineEdit(parent);
    field->setFixedWidth(44);
    field->setAlignment(Qt::AlignRight);
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, commit] {
        bool isNumber = false;
        // Read with the field's own locale, the one showNumber writes with. The two must stay the
        // same: where the comma is the decimal sign, 12.5 is shown as "12,5" and has to be read
        // back as 12.5.
        const double value = field->locale().toDouble(field->text(), &isNumber);
        // Committed: the next refresh may show what was stored (0 shows the inherited size).
        field->setModified(false);
        if (isNumber)
            commit(value);
    });
    return field;
}

// A stepper beside a number field: a small up arrow over a small down arrow, as one
// control the height of the field.
QWidget *stepper(QWidget *parent, std::function<void(int step)> stepped)
{
    auto *made = new QWidget(parent);
    auto *arrows = new QVBoxLayout(made);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    // An arrow reports a direction and not a value. The caller adds it to the size it shows, so at
    // 13 the upper arrow asks for 14 and the lower one for 12. The order of the list puts the
    // upper arrow first in the column.
    for (int step : {1, -1}) {
        auto *arrow = new QToolButton(made);
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRaise(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setFixedSize(16, 11);
        arrow->setIconSize(QSize(7, 7));
        arrow->setObjectName(step > 0 ? QStringLiteral("larger") : QStringLiteral("smaller"));
        arrow->setAccessibleName(step > 0 ? T(QStringLiteral("Larger")) : T(QStringLiteral("Smaller")));
        QObject::connect(arrow, &QToolButton::clicked, arrow, [stepped, step] { stepped(step); });
        arrows->addWidget(arrow);
    }
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

// Shows a value with up to six significant digits and no trailing zeros, so 12.0 appears as "12".
void showNumber(QLineEdit *field, double value)
{
    const QString text = field->locale().toString(value, 'g', 6);
    // A text the user is still typing is left alone, since a refresh from another change would
    // otherwise wipe it. An equal text is not set again either, which keeps the cursor and the
    // selection in place.
    if ((field->hasFocus() && field->isModified()) || field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    field->setText(text);
}

// --- Content

InspectorGroup::View contentBody(FormObjectInspectorModel &model, const QString &id)
{
    // Looked up here for the structure text and once more in the builder, because the object may
    // have changed or gone between the two. An id without an object gives an empty view.
    const std::optional<FormObject> object = model.object(id);
    if (!object)
        return {};
    const QStringList choices = ObjectGroupRules(model).bindingChoices(*object);
    // The kind decides which rows exist and the choices fill the binding menu when it is built, so
    // both are in the structure text. The name and the other values are left out, since show keeps
    // them up to date in the existing controls.
    return view(object->kind.rawValue() + QLatin1Char('\n') + choices.join(QLatin1Char('\n')), [&model, id, choices](Body *body) {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        const FormObjectKind kind = object->kind;
        QFormLayout *form = formLayout(body);
        // Holds the id and not the object, so a change is applied to what the model holds at that
        // moment.
        const auto write = [&model, id](auto change) { model.updateObject(id, change); };

        auto *name = new QLineEdit(body);
        name->setObjectName(QStringLiteral("name"));
        name->setText(object->name);
        QLabel *problem = note(QString(), body, &red);
        problem->hide();
        form->addRow(T(QStringLiteral("Name")), name);
        form->addRow(problem);
        // The name the field was last filled for. Comparing it with the object's name tells show
        // that a rename has taken place. It is shared because a lambda captures by copy, and a
        // plain string in show could not be changed there.
        auto shownName = std::make_shared<QString>(object->name);
        // Whether the typed name is refused at the moment. showProblem writes it and colourName
        // reads it, also long after the typing, when a palette change runs show again. Both
        // lambdas have to see the same flag.
        auto refused = std::make_shared<bool>(false);
        // Red while the typed name is refused; otherwise the field takes the palette's colours.
        const auto colourName = [body, name, refused] {
            if (*refused)
                setColour(name, QPalette::Text, red(*body));
            else
                name->setPalette(QPalette());
        };
        // Shows a refusal, or clears it when given no message. The flag must be set before
        // colourName runs, because the colour is chosen from it.
        const auto showProblem = [name, problem, refused, colourName](const std::optional<QString> &message) {
            *refused = message.has_value();
            colourName();
            problem->setText(message.value_or(QString()));
            problem->setVisible(message.has_value());
        };
        // Typing checks the name and changes nothing in the model, so the refusal appears while
        // the name is being written.
        QObject::connect(name, &QLineEdit::textEdited, name, [&model, id, showProblem](const QString &text) {
            showProblem(ObjectGroupRules(model).nameProblem(id, text));
        });
        // A rename moves scripts and translations, so it waits for Return or leaving the field.
        QObject::connect(name, &QLineEdit::editingFinished, name, [&model, id, name, showProblem] {
            // Leaving the field without a change ends here, as does an object deleted in the
            // meantime; neither may start a rename.
            const std::optional<FormObject> current = model.object(id);
            if (!current || name->text() == current->name)
                return;
            ObjectGroupRules rules(model);
            // Checked once more at the moment of the rename, because the other names in the form
            // may have changed since the last key.
            if (const std::optional<QString> refusal = rules.nameProblem(id, name->text())) {
                showProblem(refusal);
                return;
            }
            // The rename can still fail after the check. The error is caught here, since an
            // exception must not leave a Qt signal handler, and its text appears in the same place
            // as a refusal.
            try {
                rules.renameObject(id, name->text());
            } catch (const BrevastolError &error) {
                showProblem(error.description());
            }
        });

        QComboBox *binding = nullptr;
        QLabel *belongs = nullptr;
        if (ObjectGroupRules::showsBinding(kind)) {
            binding = new QComboBox(body);
            // "Nothing" has to stay at index 0: the handler below reads index 0 as no binding, and
            // show selects it when no path is stored.
            binding->addItem(T(QStringLiteral("Nothing")));
            binding->addItems(choices);
            form->addRow(T(QStringLiteral("Shows")), binding);
            QObject::connect(binding, &QComboBox::activated, binding, [write, binding](int index) {
                // The path is the entry's own text. With the choices name and city, index 2 stores
                // city and index 0 stores no binding.
                const std::optional<QString> path = index <= 0 ? std::nullopt : std::optional(binding->itemText(index));
                write([path](FormObject &object) { object.binding = path; });
            });
            // The note is made for these two kinds and is shown or hidden later by show, since it
            // depends on the path that is bound.
            if (kind == FormObjectKind::popupMenu || kind == FormObjectKind::recordField) {
                belongs = note(T(QStringLiteral("Choosing from the list sets which record this one belongs to.")), body,
                               &InspectorLook::secondary);
                form->addRow(belongs);
            }
        }
        // From here on a pointer stays null, and a Segments keeps a null group, when the kind has
        // no such row. The show function tests each of them before use.
        QLineEdit *text = nullptr;
        if (const std::optional<QString> label = ObjectGroupRules::textLabel(kind)) {
            text = textRow(form, *label, [write](const std::optional<QString> &value) {
                write([value](FormObject &object) { object.text = value; });
            });
        }
        QLineEdit *caption = nullptr;
        Segments sits;
        if (ObjectGroupRules::showsCaption(kind)) {
            caption = textRow(form, T(QStringLiteral("Caption")), [write](const std::optional<QString> &value) {
                write([value](FormObject &object) { object.caption = value; });
            });
            QList<std::pair<QString, QString>> symbols;
            // The segments follow the order of CaptionPosition::allCases, and the handler turns an
            // index back into a position through the same list. The help texts below are matched
            // by index too, so a new or moved case needs its text at the same place.
            for (CaptionPosition position : CaptionPosition::allCases())
                symbols.append({QString(), position.symbolName()});
            sits = segments(symbols,
                            {T(QStringLiteral("Above the field")), T(QStringLiteral("Beside the field")),
                             T(QStringLiteral("No caption"))},
                            [write](int index) {
                                const CaptionPosition position = CaptionPosition::allCases().value(index);
                                write([position](FormObject &object) { object.settings.captionPosition = position; });
                            });
            form->addRow(T(QStringLiteral("Sits")), sits.widget);
        }
        QLineEdit *placeholder = nullptr;
        if (const std::optional<QString> label = ObjectGroupRules::placeholderLabel(kind)) {
            placeholder = textRow(form, *label, [write](const std::optional<QString> &value) {
                write([value](FormObject &object) { object.settings.placeholder = value; });
            });
        }
        QPushButton *symbol = nullptr;
        if (ObjectGroupRules::showsSymbol(kind)) {
            symbol = new QPushButton(body);
            form->addRow(T(QStringLiteral("Symbol")), symbol);
            // The pane is looked up from the button at the time of the click. The second argument
            // says what receives the symbol: here the object itself, while a page in pagesBody
            // passes a target such as "page:0".
            QObject::connect(symbol, &QPushButton::clicked, symbol, [id, symbol] {
                if (FormObjectInspector *pane = FormObjectInspector::of(symbol))
                    pane->chooseSymbol(id, id);
            });
        }

        // Runs after changes to the object and after a palette change, so it must not write to the
        // model. If the object is gone the controls stay as they are.
        body->show = [&model, id, name, shownName, showProblem, colourName, binding, belongs, text, caption, sits,
                      placeholder, symbol] {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            // A rename made in this field comes through here as well. After total becomes sum,
            // shownName still holds total, so the new name is recorded and an old refusal is
            // cleared.
            if (object->name != *shownName) {
                // Renamed from outside (an undo, the designer): what was typed for the old name goes.
                *shownName = object->name;
                const QSignalBlocker blocker(name);
                name->setText(object->name);
                showProblem(std::nullopt);
            } else if (!name->hasFocus() && !ObjectGroupRules(model).nameProblem(id, name->text())) {
                // A text that is acceptable but was not kept goes back to the stored name once the
                // field has lost the focus. A refused text stays, together with its message, so
                // that it can be corrected.
                KindRows::setText(name, object->name);
            }
            ObjectGroupRules rules(model);
            if (binding) {
                const QSignalBlocker blocker(binding);
                // A stored path that is not offered shows no choice and stays as stored.
                binding->setCurrentIndex(object->binding ? binding->findText(*object->binding, Qt::MatchExactly) : 0);
                // The note makes sense while the bound path is one of those that set which record
                // this one belongs to, so it follows the stored binding at each refresh.
                if (belongs)
                    belongs->setVisible(object->binding && rules.belongsToChoices().contains(*object->binding));
            }
            if (text)
                KindRows::setText(text, object->text.value_or(QString()));
            if (caption)
                KindRows::setText(caption, object->caption.value_or(QString()));
            // An absent position is shown as above without being stored. The cast is used as a
            // segment index, so the values of the cases must match their places in allCases.
            if (sits.group)
                sits.select(int(CaptionPosition::Case(object->settings.captionPosition.value_or(CaptionPosition::above))));
            if (placeholder)
                KindRows::setText(placeholder, object->settings.placeholder.value_or(QString()));
            if (symbol) {
                const std::optional<QString> &chosen = object->settings.symbolName;
                symbol->setText(chosen ? *chosen : T(QStringLiteral("Choose…")));
                // A name that is absent or empty gets the dashed placeholder icon, so the button
                // is never left without a picture to click on.
                symbol->setIcon(SymbolImage::icon(chosen && !chosen->isEmpty() ? *chosen : QStringLiteral("plus.square.dashed")));
            }
            // Repeated at the end because a palette change runs show while the name is the same,
            // and the red of a refused name has to be taken from the new palette.
            colourName();
        };
    });
}

// --- Layout

InspectorGroup::View layoutBody(FormObjectInspectorModel &model, const QString &id)
{
    // The same controls suit any object, so the structure text is constant and the object is not
    // looked up until show runs.
    return view(QStringLiteral("layout"), [&model, id](Body *body) {
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *numbers = controlRow();
        // Pairs each label with the member it edits, so one loop serves the four numbers: 120
        // entered in W sets width to 120. The fields are made in this order, and show relies on it
        // to match field and member by index.
        const QList<std::pair<QString, double FormObject::*>> fields{
            {QStringLiteral("X"), &FormObject::x}, {QStringLiteral("Y"), &FormObject::y},
            {QStringLiteral("W"), &FormObject::width}, {QStringLiteral("H"), &FormObject::height}};
        QList<CompactNumberField *> made;
        for (const auto &[label, member] : fields) {
            auto *field = new CompactNumberField(label, 0, body);
            QObject::connect(field, &CompactNumberField::valueEdited, field, [&model, id, member](double value) {
                model.updateObject(id, [member, value](FormObject &object) { object.*member = value; });
            });
            numbers->addWidget(field);
            made.append(field);
        }
        column->addLayout(numbers);
        // The editor hands over a complete set of anchors and not the one that changed, so the
        // object's anchors are replaced as a whole.
        auto *anchors = new AnchorEditor([&model, id](const Anchors &value) {
            model.updateObject(id, [value](FormObject &object) { object.anchors = value; });
        }, body);
        column->addWidget(anchors);
        body->show = [&model, id, made, anchors, fields] {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            for (qsizetype index = 0; index < made.size(); ++index)
                made[index]->setValue((*object).*(fields[index].second));
            anchors->setAnchors(object->anchors);
        };
    });
}

// --- Appearance

QWidget *styleMark(FormObjectInspectorModel &model, const QString &id, const FormObject &object, LookField field,
                   QWidget *parent)
{
    // There are three outcomes. When no style decides this value the result is null and the
    // callers add nothing. When a style decides it and the object has no value of its own, a badge
    // names the style. When the object's own value covers the style's, a button offers the way
    // back. The mark is made once by the builder and not updated by show, so both questions asked
    // here also go into appearanceStructure.
    const std::optional<QString> source = ObjectGroupRules(model).decidingStyle(object, field);
    if (!source)
        return nullptr;
    if (!ObjectGroupRules::hasOwn(object, field)) {
        auto *badge = new QLabel(*source, parent);
        badge->setTextFormat(Qt::PlainText);
        badge->setFont(InspectorLook::font(*parent, 9));
        KindBody::tint(badge, &styleBadge);
        badge->setToolTip(T(QStringLiteral("From the style “%@”"), *source));
        return badge;
    }
    auto *reset = new QToolButton(parent);
    reset->setAutoRaise(true);
    reset->setIcon(SymbolImage::icon(QStringLiteral("arrow.uturn.backward.circle.fill"), InspectorLook::accent(*parent)));
    reset->setToolTip(T(QStringLiteral("Back to “%@”"), *source));
    reset->setAccessibleName(reset->toolTip());
    QObject::connect(reset, &QToolButton::clicked, reset,
                     [&model, id, field] { ObjectGroupRules(model).resetToStyle(id, field); });
    return reset;
}

// Collects what the appearance controls are built from, because show updates values but does not
// add or remove marks, colour wells or menu entries. A new condition in the builder that depends
// on the object or the styles needs its part here as well.
QString appearanceStructure(FormObjectInspectorModel &model, const FormObject &object)
{
    ObjectGroupRules rules(model);
    QStringList parts{object.kind.rawValue(), ObjectGroupRules::showsCorners(object) ? QStringLiteral("corners") : QString()};
    // The style menu is filled by the builder, so a style that is added, removed, renamed or moved
    // has to change the text.
    for (const ObjectStyle &style : model.workspace().styles().styles)
        parts.append(style.id.toString() + style.name);
    parts.append(rules.noStyleTitle(object));
    // Two facts for each field: the deciding style's name, and a plus or minus for a value of the
    // object's own. A size that comes from a style named Heading gives "Heading-"; once the object
    // has its own size it gives "Heading+", and the badge has to become the reset button. Without
    // a deciding style the sign stands alone.
    for (LookField field : {LookField::fontSize, LookField::fontWeight, LookField::textColor, LookField::backgroundColor})
        parts.append(rules.decidingStyle(object, field).value_or(QString()) + QLatin1Char(ObjectGroupRules::hasOwn(object, field) ? '+' : '-'));
    return parts.join(QLatin1Char('\n'));
}

// Makes the small button that opens the colour dialog. It gets its own colour from show, which
// paints it with a style sheet.
QPushButton *colourWell(FormObjectInspectorModel &model, const QString &id, LookField field, QWidget *parent)
{
    auto *well = new QPushButton(parent);
    well->setFixedSize(36, 20);
    QObject::connect(well, &QPushButton::clicked, well, [&model, id, field, well] {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        // The colour is read when the button is clicked, so the dialog opens with the present one
        // even after an undo.
        const std::optional<QString> &own = field == LookField::textColor ? object->settings.textColor
                                                                          : object->settings.backgroundColor;
        const QColor picked = QColorDialog::getColor(FormBackground::color(own.value_or(QString())), well);
        // The dialog returns an invalid colour when it is cancelled, and then the stored colour
        // stays. A valid one is stored as hex text.
        if (picked.isValid())
            ObjectGroupRules(model).setColor(id, field, FormBackground::hex(picked));
    });
    return well;
}

InspectorGroup::View appearanceBody(FormObjectInspectorModel &model, const QString &id)
{
    const std::optional<FormObject> object = model.object(id);
    if (!object)
        return {};
    return view(appearanceStructure(model, *object), [&model, id](Body *body) {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        const FormObjectKind kind = object->kind;
        const StyleSheet &sheet = model.workspace().styles();
        ObjectGroupRules rules(model);
        QFormLayout *form = formLayout(body);

        QComboBox *style = nullptr;
        if (kind.takesStyle()) {
            // Without styles there is nothing to choose, so the row offers to open the styles tab.
            // The pointer to the menu stays null then, and show passes over it.
            if (sheet.styles.isEmpty()) {
                // The row's pieces belong to the body, so their colours follow its palette.
                auto *line = controlRow();
                auto *none = new QLabel(T(QStringLiteral("none in this project")), body);
                KindBody::tint(none, &InspectorLook::secondary);
                auto *create = new QPushButton(T(QStringLiteral("Create…")), body);
                create->setAutoDefault(false);
                QObject::connect(create, &QPushButton::clicked, create,
                                 [&model] { model.workspace().openTab(EditorTab::styles()); });
                line->addWidget(none);
                line->addWidget(create);
                line->addStretch(1);
                auto *label = new QLabel(T(QStringLiteral("Style")), body);
                const QString help = T(QStringLiteral("A style is a named look — font, size, weight, color, corner "
                                                      "radius — that objects follow. They live under Application ▸ "
                                                      "Styles."));
                for (QWidget *each : {static_cast<QWidget *>(label), static_cast<QWidget *>(none),
                                      static_cast<QWidget *>(create)})
                    each->setToolTip(help);
                form->addRow(label, line);
            } else {
                style = new QComboBox(body);
                // Index 0 means no style and the separator takes index 1, so the styles begin at
                // index 2. The first entry gets no data, and the handler recognises it by that.
                style->addItem(rules.noStyleTitle(*object));
                style->insertSeparator(1);
                // The id is stored as text. The show function searches for the same toString form,
                // so the two must be changed together.
                for (const ObjectStyle &each : sheet.styles)
                    style->addItem(each.name, each.id.toString());
                QObject::connect(style, &QComboBox::activated, style, [&model, id, style](int index) {
                    // Read from the item's data and not worked out from the index, so the
                    // separator needs no correction. Empty data, from the first entry, removes the
                    // style.
                    const QString chosen = style->itemData(index).toString();
                    ObjectGroupRules(model).chooseStyle(id, chosen.isEmpty() ? std::nullopt : std::optional(QUuid(chosen)));
                });
                form->addRow(T(QStringLiteral("Style")), style);
            }
        }

        // Size: the field, a stepper and the mark.
        auto *sizeRow = controlRow();
        QLineEdit *size = numberField(body, [&model, id](double value) { ObjectGroupRules(model).commitSize(id, value); });
        size->setObjectName(QStringLiteral("size"));
        sizeRow->addWidget(size);
        sizeRow->addWidget(stepper(body, [&model, id](int step) {
            // Steps start from shownSize, the same value that show puts in the field, and not from
            // the text being typed. The object is looked up at the click, so repeated clicks add
            // up.
            ObjectGroupRules rules(model);
            if (const std::optional<FormObject> object = model.object(id))
                rules.stepSize(id, rules.shownSize(*object) + step);
        }));
        if (QWidget *mark = styleMark(model, id, *object, LookField::fontSize, body))
            sizeRow->addWidget(mark);
        sizeRow->addStretch(1);
        form->addRow(T(QStringLiteral("Size")), sizeRow);

        auto *weightRow = controlRow();
        auto *weight = new QComboBox(body);
        // The entries follow FontWeight::allCases. The handler maps the index back through that
        // list, and show uses the value of the case as the index.
        for (FontWeight each : FontWeight::allCases())
            weight->addItem(T(each.displayName()));
        QObject::connect(weight, &QComboBox::activated, weight, [&model, id](int index) {
            ObjectGroupRules(model).setWeight(id, FontWeight::allCases().value(index));
        });
        weightRow->addWidget(weight);
        if (QWidget *mark = styleMark(model, id, *object, LookField::fontWeight, body))
            weightRow->addWidget(mark);
        weightRow->addStretch(1);
        form->addRow(T(QStringLiteral("Weight")), weightRow);

        // The controls of one colour, kept for show. The well is null while the object has no
        // colour of its own.
        struct ColourRow {
            LookField field;
            Segments choice;
            QPushButton *well = nullptr;
        };
        QList<ColourRow> colours;
        for (LookField field : {LookField::textColor, LookField::backgroundColor}) {
            auto *row = controlRow();
            const bool decided = rules.decidingStyle(*object, field).has_value();
            // The first segment is called "Style" when a style decides this colour and "System"
            // otherwise. In both cases it means that the object has no colour of its own, so the
            // handler treats index 0 the same way.
            ColourRow made{field, segments({{decided ? T(QStringLiteral("Style")) : T(QStringLiteral("System")), QString()},
                                            {T(QStringLiteral("Custom")), QString()}},
                                           {}, [&model, id, field](int index) {
                                               ObjectGroupRules rules(model);
                                               const std::optional<FormObject> object = model.object(id);
                                               if (!object)
                                                   return;
                                               // Index 0 removes the object's own colour. Index 1
                                               // stores a starting colour, but not when the object
                                               // already has one: clicking "Custom" a second time
                                               // would otherwise replace the colour the user
                                               // picked.
                                               if (index == 0)
                                                   rules.setColor(id, field, std::nullopt);
                                               else if (!ObjectGroupRules::hasOwn(*object, field))
                                                   rules.setColor(id, field, rules.customStart(*object, field));
                                           })};
            row->addWidget(made.choice.widget, 0);
            // The well comes and goes with the object's own colour. That is the plus or minus in
            // the structure text.
            if (ObjectGroupRules::hasOwn(*object, field)) {
                made.well = colourWell(model, id, field, body);
                row->addWidget(made.well);
            }
            if (QWidget *mark = styleMark(model, id, *object, field, body))
                row->addWidget(mark);
            row->addStretch(1);
            form->addRow(field == LookField::textColor ? T(QStringLiteral("Text")) : ObjectGroupRules::fillLabel(kind), row);
            colours.append(made);
        }
        if (const std::optional<QString> fillNote = ObjectGroupRules::fillNote(kind))
            form->addRow(KindRows::note(*fillNote, body));

        QLineEdit *corners = nullptr;
        if (ObjectGroupRules::showsCorners(*object)) {
            corners = numberField(body, [&model, id](double value) { ObjectGroupRules(model).commitCorners(id, value); });
            corners->setObjectName(QStringLiteral("corners"));
            form->addRow(T(QStringLiteral("Corners")), corners);
        }
        QCheckBox *border = nullptr;
        if (ObjectGroupRules::showsBorder(kind)) {
            // A check box sends toggled for changes made by code as well, unlike a combo box's
            // activated. The show function therefore has to block its signals, or a refresh would
            // store a border setting nobody chose.
            border = new QCheckBox(T(QStringLiteral("Border")), body);
            QObject::connect(border, &QCheckBox::toggled, border,
                             [&model, id](bool on) { ObjectGroupRules(model).setBorder(id, on); });
            form->addRow(QString(), border);
        }
        Segments aligned;
        if (ObjectGroupRules::showsAlignment(kind)) {
            // The order left, centre, right must agree with ObjectAlignment::allCases, because the
            // index of a segment is looked up in that list.
            aligned = segments({{QString(), QStringLiteral("text.alignleft")},
                                {QString(), QStringLiteral("text.aligncenter")},
                                {QString(), QStringLiteral("text.alignright")}},
                               {T(QStringLiteral("Left")), T(QStringLiteral("Centre")), T(QStringLiteral("Right"))},
                               [&model, id](int index) {
                                   ObjectGroupRules(model).setAlignment(id, ObjectAlignment::allCases().value(index));
                               });
            form->addRow(T(QStringLiteral("Aligned")), aligned.widget);
        }

        // Works on the controls captured when the body was built and tests those that depend on
        // the kind. The marks are not touched here, since a change to them changes the structure
        // text.
        body->show = [&model, id, style, size, weight, colours, corners, border, aligned] {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            ObjectGroupRules rules(model);
            if (style) {
                const QSignalBlocker blocker(style);
                // A style id that names no style selects nothing.
                style->setCurrentIndex(object->settings.styleID
                                           ? style->findData(object->settings.styleID->toString())
                                           : 0);
            }
            showNumber(size, rules.shownSize(*object));
            {
                const QSignalBlocker blocker(weight);
                // Shows the weight given by the rules, which may come from elsewhere than the
                // object. The cast needs the values of the cases to match their places in
                // allCases, the order in which the entries were added.
                weight->setCurrentIndex(int(FontWeight::Case(rules.shownWeight(*object))));
            }
            for (const ColourRow &row : colours) {
                // "Custom" is chosen exactly when the object has a colour of its own, whatever a
                // style says.
                row.choice.select(ObjectGroupRules::hasOwn(*object, row.field) ? 1 : 0);
                if (row.well) {
                    const std::optional<QString> &own = row.field == LookField::textColor ? object->settings.textColor
                                                                                          : object->settings.backgroundColor;
                    const QColor colour = FormBackground::color(own.value_or(QString()));
                    row.well->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid palette(mid); "
                                                           "border-radius: 3px; }")
                                                .arg(colour.name()));
                    row.well->setToolTip(FormBackground::hex(colour));
                }
            }
            if (corners)
                showNumber(corners, rules.shownCorners(*object));
            if (border) {
                const QSignalBlocker blocker(border);
                // An absent setting counts as a border that is on, so the box is ticked although
                // nothing is stored.
                border->setChecked(object->settings.hasBorder.value_or(true));
            }
            // An absent alignment is shown as leading and stays absent until a segment is clicked.
            if (aligned.group)
                aligned.select(int(ObjectAlignment::Case(object->settings.alignment.value_or(ObjectAlignment::leading))));
        };
    });
}

// --- Behavior

InspectorGroup::View behaviorBody(FormObjectInspectorModel &model, const QString &id)
{
    const std::optional<FormObject> object = model.object(id);
    if (!object)
        return {};
    // The script rows are a view of their own, embedded in this one. Their structure text is
    // joined to the body's, so a change in the script rows shows in the text of the whole body.
    // The builder calls their make, and show calls their refresh.
    InspectorGroup::View scripts = FormObjectInspector::scriptRows(model, id);
    return view(object->kind.rawValue() + QLatin1Char('\n') + scripts.structure, [&model, id, scripts](Body *body) {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        const FormObjectKind kind = object->kind;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        const auto write = [&model, id](auto change) { model.updateObject(id, change); };

        QCheckBox *visible = nullptr;
        QCheckBox *enabled = nullptr;
        QLabel *stateNote = nullptr;
        if (ObjectGroupRules::showsStateToggles(kind)) {
            visible = new QCheckBox(T(QStringLiteral("Visible")), body);
            enabled = new QCheckBox(T(QStringLiteral("Enabled")), body);
            // Stored at once when the box is toggled. As toggled also follows changes made by
            // code, show sets the box through its check helper.
            QObject::connect(visible, &QCheckBox::toggled, visible,
                             [write](bool on) { write([on](FormObject &object) { object.isVisible = on; }); });
            QObject::connect(enabled, &QCheckBox::toggled, enabled,
                             [write](bool on) { write([on](FormObject &object) { object.isEnabled = on; }); });
            stateNote = KindRows::note(QString(), body);
            column->addWidget(visible);
            column->addWidget(enabled);
            column->addWidget(stateNote);
        }
        Segments requirement;
        QLabel *requirementNote = nullptr;
        if (ObjectGroupRules::showsRequirement(kind)) {
            // The form layout needs a widget without a layout, and the body already has its
            // column, so the row gets a widget of its own.
            auto *row = new QWidget(body);
            QFormLayout *form = formLayout(row);
            // The title "Automatic" holds until show first runs, which replaces it with one that
            // depends on the object.
            requirement = segments({{T(QStringLiteral("Automatic")), QString()},
                                    {T(QStringLiteral("Yes")), QString()},
                                    {T(QStringLiteral("No")), QString()}},
                                   {}, [write](int index) {
                                       // Index 1 stores required and index 2 optional. Index 0
                                       // stores nothing, which leaves the decision to the
                                       // automatic rule.
                                       const std::optional<FormObjectRequirement> chosen =
                                           index == 1   ? std::optional(FormObjectRequirement(FormObjectRequirement::required))
                                           : index == 2 ? std::optional(FormObjectRequirement(FormObjectRequirement::optional))
                                                        : std::nullopt;
                                       write([chosen](FormObject &object) { object.requirement = chosen; });
                                   });
            form->addRow(T(QStringLiteral("Required")), requirement.widget);
            column->addWidget(row);
            requirementNote = KindRows::note(QString(), body);
            column->addWidget(requirementNote);
        }
        // The widget made here has to be the one given to scripts.refresh later, so it is kept and
        // captured by show. It becomes a child of the body and goes with it.
        QWidget *rows = scripts.make();
        rows->setParent(body);
        column->addWidget(rows);

        QCheckBox *returnKey = nullptr;
        QCheckBox *escapeKey = nullptr;
        if (ObjectGroupRules::showsKeyboard(kind)) {
            auto *header = new QLabel(T(QStringLiteral("Keyboard")).toUpper(), body);
            header->setFont(InspectorLook::font(*body, 10, QFont::DemiBold));
            KindBody::tint(header, &InspectorLook::tertiary);
            returnKey = new QCheckBox(T(QStringLiteral("Return presses this button")), body);
            escapeKey = new QCheckBox(T(QStringLiteral("Escape presses this button")), body);
            // The last argument tells the two keys apart: true for Return, false for Escape. The
            // change goes through the rules and not through a plain write to this object.
            QObject::connect(returnKey, &QCheckBox::toggled, returnKey,
                             [&model, id](bool on) { ObjectGroupRules(model).setKeyButton(id, on, true); });
            QObject::connect(escapeKey, &QCheckBox::toggled, escapeKey,
                             [&model, id](bool on) { ObjectGroupRules(model).setKeyButton(id, on, false); });
            column->addWidget(header);
            column->addWidget(returnKey);
            column->addWidget(escapeKey);
            column->addWidget(KindRows::note(T(QStringLiteral("The system draws the Return button highlighted, so the "
                                                              "form says which key does what.")),
                                             body));
        }

        body->show = [&model, id, scripts, rows, visible, enabled, stateNote, requirement, requirementNote, returnKey,
                      escapeKey, body] {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            // Sets a box without sending toggled. Without the blocker, showing a stored value
            // would run the handler and write to the model during a refresh.
            const auto check = [](QCheckBox *box, bool on) {
                const QSignalBlocker blocker(box);
                box->setChecked(on);
            };
            // The two boxes and the note are made together, so testing the first one is enough.
            // The same holds for the Return and Escape boxes below.
            if (visible) {
                check(visible, object->isVisible);
                check(enabled, object->isEnabled);
                stateNote->setText(T(QStringLiteral("How the window opens — a script changes both at any time with "))
                                   + QStringLiteral("form.") + object->name + T(QStringLiteral(".visible and .enabled.")));
            }
            if (requirement.group) {
                ObjectGroupRules rules(model);
                // The first segment's title tells what automatic amounts to for this object, so it
                // is set at each refresh and not once by the builder.
                requirement.group->button(0)->setText(rules.automaticTitle(*object));
                requirement.select(!object->requirement ? 0
                                   : *object->requirement == FormObjectRequirement::required ? 1
                                                                                              : 2);
                // Decides both the sentence and its colour. The colour depends on a value, so it
                // cannot be a fixed tint; it is set here again each time, also when Body runs show
                // after a palette change.
                const bool warns = rules.warnsOptional(*object);
                requirementNote->setText(
                    warns ? T(QStringLiteral("The schema requires this field, so the database refuses an empty one either "
                                             "way — “No” only stops this form from asking first."))
                          : T(QStringLiteral("An empty required field stops the save, brings its page forward and puts "))
                                + T(QStringLiteral("the cursor in it. In a script: form.")) + object->name
                                + QStringLiteral(".required."));
                setColour(requirementNote, QPalette::WindowText, warns ? orange(*body) : InspectorLook::tertiary(*body));
            }
            // Stands outside the tests for the other rows, because the script rows are there for
            // any kind this body is built for.
            scripts.refresh(rows);
            if (returnKey) {
                check(returnKey, object->settings.isDefaultButton.value_or(false));
                check(escapeKey, object->settings.isCancelButton.value_or(false));
            }
        };
    });
}

// --- Pages

InspectorGroup::View pagesBody(FormObjectInspectorModel &model, const QString &id)
{
    const std::optional<FormObject> object = model.object(id);
    if (!object)
        return {};
    // The names of the pages go into the structure text together with the object's name, because
    // the labels that tell how code reaches a page are written once by the builder. Titles and
    // symbols are left out, since show updates them. An object named tabs with the pages one and
    // two gives "pages", "tabs", "one" and "two" on separate lines.
    QStringList names;
    for (const TabPage &page : object->settings.pages.value_or(QList<TabPage>()))
        names.append(page.name);
    return view(QStringLiteral("pages\n") + object->name + QLatin1Char('\n') + names.join(QLatin1Char('\n')),
                [&model, id](Body *body) {
        const std::optional<FormObject> object = model.object(id);
        if (!object)
            return;
        const QList<TabPage> pages = object->settings.pages.value_or(QList<TabPage>());
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        struct PageRow {
            QToolButton *symbol;
            QLineEdit *title;
        };
        QList<PageRow> rows;
        // The handlers of a row keep the page's index and not its name. That index is right as
        // long as the list has the pages it had when the row was built; adding or removing one
        // changes the structure text.
        for (qsizetype index = 0; index < pages.size(); ++index) {
            auto *line = controlRow();
            auto *symbol = new QToolButton(body);
            symbol->setAutoRaise(true);
            symbol->setFixedWidth(22);
            symbol->setToolTip(T(QStringLiteral("Choose a symbol for this page")));
            // Names the page by its position, so the first page is "page:0". The symbol chooser
            // gets this as its target in place of the object's id.
            const QString target = QStringLiteral("page:") + QString::number(index);
            QObject::connect(symbol, &QToolButton::clicked, symbol, [id, target, symbol] {
                if (FormObjectInspector *pane = FormObjectInspector::of(symbol))
                    pane->chooseSymbol(id, target);
            });
            auto *title = new QLineEdit(body);
            title->setPlaceholderText(T(QStringLiteral("Title")));
            // A title is stored as it is typed. Filling the field from show does not come back
            // here, since textEdited leaves out changes made by code.
            QObject::connect(title, &QLineEdit::textEdited, title, [&model, id, index](const QString &text) {
                ObjectGroupRules(model).setPageTitle(id, index, text);
            });
            auto *code = new QLabel(pages[index].name, body);
            code->setFixedWidth(70);
            code->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            code->setFont(InspectorLook::monospacedFont(*body, 10));
            KindBody::tint(code, &InspectorLook::tertiary);
            code->setToolTip(T(QStringLiteral("How code reaches it: form.")) + object->name + QLatin1Char('.')
                             + pages[index].name);
            auto *remove = new QToolButton(body);
            remove->setAutoRaise(true);
            remove->setIcon(SymbolImage::icon(QStringLiteral("minus.circle")));
            remove->setToolTip(T(QStringLiteral("Remove this page. Its objects move onto the form itself.")));
            // The last page cannot be removed: with two pages the button works, and with one it is
            // disabled.
            remove->setEnabled(pages.size() >= 2);
            QObject::connect(remove, &QToolButton::clicked, remove,
                             [&model, id, index] { ObjectGroupRules(model).removePage(id, index); });
            line->addWidget(symbol);
            line->addWidget(title, 1);
            line->addWidget(code);
            line->addWidget(remove);
            column->addLayout(line);
            rows.append({symbol, title});
        }
        body->show = [&model, id, rows] {
            const std::optional<FormObject> object = model.object(id);
            if (!object)
                return;
            const QList<TabPage> pages = object->settings.pages.value_or(QList<TabPage>());
            // Bounded by both lists, because the object may have fewer or more pages than there
            // are rows when show runs.
            for (qsizetype index = 0; index < rows.size() && index < pages.size(); ++index) {
                const std::optional<QString> &symbol = pages[index].symbolName;
                rows[index].symbol->setIcon(
                    SymbolImage::icon(symbol && !symbol->isEmpty() ? *symbol : QStringLiteral("plus.square.dashed")));
                KindRows::setText(rows[index].title, pages[index].title);
            }
        };
    });
}

// The plus in the Pages header: a quiet symbol in the secondary colour, a little bolder
// than the text beside it, drawn again when the palette changes.
class AddPageButton : public QToolButton {
public:
    AddPageButton() { showSymbol(); }

protected:
    // The icon is a finished picture in one colour and size and does not follow the palette or the
    // font by itself, so it is drawn again after either changes.
    void changeEvent(QEvent *event) override
    {
        QToolButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
            showSymbol();
    }

private:
    void showSymbol()
    {
        // The symbol's size comes from the height of the text, so a font 18 pixels high gives a
        // symbol of 16. The picture is drawn with the screen's pixel ratio, which keeps it sharp
        // on dense displays.
        const int side = QFontMetrics(InspectorLook::font(*this, 13)).height() - 2;
        setIconSize(QSize(side, side));
        setIcon(QIcon(QPixmap::fromImage(SymbolImage::image(QStringLiteral("plus"), QSize(side, side),
                                                            InspectorLook::secondary(*this), devicePixelRatioF(),
                                                            FontWeight::semibold))));
    }
};

// The button is the same for any object, so the structure text is constant and the refresh does
// nothing. It is still given a function, so that calling it is valid.
InspectorGroup::View addPageButton(FormObjectInspectorModel &model, const QString &id)
{
    InspectorGroup::View made;
    made.structure = QStringLiteral("add");
    made.make = [&model, id] {
        auto *add = new AddPageButton;
        add->setAutoRaise(true);
        add->setToolTip(T(QStringLiteral("Add a page")));
        add->setAccessibleName(add->toolTip());
        QObject::connect(add, &QToolButton::clicked, add, [&model, id] { ObjectGroupRules(model).addPage(id); });
        return add;
    };
    made.refresh = [](QWidget *) {};
    return made;
}

// The diagram of the anchor editor: a window, the object in it and a bar per edge.
class AnchorDiagram : public QWidget {
public:
    // The size is fixed because the painting uses fixed distances from the centre. For 70 by 54
    // the centre is 35, 27 and the window's frame runs from 3.5 to 66.5 across, which leaves a
    // small margin.
    explicit AnchorDiagram(const Anchors &anchors, QWidget *parent) : QWidget(parent), m_anchors(anchors)
    {
        setFixedSize(70, 54);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        QColor secondary = InspectorLook::secondary(*this);
        const QColor accent = InspectorLook::accent(*this);
        QColor frame = secondary;
        frame.setAlphaF(0.5f);
        painter.setPen(QPen(frame, 1));
        painter.drawRoundedRect(QRectF(centre.x() - 31.5, centre.y() - 23.5, 63, 47), 4, 4);
        QColor fill = accent;
        fill.setAlphaF(0.25f);
        painter.setBrush(fill);
        painter.setPen(QPen(accent, 1));
        painter.drawRoundedRect(QRectF(centre.x() - 12.5, centre.y() - 7.5, 25, 15), 2, 2);
        QColor off = secondary;
        off.setAlphaF(0.25f);
        // Fills a rounded bar with the accent when its edge is anchored and with a faint grey tone
        // when not. It fills a path instead of drawing a rectangle, so the pen set for the object
        // above leaves no outline.
        const auto bar = [&](bool on, QRectF shape) {
            QPainterPath path;
            path.addRoundedRect(shape, 1.5, 1.5);
            painter.fillPath(path, on ? accent : off);
        };
        // The bars lie in the gap between the object and the window's frame. With the centre at 35
        // the left one covers 12.5 to 15.5, between the frame at 3.5 and the object at 22.5.
        bar(m_anchors.left, QRectF(centre.x() - 21 - 1.5, centre.y() - 6, 3, 12));
        bar(m_anchors.right, QRectF(centre.x() + 21 - 1.5, centre.y() - 6, 3, 12));
        bar(m_anchors.top, QRectF(centre.x() - 7, centre.y() - 16 - 1.5, 14, 3));
        bar(m_anchors.bottom, QRectF(centre.x() - 7, centre.y() + 16 - 1.5, 14, 3));
    }

public:
    // Set from outside by AnchorEditor::setAnchors, which has to call update() afterwards, since a
    // change to a plain member does not repaint the widget.
    Anchors m_anchors;
};

} // namespace

// Puts the diagram beside four check boxes, with a sentence below. Ticking a box reports the
// wanted anchors through the update function, and the new state comes back through setAnchors,
// which brings the three displays into line together.
AnchorEditor::AnchorEditor(std::function<void(const Anchors &)> update, QWidget *parent)
    : QWidget(parent), m_update(std::move(update))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    m_diagram = new AnchorDiagram(m_anchors, this);
    row->addWidget(m_diagram);
    auto *boxes = new QVBoxLayout;
    boxes->setSpacing(3);
    // This order of left, top, right, bottom is used three times: for the titles, for the fields
    // in the handler and for the values in setAnchors. The three must agree, or a box would change
    // another edge than the one it names.
    const QStringList titles{T(QStringLiteral("Left")), T(QStringLiteral("Top")), T(QStringLiteral("Right")),
                             T(QStringLiteral("Bottom"))};
    for (int edge = 0; edge < 4; ++edge) {
        m_boxes[edge] = new QCheckBox(titles[edge], this);
        boxes->addWidget(m_boxes[edge]);
        connect(m_boxes[edge], &QCheckBox::toggled, this, [this, edge](bool on) {
            // The change is made in a copy and m_anchors stays as it is until setAnchors is
            // called. With left and top set, ticking Right reports left, top and right; the
            // diagram and the sentence follow when the owner hands the new anchors back.
            Anchors changed = m_anchors;
            bool *fields[4] = {&changed.left, &changed.top, &changed.right, &changed.bottom};
            *fields[edge] = on;
            // An empty std::function throws when it is called, so an editor made without an update
            // function ignores the click.
            if (m_update)
                m_update(changed);
        });
    }
    row->addLayout(boxes);
    row->addStretch(1);
    column->addLayout(row);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_summary->setFont(InspectorLook::font(*this, 10));
    setColour(m_summary, QPalette::WindowText, InspectorLook::secondary(*this));
    column->addWidget(m_summary);
    // Has to come last, because it fills the boxes, the diagram and the sentence, which must exist
    // by then. It blocks the boxes' signals, so no update is reported while the editor is being
    // built.
    setAnchors(m_anchors);
}

// The sentence has its font and colour set explicitly, so they do not follow the editor's by
// themselves and are worked out again here, as in the constructor.
void AnchorEditor::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        m_summary->setFont(InspectorLook::font(*this, 10));
        setColour(m_summary, QPalette::WindowText, InspectorLook::secondary(*this));
    }
}

// The way stored anchors reach the editor. The anchors are recorded first, because the next click
// on a box starts from m_anchors.
void AnchorEditor::setAnchors(const Anchors &anchors)
{
    m_anchors = anchors;
    const bool values[4] = {anchors.left, anchors.top, anchors.right, anchors.bottom};
    for (int edge = 0; edge < 4; ++edge) {
        // Without the blocker setChecked would send toggled, and a refresh would report a change
        // the user did not make.
        const QSignalBlocker blocker(m_boxes[edge]);
        m_boxes[edge]->setChecked(values[edge]);
    }
    // The cast is valid because the constructor creates an AnchorDiagram for this pointer; another
    // widget there would need another way to pass the anchors.
    static_cast<AnchorDiagram *>(m_diagram)->m_anchors = anchors;
    m_diagram->update();
    m_summary->setText(ObjectGroupRules::anchorSentence(anchors));
}

// Ties the body functions to the names of the groups they fill. A group gets its controls from
// here once this has run.
void registerObjectGroupBodies()
{
    // Adapts a body function to the form setGroupBody takes. Without an object id in the context
    // the group's content is left untouched, so the body functions can count on having an id.
    const auto forObject = [](InspectorGroup::View (*body)(FormObjectInspectorModel &, const QString &)) {
        return [body](InspectorGroup &group, const FormObjectInspector::BodyContext &context) {
            if (context.objectID)
                group.content = body(context.model, *context.objectID);
        };
    };
    FormObjectInspector::setGroupBody(QStringLiteral("object.content"), forObject(contentBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.layout"), forObject(layoutBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.appearance"), forObject(appearanceBody));
    FormObjectInspector::setGroupBody(QStringLiteral("object.behavior"), forObject(behaviorBody));
    // The scripted variant of the group gets the same body as the plain one; what differs between
    // objects comes from the kind and the script rows.
    FormObjectInspector::setGroupBody(QStringLiteral("object.behavior.scripted"), forObject(behaviorBody));
    // Registered with a function of its own because this group also gets an accessory, the button
    // that adds a page, which forObject does not set.
    FormObjectInspector::setGroupBody(QStringLiteral("object.kind.pages"),
                                      [](InspectorGroup &group, const FormObjectInspector::BodyContext &context) {
                                          if (!context.objectID)
                                              return;
                                          group.content = pagesBody(context.model, *context.objectID);
                                          group.accessory = addPageButton(context.model, *context.objectID);
                                      });
}

} // namespace brevastol

