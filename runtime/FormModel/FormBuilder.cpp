/*
 * Lays out entry and list forms for a database table and writes the scripts that drive a generated
 * list. For an entry form, form filters the requested fields, then either paged puts the groups on
 * tabs or the groups are stacked in boxes; both get their controls from rows, their buttons from
 * footer and their window settings from entryForm. Positions are fixed numbers for one design
 * width, and resized later adapts them through the anchors. The object names set here are also the
 * names the scripts use, so build makes list and scripts from the same options.
 */
#include "FormModel/FormBuilder.h"

#include "FormModel/FormScriptMembers.h"
#include "FormModel/JavaScriptLiteral.h"
#include "FormModel/Lists/RecordPicker.h"
#include "FormModel/Lists/RowAction.h"
#include "Schema/Schema.h"
#include "Schema/SchemaBuilder.h"
#include "Schema/Table.h"

#include <QUuid>
#include <algorithm>

namespace brevastol {

namespace {

// Every object and column gets a fresh id, so building the same form twice gives equal layouts
// with different ids.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString capitalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// The four flags stand for left, top, right and bottom. resized reads them: two opposite edges
// stretch an object, the right or bottom edge alone moves it.
const Anchors leftTopRight{true, true, true, false};
const Anchors rightBottom{false, false, true, true};
const Anchors allFour{true, true, true, true};

FormObject makeObject(const QString &name, FormObjectKind kind, double x, double y, double width, double height,
                      const Anchors &anchors)
{
    return FormObject(newId(), name, kind, x, y, width, height, anchors);
}

// Gives nothing for a hidden field and also for a relationship name; callers use that to tell a
// plain field from a relationship, which they look up separately in the schema.
std::optional<Field> visibleField(const Table &table, const QString &name)
{
    for (const Field &field : table.visibleFields())
        if (field.name == name)
            return field;
    return std::nullopt;
}

// The words may stand anywhere in the name and in any case, so "deliveryNotes" counts as long text
// because it contains "note".
bool isLongText(const QString &name)
{
    static const QStringList words{QStringLiteral("note"),    QStringLiteral("notes"),   QStringLiteral("description"),
                                   QStringLiteral("comment"), QStringLiteral("comments"), QStringLiteral("remark"),
                                   QStringLiteral("remarks"), QStringLiteral("text"),    QStringLiteral("body"),
                                   QStringLiteral("memo")};
    const QString lower = name.toLower();
    return std::any_of(words.begin(), words.end(), [&](const QString &word) { return lower.contains(word); });
}

// An identifier made from a caption, free among `taken` (tab page names).
QString safeFieldName(const QString &label, const QStringList &taken)
{
    QString result;
    bool upperNext = false;
    for (const QChar c : label) {
        if (c.isLetterOrNumber()) {
            // A separator is dropped and the character after it raised, so "Bill to" becomes
            // "BillTo" here and "billTo" once the leading capital is lowered. Leading separators
            // raise nothing, as the result is still empty.
            if (upperNext && !result.isEmpty())
                result += c.toUpper();
            else
                result += c;
            upperNext = false;
        } else {
            upperNext = true;
        }
    }
    if (result.isEmpty())
        result = QStringLiteral("field");
    if (result.at(0).isDigit())
        result.prepend(QLatin1Char('f'));
    // Lower-case the leading capitals; a run followed by more text keeps its last capital.
    qsizetype run = 0;
    while (run < result.size() && result.at(run).isUpper())
        ++run;
    if (run > 0) {
        // "URLPath" starts with a run of four capitals followed by more text, so three are lowered
        // and "urlPath" results. "VAT" is one run to its end and becomes "vat"; a single capital
        // is simply lowered.
        const qsizetype lowered = (run > 1 && run < result.size()) ? run - 1 : run;
        result = result.left(lowered).toLower() + result.mid(lowered);
    }
    // This check comes after the lowering because the final spelling is what could equal a system
    // field name.
    if (Schema::systemFieldNames().contains(result))
        result += QStringLiteral("Value");
    QString candidate = result;
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = result + QString::number(n);
    return candidate;
}

// The first holder of a name keeps it plain and later ones are numbered from 2: box, box2, box3.
// Only the objects passed in are considered, so callers must hand over all that are already on the
// form.
QString uniqueName(const QString &base, const QList<FormObject> &objects)
{
    auto used = [&](const QString &name) {
        return std::any_of(objects.begin(), objects.end(), [&](const FormObject &o) { return o.name == name; });
    };
    if (!used(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!used(candidate))
            return candidate;
    }
}

// The controls made for one field and the distance from the top of this row to the top of the
// next, gap included.
struct Rows {
    QList<FormObject> objects;
    double advance = 0;
};

// The name of the object made for a field: the field's own, unless the script object
// `form` has a member of that name (form.name, form.record …), which would hide the object
// from every script. Then the field's name and "Field", numbered on when the table has a
// field of that name too, whose object takes it.
QString objectName(const QString &field, const Table &table, const Schema &schema)
{
    if (!FormScriptMembers::names().contains(field))
        return field;
    // Only the object is renamed; rows still binds it to the field's real name. Should "name" be a
    // script member, its object becomes "nameField", or "nameField2" if the table offers a field
    // "nameField" as well.
    const QStringList fields = FormBuilder::offerableFields(table, schema);
    const QString base = field + QStringLiteral("Field");
    QString name = base;
    for (int n = 2; fields.contains(name) || FormScriptMembers::names().contains(name); ++n)
        name = base + QString::number(n);
    return name;
}

// Builds the control for one field at x, y. inset is the extra room kept free on the right inside
// a box; for a name that is neither a visible field nor a relationship, the result is a plain text
// field.
Rows rows(const QString &name, const Table &table, const Schema &schema, double x, double y, double inset,
          const std::optional<QStringList> &choices)
{
    const std::optional<Field> field = visibleField(table, name);
    const std::optional<RelationshipStep> step = schema.relationshipStep(table.name, name);
    FormObjectKind kind = FormBuilder::controlKind(field, step.has_value());
    // Choices replace the kind derived from the field type, but never a relationship's record
    // field, and a list with fewer than two entries is ignored. Up to four choices are shown as
    // radio buttons, five or more as a pop-up menu.
    if (choices && choices->size() > 1 && !step)
        kind = choices->size() <= 4 ? FormObjectKind::radioGroup : FormObjectKind::popupMenu;

    Rows result;
    if (kind == FormObjectKind::checkbox) {
        // A checkbox carries its caption as its own text, so it is shifted right by 108 and needs
        // less height. Its right edge still meets the other controls: 20 + 108 + 472 = 600 in an
        // open group, and 34 + 108 + 444 = 586 in a box.
        FormObject box =
            makeObject(objectName(name, table, schema), kind, x + 108, y, 472 - 2 * inset, 24, leftTopRight);
        box.binding = name;
        box.text = FormBuilder::caption(name);
        result.objects.append(box);
        result.advance = 32;
        return result;
    }
    double height = 43;
    switch (kind) {
    // One line of 20 per choice plus 23 of fixed height: three choices make 83, and the next row
    // starts 91 further down.
    case FormObjectKind::radioGroup: height = 20.0 * double(choices->size()) + 4 + 19; break;
    case FormObjectKind::textArea: height = 91; break;
    case FormObjectKind::image: height = 139; break;
    case FormObjectKind::fileWell: height = 75; break;
    default: break;
    }
    // The width is worked out from the right edge, which lies at 600 less the inset wherever the
    // row starts.
    FormObject object =
        makeObject(objectName(name, table, schema), kind, x, y, 620 - x - 20 - inset, height, leftTopRight);
    if (step)
        object.settings.choicesFromTable = step->targetTable;
    // controlKind returns neither of these two kinds, so they can only come from the choice rule
    // above, and choices is certain to hold a value here.
    if (kind == FormObjectKind::popupMenu || kind == FormObjectKind::radioGroup)
        object.settings.choices = *choices;
    // Relationships have no field and skip these settings. A decimal gets two places, an amount is
    // marked as currency instead, and a timestamp makes the date control include the time.
    if (field) {
        if (field->type == FieldType::amount)
            object.settings.isCurrency = true;
        else if (field->type == FieldType::decimal)
            object.settings.decimals = 2;
        else if (field->type == FieldType::timestamp)
            object.settings.includesTime = true;
    }
    object.binding = name;
    object.caption = FormBuilder::caption(name);
    result.objects.append(object);
    result.advance = height + 8;
    return result;
}

// Row distance computed without building the row, for planning page and form heights. The figures
// are the heights in rows plus its gap of 8, such as 91 + 8 = 99 for a text area, so a height
// changed there must be changed here too.
double rowStride(const QString &name, const Table &table, const Schema &schema)
{
    const FormObjectKind kind =
        FormBuilder::controlKind(visibleField(table, name), schema.relationshipStep(table.name, name).has_value());
    switch (kind) {
    case FormObjectKind::textArea: return 99;
    case FormObjectKind::image: return 147;
    case FormObjectKind::fileWell: return 83;
    default: return 51;
    }
}

// Gives nothing when the field has no entry. An entry with an empty list is returned as it is, and
// rows then disregards it.
std::optional<QStringList> choicesFor(const QMap<QString, QStringList> &choiceFields, const QString &name)
{
    const auto found = choiceFields.constFind(name);
    if (found == choiceFields.constEnd())
        return std::nullopt;
    return *found;
}

// Makes the button row for the bottom of a form. existing must hold the objects already placed,
// because the button names are chosen to be free among them; the result contains the buttons
// alone, for the caller to append.
QList<FormObject> footer(const QStringList &buttons, double formHeight, const QList<FormObject> &existing)
{
    if (buttons.isEmpty())
        return {};
    static const QStringList cancelWords{QStringLiteral("cancel"), QStringLiteral("close"),
                                         QStringLiteral("abbrechen"), QStringLiteral("schließen"),
                                         QStringLiteral("schliessen")};
    static const QStringList saveWords{QStringLiteral("save"),  QStringLiteral("ok"),     QStringLiteral("done"),
                                       QStringLiteral("add"),   QStringLiteral("create"), QStringLiteral("apply"),
                                       QStringLiteral("speichern"), QStringLiteral("sichern")};
    QStringList cancels, others, saves;
    for (const QString &title : buttons) {
        // The whole title has to match, in any case: "Save" is a save button, while "Save as"
        // falls among the others.
        const QString lower = title.toLower();
        if (cancelWords.contains(lower))
            cancels << title;
        else if (saveWords.contains(lower))
            saves << title;
        else
            others << title;
    }
    // Cancelling buttons go left and saving buttons right, whatever order the caller gave; within
    // each of the three sets the given order stays.
    const QStringList ordered = cancels + others + saves;
    const double n = double(ordered.size());
    // The row ends at 600 with buttons 96 wide and gaps of 10. Two buttons start at 600 - 192 - 10
    // = 398, and the second, 106 further on, runs from 504 to 600.
    double x = 600 - 96 * n - 10 * (n - 1);
    QList<FormObject> all = existing;
    QList<FormObject> made;
    bool hasDefault = false, hasCancel = false;
    for (const QString &title : ordered) {
        // Only letters enter the object name, so "Save & New" becomes buttonSaveNew. Two titles
        // with the same letters are told apart by uniqueName, which is why each new button is also
        // added to all.
        QString letters;
        for (const QChar c : title)
            if (c.isLetter())
                letters += c;
        FormObject button = makeObject(uniqueName(QStringLiteral("button") + letters, all), FormObjectKind::button, x,
                                       formHeight - 52 + 12, 96, 26, rightBottom);
        button.text = title;
        const QString lower = title.toLower();
        // Only the first saving button becomes the default and only the first cancelling one the
        // cancel button, so a form has at most one of each.
        if (saveWords.contains(lower) && !hasDefault) {
            button.settings.isDefaultButton = true;
            hasDefault = true;
        }
        if (cancelWords.contains(lower) && !hasCancel) {
            button.settings.isCancelButton = true;
            hasCancel = true;
        }
        all.append(button);
        made.append(button);
        x += 106;
    }
    return made;
}

FormDefinition entryForm(const QString &name, const Table &table, const std::optional<QString> &title, double height,
                         const QList<FormObject> &objects)
{
    // Without a title of its own the form is named after one record: the singular of the table
    // name with its first letter raised.
    FormDefinition form(name, title ? *title : capitalised(SchemaBuilder::singular(table.name)), WindowType::document,
                        FormBuilder::Metrics::width, height, true, objects);
    form.minimumWidth = 420;
    // The minimum may not exceed the form itself: a form 200 high gets 200, one 500 high gets 320.
    form.minimumHeight = std::min(height, 320.0);
    form.boundTable = table.name;
    return form;
}

// Lays the groups out as tab pages, or returns nothing when the stacked layout should be used:
// with fewer than two groups, with a group that has no caption to put on its tab, or, unless
// always is set, when the stacked height is comfortable.
std::optional<FormDefinition> paged(const QList<FormBuilder::Group> &groups, const Table &table, const Schema &schema,
                                    const QString &name, const std::optional<QString> &title,
                                    const QStringList &buttons, const QMap<QString, QStringList> &choiceFields,
                                    const std::optional<FormBuilder::Header> &header, bool always)
{
    if (groups.size() < 2)
        return std::nullopt;
    QList<double> pageHeights;
    double sum = 0;
    for (const FormBuilder::Group &group : groups) {
        if (!group.caption)
            return std::nullopt;
        double height = 20;
        for (const QString &field : group.fields)
            height += rowStride(field, table, schema);
        pageHeights << height;
        sum += height;
    }
    // An estimate of the stacked form: 36 per group, the rows with 20 per group, and 52 for the
    // buttons. Two groups of three ordinary rows give 72 + 2 * 173 + 52 = 470, which is compared
    // with the limit.
    if (!always && double(groups.size()) * 36 + sum + 52 <= FormBuilder::Metrics::tallestComfortableForm)
        return std::nullopt;
    const double top = header ? 92 : 20;
    const double footerBand = buttons.isEmpty() ? 20 : 52;

    QList<TabPage> pages;
    QStringList pageNames;
    QList<FormObject> pageObjects;
    for (const FormBuilder::Group &group : groups) {
        // The names used so far are passed along, so two groups with the same caption still get
        // separate pages, the second with a 2 at its end.
        const QString pageName = safeFieldName(*group.caption, pageNames);
        pageNames << pageName;
        pages.append(TabPage{pageName, *group.caption, std::nullopt});
        // Every page starts again at the same height, 36 below the top of the strip, since the
        // pages share one area.
        double y = top + 36;
        for (const QString &field : group.fields) {
            Rows made = rows(field, table, schema, 28, y, 0, choicesFor(choiceFields, field));
            for (FormObject &object : made.objects) {
                // The path ties the object to its page: the first part is the name of the tab
                // strip made below, the second the name of the page. Renaming either breaks the
                // link.
                object.page = QStringLiteral("tabs/") + pageName;
                pageObjects.append(object);
            }
            y += made.advance;
        }
    }
    const double tallest = *std::max_element(pageHeights.begin(), pageHeights.end());
    // The strip is as high as the tallest page needs, but the whole form stays within 620. With a
    // header and buttons that leaves at most 620 - 92 - 52 = 476 for the strip. Its four anchors
    // let it take up all extra space when the form is enlarged.
    FormObject strip = makeObject(QStringLiteral("tabs"), FormObjectKind::tabs, 20, top, 580,
                                  std::min(tallest + 44, 620 - top - footerBand), allFour);
    strip.settings.pages = pages;

    QList<FormObject> objects;
    if (header)
        objects.append(FormBuilder::headerCard(*header, FormBuilder::Metrics::width));
    objects.append(strip);
    objects += pageObjects;
    const double height = top + strip.height + footerBand;
    objects += footer(buttons, height, objects);
    return entryForm(name, table, title, height, objects);
}

} // namespace

QString FormBuilder::rawValue(Paging paging)
{
    switch (paging) {
    case Paging::frames: return QStringLiteral("frames");
    case Paging::tabs: return QStringLiteral("tabs");
    // Leaves the switch for the return at the end, so a value outside the enumeration also reads
    // as automatic.
    case Paging::automatic: break;
    }
    return QStringLiteral("automatic");
}

std::optional<FormBuilder::Paging> FormBuilder::pagingFromRawValue(const QString &rawValue)
{
    // Compares against the output of rawValue, so the spellings exist in one place only. The match
    // is exact, case included, and unknown text gives nothing instead of a default.
    for (Paging paging : allPagings())
        if (FormBuilder::rawValue(paging) == rawValue)
            return paging;
    return std::nullopt;
}

QString FormBuilder::Recipe::rawValue(Shape shape)
{
    return shape == Shape::entry ? QStringLiteral("entry") : QStringLiteral("list");
}

std::optional<FormBuilder::Recipe::Shape> FormBuilder::Recipe::shapeFromRawValue(const QString &rawValue)
{
    // Reads back what rawValue writes; the texts from displayName are not recognised here.
    for (Shape shape : allShapes())
        if (Recipe::rawValue(shape) == rawValue)
            return shape;
    return std::nullopt;
}

QString FormBuilder::Recipe::displayName(Shape shape)
{
    return shape == Shape::entry ? QStringLiteral("Entry form") : QStringLiteral("List");
}

QString FormBuilder::Header::symbol(const QString &tableName)
{
    // The order matters, because the first keyword found anywhere in the name decides.
    // "invoiceLines" gets the document symbol, as "invoice" stands before "line"; a more specific
    // keyword must therefore be put above a general one.
    static const QList<std::pair<const char *, const char *>> pairs{
        {"kund", "person.2.fill"},
        {"customer", "person.2.fill"},
        {"client", "person.2.fill"},
        {"contact", "person.crop.circle"},
        {"ansprech", "person.crop.circle"},
        {"mitarbeit", "person.badge.shield.check"},
        {"artikel", "shippingbox.fill"},
        {"product", "shippingbox.fill"},
        {"lager", "archivebox.fill"},
        {"stock", "archivebox.fill"},
        {"rechnung", "doc.text.fill"},
        {"invoice", "doc.text.fill"},
        {"beleg", "doc.text.fill"},
        {"order", "cart.fill"},
        {"bestell", "cart.fill"},
        {"position", "list.bullet.rectangle.portrait"},
        {"line", "list.bullet.rectangle.portrait"},
        {"zahlung", "creditcard.fill"},
        {"payment", "creditcard.fill"},
        {"kategor", "tag.fill"},
        {"categor", "tag.fill"},
        {"liefer", "shippingbox.and.arrow.backward"},
        {"supplier", "shippingbox.and.arrow.backward"},
        {"termin", "calendar"},
        {"event", "calendar"},
        {"aufgabe", "checklist"},
        {"task", "checklist"},
        {"benutzer", "person.badge.key.fill"},
        {"user", "person.badge.key.fill"},
    };
    const QString lower = tableName.toLower();
    for (const auto &[keyword, symbol] : pairs)
        if (lower.contains(QLatin1String(keyword)))
            return QLatin1String(symbol);
    return QStringLiteral("tablecells");
}

QString FormBuilder::caption(const QString &name)
{
    QString result;
    for (const QChar c : name) {
        // Each capital after the first character begins a new lower-case word: "dueDate" becomes
        // "due date" and finally "Due date".
        if (c.isUpper() && !result.isEmpty()) {
            result += QLatin1Char(' ');
            result += c.toLower();
        } else {
            result += c;
        }
    }
    return capitalised(result);
}

FormObject FormBuilder::headerCard(const Header &header, double width)
{
    // The card starts at the very corner and spans the given width without margins; its anchors
    // keep it stretched across the top when the form is resized.
    FormObject card = makeObject(QStringLiteral("header"), FormObjectKind::card, 0, 0, width, Header::height,
                                 leftTopRight);
    card.text = header.title;
    card.settings.symbolName = header.symbolName;
    card.settings.backgroundColor = header.color;
    card.settings.cornerRadius = 0;
    // The subtitle travels in the placeholder setting, so code that reads the card finds it there
    // and not in the text.
    card.settings.placeholder = header.subtitle;
    return card;
}

FormObjectKind FormBuilder::controlKind(const std::optional<Field> &field, bool isRelationship)
{
    // The relationship is tested first, since such a name has no visible field and would otherwise
    // end as a plain text field.
    if (isRelationship)
        return FormObjectKind::recordField;
    if (!field)
        return FormObjectKind::textField;
    switch (field->type) {
    case FieldType::text: return isLongText(field->name) ? FormObjectKind::textArea : FormObjectKind::textField;
    case FieldType::integer:
    case FieldType::decimal:
    case FieldType::amount: return FormObjectKind::numberField;
    case FieldType::date:
    case FieldType::timestamp: return FormObjectKind::dateField;
    case FieldType::boolean: return FormObjectKind::checkbox;
    case FieldType::image: return FormObjectKind::image;
    case FieldType::file: return FormObjectKind::fileWell;
    // Times and ids have no control of their own and are edited as plain text.
    case FieldType::time:
    case FieldType::uuid: break;
    }
    return FormObjectKind::textField;
}

QStringList FormBuilder::relationshipProperties(const Table &table, const Schema &schema)
{
    QStringList names;
    // Only one-to-many relationships with this table at the B end count, under the name seen from
    // that end. rows later looks the same name up with relationshipStep to find the table to
    // choose from.
    for (const Relationship &relationship : schema.relationshipsInvolving(table.name))
        if (relationship.kind == Relationship::Kind::oneToMany && relationship.tableB == table.name)
            names << relationship.nameFromB;
    return names;
}

// Follows the sums of the stacked layout in form without buttons, using the planned row distances.
// A caption adds 30 above and 8 below, and each group is followed by 14. One captioned group of
// two ordinary rows without a header gives 102 + 38 + 14 + 20 + 20 = 194.
double FormBuilder::stackedHeight(const QList<Group> &groups, const Table &table, const Schema &schema, bool hasHeader)
{
    double height = 0;
    for (const Group &group : groups) {
        for (const QString &name : group.fields)
            height += rowStride(name, table, schema);
        if (group.caption)
            height += 38;
        height += 14;
    }
    return height + (hasHeader ? 92 : 20) + 20;
}

// Builds an entry form from groups of field names. Names the table does not offer are left out and
// appended to unknownFields, which is not cleared first, so a caller can collect over several
// calls.
FormDefinition FormBuilder::form(const QString &name, const Table &table, const Schema &schema,
                                 const std::optional<QString> &title, const QList<Group> &groups,
                                 const QStringList &buttons, const QMap<QString, QStringList> &choiceFields,
                                 const std::optional<Header> &header, Paging paging, QStringList &unknownFields)
{
    const QStringList allowed = offerableFields(table, schema);
    QList<Group> cleaned;
    QStringList placed;
    for (const Group &group : groups) {
        Group kept{group.caption, {}};
        for (const QString &field : group.fields) {
            // A field is placed once, where it is first named; later mentions are dropped without
            // being reported. This keeps the object names, which derive from the fields, from
            // repeating.
            if (!allowed.contains(field))
                unknownFields << field;
            else if (!placed.contains(field)) {
                placed << field;
                kept.fields << field;
            }
        }
        // A group left without fields is dropped, so no empty box or tab appears and the number of
        // groups paged sees is the real one.
        if (!kept.fields.isEmpty())
            cleaned << kept;
    }

    QList<FormObject> objects;
    double y = 20;
    if (header) {
        objects << headerCard(*header, Metrics::width);
        y = 92;
    }
    // Even when tabs are asked for, paged may decline, and the groups are then stacked below. It
    // makes its own header card, so the one prepared above serves only the stacked layout.
    if (paging != Paging::frames) {
        if (auto result = paged(cleaned, table, schema, name, title, buttons, choiceFields, header,
                                paging == Paging::tabs))
            return *result;
    }
    for (const Group &group : cleaned) {
        const double top = y;
        const bool boxed = group.caption.has_value();
        // In a box the fields start 30 lower, leaving room for the caption, and are moved in by 14
        // on both sides.
        double position = boxed ? top + 30 : top;
        const double x = boxed ? 34 : 20;
        const double inset = boxed ? 14 : 0;
        for (const QString &field : group.fields) {
            Rows made = rows(field, table, schema, x, position, inset, choicesFor(choiceFields, field));
            objects += made.objects;
            position += made.advance;
        }
        if (boxed) {
            // The box is made after its fields because its height depends on where they end: two
            // ordinary rows give 30 + 102 + 8 = 140. It is named against all objects so far,
            // fields included.
            FormObject box =
                makeObject(uniqueName(QStringLiteral("box"), objects), FormObjectKind::box, 14, top, 592,
                           position - top + 8, leftTopRight);
            box.text = *group.caption;
            objects << box;
            position += 8;
        }
        y = position + 14;
    }
    // The height has to be known before the footer is made, as the buttons are placed upwards from
    // the bottom edge. Unlike the tabbed layout, this one grows with its content.
    const double height = buttons.isEmpty() ? y + 20 : y + 52;
    objects += footer(buttons, height, objects);
    return entryForm(name, table, title, height, objects);
}

FormDefinition FormBuilder::form(const QString &name, const Table &table, const Schema &schema,
                                 const std::optional<QString> &title, const QList<Group> &groups,
                                 const QStringList &buttons, const QMap<QString, QStringList> &choiceFields,
                                 const std::optional<Header> &header, Paging paging)
{
    // For callers that do not need to know which names were left out.
    QStringList ignored;
    return form(name, table, schema, title, groups, buttons, choiceFields, header, paging, ignored);
}

FormDefinition FormBuilder::basicForm(const QString &name, const Table &table, const Schema &schema)
{
    // One group without a caption is never paged, so all fields stand in a single column. The
    // footer puts Cancel to the left of Save despite the order given here.
    const Group all{std::nullopt, offerableFields(table, schema)};
    return form(name, table, schema, std::nullopt, {all}, {QStringLiteral("Save"), QStringLiteral("Cancel")}, {},
                std::nullopt, Paging::automatic);
}

// A plain list of the first visible fields, without relationships; a negative limit counts as
// zero. Its list object is called liste, so the output of listScripts, which addresses form.list,
// does not fit this form.
FormDefinition FormBuilder::listForm(const QString &name, const Table &table, const Schema &, int columnLimit)
{
    QList<ListColumn> columns;
    const QList<Field> fields = table.visibleFields();
    for (qsizetype i = 0; i < fields.size() && i < qsizetype(std::max(columnLimit, 0)); ++i)
        columns << ListColumn(newId(), fields[i].name, caption(fields[i].name), 140);
    FormObject list = makeObject(QStringLiteral("liste"), FormObjectKind::list, 20, 20, 720, 480, allFour);
    list.settings.columns = columns;
    list.settings.listTable = table.name;
    FormDefinition form(name, capitalised(table.name), WindowType::document, 760, 520, true, {list});
    form.minimumWidth = 420;
    form.minimumHeight = 260;
    return form;
}

// Returns a copy in the new size, with an omitted side kept. Differences are taken from the form's
// present size, so it can be applied repeatedly.
FormDefinition FormBuilder::resized(const FormDefinition &form, std::optional<double> width,
                                    std::optional<double> height)
{
    const double newWidth = width.value_or(form.width);
    const double newHeight = height.value_or(form.height);
    const double dx = newWidth - form.width;
    const double dy = newHeight - form.height;
    if (dx == 0 && dy == 0)
        return form;
    FormDefinition result = form;
    result.width = newWidth;
    result.height = newHeight;
    // A minimum is lowered when the new size falls below it, but never raised, and one that is not
    // set stays unset.
    if (result.minimumWidth)
        result.minimumWidth = std::min(*result.minimumWidth, newWidth);
    if (result.minimumHeight)
        result.minimumHeight = std::min(*result.minimumHeight, newHeight);
    for (FormObject &object : result.objects) {
        // With 100 more in width, a field 580 wide grows to 680, while a button anchored right
        // moves from 504 to 604. Objects held only at the left stay put. The lower bounds keep a
        // stretched object from shrinking to nothing or to a negative size.
        if (object.anchors.left && object.anchors.right)
            object.width = std::max(object.width + dx, 20.0);
        else if (object.anchors.right)
            object.x += dx;
        if (object.anchors.top && object.anchors.bottom)
            object.height = std::max(object.height + dy, 16.0);
        else if (object.anchors.bottom)
            object.y += dy;
    }
    return result;
}

FormBuilder::GeneratedForms FormBuilder::build(const Recipe &recipe, const Table &table, const Schema &schema)
{
    GeneratedForms result;
    FormDefinition made;
    if (recipe.shape == Recipe::Shape::entry) {
        std::optional<Header> header = recipe.header;
        // For an entry form the subtitle is always written here, replacing any the recipe brought;
        // a list keeps the recipe's own.
        if (header)
            header->subtitle = QStringLiteral("One ") + SchemaBuilder::singular(table.name);
        made = form(recipe.entryName, table, schema, capitalised(SchemaBuilder::singular(table.name)), recipe.groups, {}, {},
                    header, recipe.paging);
    } else {
        made = listForm(recipe.listName, table, schema, recipe.listFields, recipe.header, recipe.rowActions,
                        recipe.searchBox, recipe.opensForm);
        // The search and opening options must be the same as for the form above, since the scripts
        // name controls that exist only with the search box. Entry forms get no scripts.
        result.scripts = listScripts(recipe.listName, table, recipe.searchBox, recipe.opensForm);
    }
    // The layout is made in its natural size first and then fitted to the wanted window, so that
    // the anchors decide what stretches.
    made = resized(made, recipe.windowWidth, recipe.windowHeight);
    if (recipe.header && recipe.edgeToEdgeHeader)
        made.edgeToEdgeHeader = true;
    result.forms << made;
    return result;
}

// Keeps the given order and skips names that lead to neither a visible field nor an existing
// related table, so the result may be shorter than the list of names.
QList<ListColumn> FormBuilder::listColumns(const QStringList &fields, const Table &table, const Schema &schema)
{
    QList<ListColumn> columns;
    for (const QString &name : fields) {
        if (const std::optional<Field> field = visibleField(table, name)) {
            double width = 160;
            switch (field->type) {
            case FieldType::text: width = 160; break;
            case FieldType::integer: width = 90; break;
            case FieldType::decimal:
            case FieldType::amount: width = 110; break;
            case FieldType::date:
            case FieldType::time: width = 100; break;
            case FieldType::timestamp:
            case FieldType::uuid: width = 140; break;
            case FieldType::boolean: width = 64; break;
            case FieldType::image:
            case FieldType::file: width = 120; break;
            }
            ListColumn column(newId(), name, caption(name), width);
            // Amounts alone are totalled; integers and decimals get no summary.
            if (field->type == FieldType::amount)
                column.summary = ListColumnSummary::sum;
            columns << column;
            continue;
        }
        const std::optional<RelationshipStep> step = schema.relationshipStep(table.name, name);
        if (!step)
            continue;
        const std::optional<Table> target = schema.table(step->targetTable);
        if (!target)
            continue;
        // A related record is shown through one field of its table, so the column's path has two
        // parts, the relationship and the label field, while its caption names only the
        // relationship.
        columns << ListColumn(newId(), name + QLatin1Char('.') + RecordPicker::labelField(*target), caption(name), 160);
    }
    return columns;
}

FormDefinition FormBuilder::listForm(const QString &name, const Table &table, const Schema &schema,
                                     const QStringList &fields, const std::optional<Header> &header, bool rowActions,
                                     bool searchBox, const std::optional<QString> &opensForm)
{
    const QList<ListColumn> columns = listColumns(fields, table, schema);
    double width = 64;
    for (const ListColumn &column : columns)
        width += column.width;
    // The columns decide the width within limits: two text columns, a date and an amount need 64 +
    // 530 = 594 and get 640. It is fixed before any object is made, because the header, the count
    // label and the list all depend on it.
    width = std::clamp(width, 640.0, 1180.0);

    QList<FormObject> objects;
    double y = 20;
    if (header) {
        objects << headerCard(*header, width);
        y = 92;
    }
    if (searchBox) {
        // listScripts addresses both objects by these names. On resizing, the search field stays
        // at the left and the label follows the right edge; its text starts empty and is filled by
        // the script that runs on opening.
        FormObject search = makeObject(QStringLiteral("searchField"), FormObjectKind::textField, 20, y, 260, 24,
                                       Anchors(true, true, false, false));
        search.settings.placeholder = QStringLiteral("Search\u2026");
        FormObject count = makeObject(QStringLiteral("countLabel"), FormObjectKind::label, width - 240, y + 3, 220, 20,
                                      Anchors(false, true, true, false));
        count.text = QString();
        count.settings.fontSize = 11;
        count.settings.alignment = ObjectAlignment::trailing;
        objects << search << count;
        y += 36;
    }
    // The list fills what is left down to 20 above the bottom edge of 560. With header and search
    // box it starts at 92 + 36 = 128 and is 412 high.
    FormObject list = makeObject(QStringLiteral("list"), FormObjectKind::list, 20, y, width - 40, 540 - y, allFour);
    list.settings.columns = columns;
    list.settings.listTable = table.name;
    list.settings.emptyText = QStringLiteral("No ") + table.name + QStringLiteral(" yet.");
    if (rowActions) {
        // New and duplicate are given the form to open, since both lead to a record to edit;
        // delete has none.
        list.settings.rowActions = QList<RowAction>{
            RowAction(QUuid::createUuid(), RowAction::Kind::new_, std::nullopt, std::nullopt, true, true, opensForm),
            RowAction(QUuid::createUuid(), RowAction::Kind::duplicate, std::nullopt, std::nullopt, true, true,
                      opensForm),
            RowAction(QUuid::createUuid(), RowAction::Kind::delete_, std::nullopt, QStringLiteral("trash"), true,
                      true),
        };
    }
    objects << list;
    FormDefinition form(name, capitalised(table.name), WindowType::document, width, 560, true, objects);
    form.minimumWidth = 420;
    form.minimumHeight = 260;
    return form;
}

// Returns the scripts keyed by path: the folder of the form, then the object and event that run
// the script. The table, field and form names inside the scripts are written as JavaScript
// literals.
QMap<QString, QString> FormBuilder::listScripts(const QString &formName, const Table &table, bool searchBox,
                                                const std::optional<QString> &opensForm)
{
    using JavaScriptLiteral::member;
    using JavaScriptLiteral::string;
    // Every name is pasted through the quoting helper: a table called o"brien or a field
    // with a backslash or line break must still give a script that parses and names it.
    const QString tableObject = member(QStringLiteral("database"), table.name);
    // The first text field serves both as sort order and as the field searched when the table has
    // no search of its own.
    const QString sort = firstTextField(table).value_or(QStringLiteral("createdAt"));
    const QString showLine = QStringLiteral("form.list.show(") + tableObject + QStringLiteral(".orderBy(") +
                             string(sort) + QStringLiteral("));\n");
    // The count label exists only beside a search box, so this line is used only when there is
    // one. Like showLine it is a single statement with its own line break, which lets it be
    // indented as one line further down.
    const QString countLine = QStringLiteral("form.countLabel.value = ") + tableObject + QStringLiteral(".count() + ") +
                              string(QLatin1Char(' ') + table.name) + QStringLiteral(";\n");
    const QString folder = QStringLiteral("forms/") + formName + QLatin1Char('/');

    QMap<QString, QString> scripts;
    scripts.insert(folder + QStringLiteral("form.onOpen.js"), searchBox ? showLine + countLine : showLine);
    if (searchBox) {
        scripts.insert(folder + QStringLiteral("list.onRowsChanged.js"), countLine);
        // A table that does not say whether it is searchable counts as not searchable and is
        // filtered by "contains" on the sort field.
        const bool searchable = table.isSearchable.value_or(false);
        const QString found = searchable
            ? QStringLiteral("const found = ") + tableObject + QStringLiteral(".search(term);\n")
            : QStringLiteral("const found = ") + tableObject + QStringLiteral(".where(") + string(sort) +
                  QStringLiteral(", \"contains\", term);\n");
        // An empty or blank term restores the full list and the plain count, then returns early.
        // Otherwise the matches are shown and the label reads, for example, "3 of 120".
        scripts.insert(folder + QStringLiteral("searchField.onChanged.js"),
                       QStringLiteral("const term = String(form.searchField.value || \"\").trim();\n"
                                      "if (term.length === 0) {\n") +
                           QStringLiteral("    ") + showLine + QStringLiteral("    ") + countLine +
                           QStringLiteral("    return;\n}\n") + found +
                           QStringLiteral("form.list.show(found);\n"
                                          "form.countLabel.value = found.count() + \" of \" + ") +
                           tableObject + QStringLiteral(".count();\n"));
    }
    if (opensForm) {
        // The script tests the chosen value first, so a double click with no row chosen opens
        // nothing.
        scripts.insert(folder + QStringLiteral("list.onRowDoubleClick.js"),
                       QStringLiteral("const chosen = form.list.value;\nif (chosen) {\n    forms.open(") +
                           string(*opensForm) + QStringLiteral(", chosen);\n}\n"));
    }
    return scripts;
}

// Takes the fields in the table's visible order. Long text fields qualify as well, as they have
// the same type.
std::optional<QString> FormBuilder::firstTextField(const Table &table)
{
    for (const Field &field : table.visibleFields())
        if (field.type == FieldType::text)
            return field.name;
    return std::nullopt;
}

// The names an entry form may use, fields first and relationships after them. form checks requests
// against this list, objectName avoids its names, and basicForm lays its rows out in this order.
QStringList FormBuilder::offerableFields(const Table &table, const Schema &schema)
{
    QStringList names;
    for (const Field &field : table.visibleFields())
        names << field.name;
    return names + relationshipProperties(table, schema);
}

} // namespace brevastol
