/*
 * Decides which rows the inspector offers for a kind of form object, works out what stands in them
 * and writes the edits back. The static predicates are plain lists of kinds; the const methods ask
 * the model for the form, the schema or the styles at the moment of the call. Edits of one object
 * are lambdas handed to updateObject, while a rename, a key button and a page removal touch
 * several objects, so they record one undo step first and change the form in a single updateForm.
 * Look values are optional: unset lets a style or a built-in default decide.
 */
#include "inspector/ObjectGroupRules.h"

#include "FormModel/Look/StyleSheet.h"
#include "FormModel/TabPage.h"
#include "Forms/FormWindows/FormValidation.h"
#include "Schema/Schema.h"
#include "ScriptTooling/ReservedNames.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "inspector/FormObjectInspectorModel.h"
#include "workspace/EditorTab.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/TranslationsDocument.h"

#include <algorithm>

namespace brevastol {

namespace {

using K = FormObjectKind;

bool among(FormObjectKind kind, std::initializer_list<FormObjectKind::Case> kinds)
{
    return std::find(kinds.begin(), kinds.end(), FormObjectKind::Case(kind)) != kinds.end();
}

// Gives a reference into the settings, so that setColor can assign through it, an empty value
// included. Any field other than textColor lands on the background, so it is meant for the two
// colour fields alone.
std::optional<QString> &colorField(ObjectSettings &settings, ObjectGroupRules::LookField field)
{
    return field == ObjectGroupRules::LookField::textColor ? settings.textColor : settings.backgroundColor;
}

} // namespace

// --- Which rows a kind shows

bool ObjectGroupRules::showsBinding(FormObjectKind kind)
{
    // Password and search fields, lists, charts, sparklines and calendars have a caption row but
    // are not in this list, so they get no binding row.
    return among(kind, {K::textField, K::textArea, K::numberField, K::dateField, K::checkbox, K::popupMenu,
                        K::recordField, K::label, K::image, K::radioGroup, K::segmented, K::progress, K::slider,
                        K::stepper, K::fileWell});
}

std::optional<QString> ObjectGroupRules::textLabel(FormObjectKind kind)
{
    // The card is asked first because it needs its own label. The kinds named here and below are
    // absent from showsCaption, so no kind gets both a text row and a caption row.
    if (kind == K::card)
        return T(QStringLiteral("Heading"));
    if (among(kind, {K::checkbox, K::label, K::button, K::box}))
        return T(QStringLiteral("Text"));
    return std::nullopt;
}

bool ObjectGroupRules::showsCaption(FormObjectKind kind)
{
    return among(kind, {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::popupMenu,
                        K::recordField, K::image, K::list, K::radioGroup, K::segmented, K::progress, K::slider,
                        K::stepper, K::searchField, K::fileWell, K::chart, K::sparkline, K::calendar});
}

std::optional<QString> ObjectGroupRules::placeholderLabel(FormObjectKind kind)
{
    // For a card the same row takes another label, which pairs with "Heading" from textLabel. Date
    // fields and popup menus have a caption but no row here.
    if (kind == K::card)
        return T(QStringLiteral("Second line"));
    if (among(kind, {K::textField, K::passwordField, K::textArea, K::numberField, K::recordField, K::searchField}))
        return T(QStringLiteral("Placeholder"));
    return std::nullopt;
}

bool ObjectGroupRules::showsSymbol(FormObjectKind kind)
{
    return kind == K::box || kind == K::card;
}

bool ObjectGroupRules::showsStateToggles(FormObjectKind kind)
{
    return kind != K::timer;
}

bool ObjectGroupRules::showsKeyboard(FormObjectKind kind)
{
    return kind == K::button;
}

bool ObjectGroupRules::showsBorder(FormObjectKind kind)
{
    return kind == K::box;
}

bool ObjectGroupRules::showsRequirement(FormObjectKind kind)
{
    // Labels, images, progress bars, sliders and steppers can be bound but are left out here, so
    // they offer no choice about being required.
    return among(kind, {K::textField, K::passwordField, K::textArea, K::numberField, K::dateField, K::checkbox,
                        K::popupMenu, K::recordField, K::radioGroup, K::segmented, K::searchField, K::fileWell});
}

bool ObjectGroupRules::showsAlignment(FormObjectKind kind)
{
    return among(kind, {K::textField, K::textArea, K::numberField, K::dateField, K::label, K::image});
}

bool ObjectGroupRules::showsCorners(const FormObject &object)
{
    // A card has corners without a fill; any other kind needs a background colour in its own
    // settings. A colour that comes from a style does not count here.
    return object.settings.backgroundColor.has_value() || object.kind == K::card;
}

QString ObjectGroupRules::fillLabel(FormObjectKind kind)
{
    // There is no default case: the meaning "behind" breaks out and shares the last return with
    // any value that the cases do not cover.
    switch (kind.fillMeaning()) {
    case FormObjectKind::FillMeaning::fillsTheControl: return T(QStringLiteral("Filled"));
    case FormObjectKind::FillMeaning::gradient: return T(QStringLiteral("Color"));
    case FormObjectKind::FillMeaning::ignored: return T(QStringLiteral("Fill"));
    case FormObjectKind::FillMeaning::behind: break;
    }
    return T(QStringLiteral("Behind"));
}

std::optional<QString> ObjectGroupRules::fillNote(FormObjectKind kind)
{
    if (kind.fillMeaning() != FormObjectKind::FillMeaning::ignored)
        return std::nullopt;
    return T(QStringLiteral("A %@ paints its own background, so a fill has no effect here."),
             kind.displayName().toLower());
}

// --- Content

QStringList ObjectGroupRules::belongsToChoices() const
{
    const FormDefinition *form = m_model.form();
    // Without a form or a bound table there is nothing to start a relationship from, so the list
    // is empty.
    if (!form || !form->boundTable)
        return {};
    const Schema &schema = m_model.workspace().schema();
    QStringList names;
    for (const Relationship &relationship : schema.relationshipsInvolving(*form->boundTable)) {
        // A relationship carries a name for each direction, so both are looked up from the bound
        // table and the one that leads to a single record counts. The break lists a relationship
        // once at most, even when both names are to-one steps from here.
        for (const QString &name : {relationship.nameFromA, relationship.nameFromB}) {
            const std::optional<RelationshipStep> step = schema.relationshipStep(*form->boundTable, name);
            if (step && step->isToOne) {
                names.append(name);
                break;
            }
        }
    }
    return names;
}

QStringList ObjectGroupRules::bindingChoices(const FormObject &object) const
{
    const FormDefinition *form = m_model.form();
    if (!form || !form->boundTable)
        return {};
    const Schema &schema = m_model.workspace().schema();
    QStringList paths;
    // The table's own visible fields come first, then the bare relationship names, then the dotted
    // paths. The order of these three blocks is the order of the menu.
    if (const std::optional<Table> table = schema.table(*form->boundTable)) {
        for (const Field &field : table->visibleFields())
            paths.append(field.name);
    }
    // A popup menu and a record field can be bound to the relationship itself, for instance
    // "customer"; the other kinds get just the paths into its target, such as "customer.name".
    if (object.kind == K::popupMenu || object.kind == K::recordField)
        paths.append(belongsToChoices());
    for (const Relationship &relationship : schema.relationshipsInvolving(*form->boundTable)) {
        for (const QString &name : {relationship.nameFromA, relationship.nameFromB}) {
            const std::optional<RelationshipStep> step = schema.relationshipStep(*form->boundTable, name);
            // Steps that do not lead to a single record are skipped. Unlike in belongsToChoices
            // nothing ends the inner loop early, so both names of a relationship can add paths.
            if (!step || !step->isToOne)
                continue;
            if (const std::optional<Table> target = schema.table(step->targetTable)) {
                for (const Field &field : target->visibleFields())
                    paths.append(name + QLatin1Char('.') + field.name);
            }
        }
    }
    return paths;
}

std::optional<QString> ObjectGroupRules::storedText(const QString &typed)
{
    return typed.isEmpty() ? std::nullopt : std::optional(typed);
}

std::optional<QString> ObjectGroupRules::nameProblem(const QString &objectID, const QString &name) const
{
    const FormDefinition *form = m_model.form();
    const std::optional<FormObject> object = m_model.object(objectID);
    // A missing form or object gives no problem either, so an empty result does not prove that the
    // object exists.
    if (!form || !object)
        return std::nullopt;
    // Comes before the other checks, so that an unchanged name passes even if it is one they would
    // refuse.
    if (name == object->name)
        return std::nullopt;
    if (name.trimmed().isEmpty())
        return T(QStringLiteral("An object needs a name."));
    if (std::optional<QString> reserved = ReservedNames::problem(name, ReservedNames::Subject::formObject))
        return reserved;
    for (const FormObject &each : form->objects) {
        // The object itself is skipped by its id. The comparison respects case, so "Total" and
        // "total" count as two names.
        if (each.id != objectID && each.name == name)
            return T(QStringLiteral("Another object of this form is already called “%@”."), name);
    }
    return std::nullopt;
}

void ObjectGroupRules::renameObject(const QString &objectID, const QString &name)
{
    const std::optional<FormObject> object = m_model.object(objectID);
    // Returns before the undo step is recorded, so that an unchanged name leaves no empty step
    // behind.
    if (!object || name == object->name)
        return;
    // Throws before anything is recorded or changed, so a refused name leaves the workspace as it
    // was. Callers have to be ready for the BrevastolError.
    if (const std::optional<QString> problem = nameProblem(objectID, name))
        throw BrevastolError(*problem);
    ProjectWorkspace &workspace = m_model.workspace();
    const QString formName = m_model.formName();
    const QString old = object->name;
    // Has to come before the first change, because the form, the scripts and the translations are
    // all altered below and belong to this one step.
    workspace.recordUndo(QStringLiteral("Rename ") + old, Snapshot::Scope::designAndApplication);

    const QString oldPrefix = old + QLatin1Char('/');
    const bool isTabs = object->kind == K::tabs;
    workspace.updateForm(formName, [&](FormDefinition &form) {
        // An object on a page stores the tab object's name, a slash and the page's name. Renaming
        // "tabs1" to "main" turns "tabs1/page2" into "main/page2"; the slash in the prefix keeps
        // the keys of "tabs10" out.
        for (FormObject &each : form.objects) {
            if (each.id == objectID)
                each.name = name;
            else if (isTabs && each.page && each.page->startsWith(oldPrefix))
                each.page = name + QLatin1Char('/') + each.page->mid(oldPrefix.size());
        }
    });

    // The event scripts and the script actions' scripts are named after the object.
    const QString folder = QStringLiteral("forms/") + formName + QLatin1Char('/');
    // The dot at the end keeps similar names apart: renaming "save" in the form "Orders" moves
    // "forms/Orders/save.click.js" but leaves "forms/Orders/saveAll.click.js" alone.
    const QString oldStart = folder + old + QLatin1Char('.');
    QMap<QString, QString> scripts = workspace.formScripts();
    // Renamed entries are collected aside and inserted after the loop. Inserted during the walk, a
    // new key could come up again and be examined a second time.
    QMap<QString, QString> moved;
    for (auto each = scripts.begin(); each != scripts.end();) {
        if (each.key().startsWith(oldStart) && each.key().endsWith(QStringLiteral(".js"))) {
            moved.insert(folder + name + QLatin1Char('.') + each.key().mid(oldStart.size()), each.value());
            // erase returns the iterator to the next entry, so just the other branch steps
            // forward; doing both would skip an entry.
            each = scripts.erase(each);
        } else {
            ++each;
        }
    }
    if (!moved.isEmpty()) {
        for (auto each = moved.cbegin(); each != moved.cend(); ++each)
            scripts.insert(each.key(), each.value());
        workspace.setFormScripts(std::move(scripts));
        // An open editor of a moved script keeps showing it under its new name.
        const auto retarget = [&](const EditorTab &tab) {
            // A tab's file is compared without the folder, hence the bare name and a dot. For
            // "save" renamed to "submit", mid(4) keeps the rest from the dot on, so
            // "save.click.js" becomes "submit.click.js".
            if (tab.kind() != EditorTab::Kind::formScript || tab.form() != formName
                || !tab.file().startsWith(old + QLatin1Char('.')))
                return tab;
            return EditorTab::formScript(formName, name + tab.file().mid(old.size()));
        };
        // The active tab is read before the list is replaced and set again afterwards under its
        // new name, so that the same editor stays in front.
        const std::optional<EditorTab> active = workspace.activeTab();
        QList<EditorTab> tabs;
        for (const EditorTab &tab : workspace.openTabs())
            tabs.append(retarget(tab));
        workspace.setOpenTabs(std::move(tabs));
        if (active)
            workspace.setActiveTab(retarget(*active));
    }

    // The translations are taken as a copy, changed and set back as a whole.
    ProjectTranslations translations = workspace.translationsDocument().value();
    translations.renameFormObject(formName, old, name);
    workspace.translationsDocument().set(std::move(translations));
}

// --- Layout

QString ObjectGroupRules::anchorSentence(const Anchors &anchors)
{
    // The two directions are worked out independently and then joined. With left, right and top
    // set the result is "This object stretches with the width, and stays at the top."
    QString horizontal;
    if (anchors.left && anchors.right)
        horizontal = QStringLiteral("stretches with the width");
    else if (anchors.left)
        horizontal = QStringLiteral("stays at the left");
    else if (anchors.right)
        horizontal = QStringLiteral("moves with the right edge");
    else
        horizontal = QStringLiteral("keeps its place across the width");
    QString vertical;
    if (anchors.top && anchors.bottom)
        vertical = QStringLiteral("grows with the height");
    else if (anchors.top)
        vertical = QStringLiteral("stays at the top");
    else if (anchors.bottom)
        vertical = QStringLiteral("moves with the bottom edge");
    else
        vertical = QStringLiteral("keeps its place down the window");
    return QStringLiteral("This object ") + horizontal + QStringLiteral(", and ") + vertical + QLatin1Char('.');
}

// --- Appearance

ObjectStyle ObjectGroupRules::inheritedStyle(const FormObject &object) const
{
    // The own look is cleared on a copy, so the object keeps its settings while the style sheet
    // works out what would show without them.
    ObjectSettings plain = object.settings;
    plain.clearAppearance();
    return m_model.workspace().styles().effectiveStyle(plain, object.kind);
}

std::optional<QString> ObjectGroupRules::decidingStyle(const FormObject &object, LookField field) const
{
    // The predicate tells the style sheet which attribute is asked about, so a style that leaves
    // this attribute unset is not taken as the deciding one.
    return m_model.workspace().styles().source(object.settings, object.kind, [field](const ObjectStyle &style) {
        switch (field) {
        case LookField::fontSize: return style.fontSize.has_value();
        case LookField::fontWeight: return style.fontWeight.has_value();
        case LookField::textColor: return style.textColor.has_value();
        case LookField::backgroundColor: return style.backgroundColor.has_value();
        }
        return false;
    });
}

bool ObjectGroupRules::hasOwn(const FormObject &object, LookField field)
{
    switch (field) {
    case LookField::fontSize: return object.settings.fontSize.has_value();
    case LookField::fontWeight: return object.settings.fontWeight.has_value();
    case LookField::textColor: return object.settings.textColor.has_value();
    case LookField::backgroundColor: return object.settings.backgroundColor.has_value();
    }
    return false;
}

QString ObjectGroupRules::noStyleTitle(const FormObject &object) const
{
    // Asks for the default of the kind and ignores the style the object has chosen, because this
    // menu entry stands for having chosen none.
    if (const std::optional<ObjectStyle> style = m_model.workspace().styles().defaultStyle(object.kind))
        return style->name + T(QStringLiteral(" (default)"));
    return T(QStringLiteral("None"));
}

double ObjectGroupRules::shownSize(const FormObject &object) const
{
    // The own size wins, then the inherited one, then 13. An object without its own size under a
    // style of 16 shows 16.
    if (object.settings.fontSize)
        return *object.settings.fontSize;
    return inheritedStyle(object).fontSize.value_or(13);
}

FontWeight ObjectGroupRules::shownWeight(const FormObject &object) const
{
    if (object.settings.fontWeight)
        return *object.settings.fontWeight;
    return inheritedStyle(object).fontWeight.value_or(FontWeight::regular);
}

double ObjectGroupRules::shownCorners(const FormObject &object) const
{
    // Styles are not asked here. An unset radius shows as 14 for a card and 8 for the other kinds,
    // while a stored 0 shows as 0.
    return object.settings.cornerRadius.value_or(object.kind == K::card ? 14 : 8);
}

QString ObjectGroupRules::customStart(const FormObject &object, LookField field) const
{
    const ObjectStyle inherited = inheritedStyle(object);
    if (field == LookField::textColor)
        return inherited.textColor.value_or(QStringLiteral("#1A1A1C"));
    return inherited.backgroundColor.value_or(QStringLiteral("#2B5FD9"));
}

void ObjectGroupRules::chooseStyle(const QString &objectID, const std::optional<QUuid> &styleID)
{
    m_model.updateObject(objectID, [&](FormObject &object) {
        object.settings.styleID = styleID;
        // Choosing a style drops the object's own look, so that the style shows through. Going
        // back to no style keeps whatever the object has set itself.
        if (styleID)
            object.settings.clearAppearance();
    });
}

void ObjectGroupRules::resetToStyle(const QString &objectID, LookField field)
{
    m_model.updateObject(objectID, [field](FormObject &object) {
        // Unsetting differs from storing the style's present value: an unset attribute goes on
        // following the style when that changes.
        switch (field) {
        case LookField::fontSize: object.settings.fontSize.reset(); break;
        case LookField::fontWeight: object.settings.fontWeight.reset(); break;
        case LookField::textColor: object.settings.textColor.reset(); break;
        case LookField::backgroundColor: object.settings.backgroundColor.reset(); break;
        }
    });
}

void ObjectGroupRules::commitSize(const QString &objectID, double size)
{
    m_model.updateObject(objectID, [size](FormObject &object) {
        // There is no upper limit here, unlike in stepSize: a typed 200 is stored as 200, while 0
        // hands the size back to the style.
        object.settings.fontSize = size > 0 ? std::optional(size) : std::nullopt;
    });
}

void ObjectGroupRules::stepSize(const QString &objectID, double size)
{
    // A step from 8 down to 7 is stored as 8 again, so stepping cannot unset the size the way a
    // typed 0 does.
    m_model.updateObject(objectID, [size](FormObject &object) { object.settings.fontSize = std::clamp(size, 8.0, 96.0); });
}

void ObjectGroupRules::setWeight(const QString &objectID, FontWeight weight)
{
    m_model.updateObject(objectID, [weight](FormObject &object) { object.settings.fontWeight = weight; });
}

void ObjectGroupRules::setColor(const QString &objectID, LookField field, const std::optional<QString> &hex)
{
    m_model.updateObject(objectID, [&](FormObject &object) { colorField(object.settings, field) = hex; });
}

void ObjectGroupRules::commitCorners(const QString &objectID, double radius)
{
    // Zero is stored as a value and not as unset, because an unset radius would show the default
    // from shownCorners.
    m_model.updateObject(objectID, [radius](FormObject &object) { object.settings.cornerRadius = std::max(radius, 0.0); });
}

void ObjectGroupRules::setBorder(const QString &objectID, bool on)
{
    m_model.updateObject(objectID, [on](FormObject &object) {
        // Unset means that the border is drawn, so switching it on removes the value and switching
        // it off writes false.
        object.settings.hasBorder = on ? std::nullopt : std::optional(false);
    });
}

void ObjectGroupRules::setAlignment(const QString &objectID, ObjectAlignment alignment)
{
    m_model.updateObject(objectID, [alignment](FormObject &object) { object.settings.alignment = alignment; });
}

// --- Behavior

bool ObjectGroupRules::schemaRequires(const FormObject &object) const
{
    const FormDefinition *form = m_model.form();
    // The first argument stays empty and the object's own requirement is not handed over, so the
    // answer rests on the binding, the table and the schema. warnsOptional needs exactly that to
    // compare the two.
    return FormValidation::isRequiredByDesign(std::nullopt, object.binding, form ? form->boundTable : std::nullopt,
                                              m_model.workspace().schema());
}

QString ObjectGroupRules::automaticTitle(const FormObject &object) const
{
    return schemaRequires(object) ? T(QStringLiteral("Automatic (schema: yes)")) : T(QStringLiteral("Automatic"));
}

bool ObjectGroupRules::warnsOptional(const FormObject &object) const
{
    return object.requirement == FormObjectRequirement::optional && schemaRequires(object);
}

void ObjectGroupRules::setKeyButton(const QString &objectID, bool on, bool isDefault)
{
    m_model.workspace().recordUndo(isDefault ? QStringLiteral("Default Button") : QStringLiteral("Cancel Button"));
    m_model.workspace().updateForm(m_model.formName(), [&](FormDefinition &form) {
        for (FormObject &each : form.objects) {
            // The same pass serves both keys by picking the flag to change. On is stored as true
            // and off as unset; switching on clears the flag elsewhere, while switching off leaves
            // the other objects alone.
            std::optional<bool> &flag = isDefault ? each.settings.isDefaultButton : each.settings.isCancelButton;
            if (each.id == objectID)
                flag = on ? std::optional(true) : std::nullopt;
            else if (on)
                flag.reset();
        }
    });
}

// --- Pages

QString ObjectGroupRules::nextPageName(const QList<TabPage> &pages)
{
    // With "page1" and "page3" the count gives 3, which is taken, so the result is "page4"; the
    // gap at 2 is not filled.
    qsizetype number = pages.size() + 1;
    const auto taken = [&pages](const QString &name) {
        return std::any_of(pages.cbegin(), pages.cend(), [&name](const TabPage &page) { return page.name == name; });
    };
    while (taken(QStringLiteral("page") + QString::number(number)))
        ++number;
    return QStringLiteral("page") + QString::number(number);
}

void ObjectGroupRules::addPage(const QString &objectID)
{
    m_model.updateObject(objectID, [](FormObject &object) {
        QList<TabPage> pages = object.settings.pages.value_or(QList<TabPage>());
        const QString name = nextPageName(pages);
        // mid(4) cuts off "page", so "page4" gets the title "Page 4". Objects refer to the name,
        // which is why setPageTitle can change the title without touching them.
        pages.append({name, QStringLiteral("Page ") + name.mid(4), std::nullopt});
        object.settings.pages = std::move(pages);
    });
}

void ObjectGroupRules::setPageTitle(const QString &objectID, qsizetype index, const QString &title)
{
    m_model.updateObject(objectID, [&](FormObject &object) {
        std::optional<QList<TabPage>> &pages = object.settings.pages;
        // An object without pages and an index outside the list are ignored, so a late edit of a
        // removed page cannot reach past the end.
        if (pages && index >= 0 && index < pages->size())
            (*pages)[index].title = title;
    });
}

void ObjectGroupRules::removePage(const QString &objectID, qsizetype index)
{
    const std::optional<FormObject> object = m_model.object(objectID);
    // Checked before the undo step is recorded, so that a stale index leaves no empty step.
    if (!object || !object->settings.pages || index < 0 || index >= object->settings.pages->size())
        return;
    // Built while the page still exists, since after the removal the index would stand for the
    // next page.
    const QString key = object->name + QLatin1Char('/') + object->settings.pages->at(index).name;
    m_model.workspace().recordUndo(QStringLiteral("Remove Page"));
    m_model.workspace().updateForm(m_model.formName(), [&](FormDefinition &form) {
        for (FormObject &each : form.objects) {
            // The key holds the tab object's name as well, so a page of the same name in another
            // tab object keeps its objects.
            if (each.page == key)
                each.page.reset();
        }
        for (FormObject &each : form.objects) {
            if (each.id != objectID)
                continue;
            // Checked again, because this is the object inside the definition being edited and not
            // the copy read above.
            if (each.settings.pages && index < each.settings.pages->size())
                each.settings.pages->removeAt(index);
            break;
        }
    });
}

} // namespace brevastol
