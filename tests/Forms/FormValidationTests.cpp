/*
 * Checks the rules that decide whether a form may be left as it is: which objects need a value,
 * which values count as empty, which objects are therefore missing, and what the user is told. The
 * first two tests pin down the separate questions, requirement and emptiness, and the third
 * combines them on an open form with visibility, enabled state and focus order. The schema comes
 * from personSchema, and the form's objects are matched to it through their bindings and the
 * form's bound table. Most rules are rows of a table, whose label appears when a row fails.
 */
#include "FormStateTestSupport.h"
#include "SchemaFixtures.h"

#include "Data/StoredFile.h"
#include "Forms/FormWindows/FormValidation.h"
#include "Schema/Schema.h"

#include <QTimeZone>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// Person: name and agreed are required by the data model, nickname is not.
Schema personSchema()
{
    Table person = table(QStringLiteral("Person"), {QStringLiteral("name"), QStringLiteral("nickname"),
                                                    QStringLiteral("agreed"), QStringLiteral("age")});
    // The flags and types are set by position in the list above: 0 is name, 2 is agreed, 3 is age.
    // Reordering the names would silently move them to other fields.
    person.fields[0].required = true;
    person.fields[2].required = true;
    person.fields[2].type = FieldType::boolean;
    person.fields[3].type = FieldType::integer;
    Schema schema;
    schema.tables = {person};
    return schema;
}

// Takes its object by value and returns the changed copy, so it can wrap a formObject call
// directly. This sets the designed requirement, which is separate from the data model's flag on
// the field.
FormObject required(FormObject object)
{
    object.requirement = FormObjectRequirement::required;
    return object;
}

FormObject captioned(FormObject object, const QString &caption)
{
    object.caption = caption;
    return object;
}

} // namespace

// Works through the precedence from weakest to strongest: the design can add a requirement, the
// data model's requirement outweighs a designed `optional`, and a script's setting on the open
// form outweighs both.
TEST(FormValidationTest, TheDataModelTheDesignAndScriptsDecideWhatIsRequired)
{
    const Schema schema = personSchema();
    FormObject name = formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name"));
    name.requirement = FormObjectRequirement::optional;
    const FormObject nickname =
        formObject(QStringLiteral("nickname"), FormObjectKind::textField, QStringLiteral("nickname"));
    // The path starts with the required field name, yet it leads through a relationship, so that
    // field's flag must not carry over to it. The next object shows that the design can still
    // require such a path.
    const FormObject related =
        formObject(QStringLiteral("related"), FormObjectKind::textField, QStringLiteral("name.first"));
    const FormObject relatedRequired = required(
        formObject(QStringLiteral("relatedRequired"), FormObjectKind::textField, QStringLiteral("name.first")));
    const FormObject unbound = formObject(QStringLiteral("free"), FormObjectKind::textField);
    // The form holds its own copies of the objects. The checks below pass the local ones along
    // with the form, so what a script sets is found by the object's name.
    FormInstance form(formWith({name, nickname, related, relatedRequired, unbound}, QStringLiteral("Person")));

    // A designed `optional` does not make optional what the data model requires.
    EXPECT_TRUE(FormValidation::isRequired(name, form, schema));
    EXPECT_FALSE(FormValidation::isRequired(nickname, form, schema));
    EXPECT_FALSE(FormValidation::isRequired(related, form, schema));
    EXPECT_TRUE(FormValidation::isRequired(relatedRequired, form, schema));
    EXPECT_FALSE(FormValidation::isRequired(unbound, form, schema));

    // A script's word wins either way.
    form.setRequirement(QStringLiteral("name"), FormObjectRequirement::optional);
    // This object has neither a binding nor a designed requirement, so the script's setting alone
    // makes it required.
    form.setRequirement(QStringLiteral("free"), FormObjectRequirement::required);
    EXPECT_FALSE(FormValidation::isRequired(name, form, schema));
    EXPECT_TRUE(FormValidation::isRequired(unbound, form, schema));
    // Passing nullopt withdraws the script's word rather than setting `optional`: name falls back
    // to the data model and is required again.
    form.setRequirement(QStringLiteral("name"), std::nullopt);
    EXPECT_TRUE(FormValidation::isRequired(name, form, schema));

    // Holds the inputs of isRequiredByDesign, which needs no open form and so knows nothing of
    // scripts.
    struct Case {
        const char *what;
        std::optional<FormObjectRequirement> requirement;
        std::optional<QString> binding;
        std::optional<QString> boundTable;
        bool requiredByDesign;
    };
    // A lookup that leads nowhere, through an empty binding, a missing or unknown table or an
    // unknown field, gives not required instead of an error. A designed `required` needs no
    // lookup, as the first row shows.
    const QList<Case> cases{
        {"required without a binding", FormObjectRequirement::required, std::nullopt, std::nullopt, true},
        {"a required field", std::nullopt, QStringLiteral("name"), QStringLiteral("Person"), true},
        {"a required field, designed optional", FormObjectRequirement::optional, QStringLiteral("name"),
         QStringLiteral("Person"), true},
        {"a field that is not required", std::nullopt, QStringLiteral("nickname"), QStringLiteral("Person"), false},
        {"an empty binding", std::nullopt, QString(), QStringLiteral("Person"), false},
        {"a relationship path", std::nullopt, QStringLiteral("name.first"), QStringLiteral("Person"), false},
        {"no bound table", std::nullopt, QStringLiteral("name"), std::nullopt, false},
        {"an unknown table", std::nullopt, QStringLiteral("name"), QStringLiteral("Nobody"), false},
        {"an unknown field", std::nullopt, QStringLiteral("surname"), QStringLiteral("Person"), false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(FormValidation::isRequiredByDesign(test.requirement, test.binding, test.boundTable, schema),
                  test.requiredByDesign)
            << test.what;
}

// The same value can be empty for one kind and filled for another: 0 is an unticked checkbox but a
// real entry in a number field.
TEST(FormValidationTest, EmptinessDependsOnTheKind)
{
    // Has a name but neither bytes nor a blob identifier, so the name alone must not make it count
    // as a file.
    StoredFile emptyFile;
    emptyFile.name = QStringLiteral("empty.txt");
    // The reverse case: no bytes are held here, but the blob identifier and stored size show that
    // the content is kept elsewhere. A test of the bytes alone would call it empty.
    StoredFile attached;
    attached.name = QStringLiteral("scan.pdf");
    attached.blobIdentifier = QUuid::createUuid();
    attached.storedSize = 1200;
    StoredFile held;
    held.bytes = "abc";
    // Carries no field values at all, and still counts as a value in a record field.
    const RecordPointer record = std::make_shared<BrevastolRecord>(QStringLiteral("Person"), QUuid::createUuid(),
                                                                  QHash<QString, SQLiteValue>{}, true);
    struct Case {
        const char *what;
        FormValue value;
        FormObjectKind kind;
        bool empty;
    };
    // A checkbox is judged by the whole part of its number, so 0.5 becomes 0 and is empty while 2
    // is ticked; text in it never ticks it, not even "true". Elsewhere text is empty when only
    // white space is left, but false, 0 and an empty list are values.
    const QList<Case> cases{
        {"unticked", FormValue(false), FormObjectKind::checkbox, true},
        {"ticked", FormValue(true), FormObjectKind::checkbox, false},
        {"checkbox at 0", FormValue(0), FormObjectKind::checkbox, true},
        {"checkbox at 2", FormValue(2), FormObjectKind::checkbox, false},
        {"checkbox at 0.5: its whole part is 0", FormValue(0.5), FormObjectKind::checkbox, true},
        {"checkbox holding the text true", FormValue(QStringLiteral("true")), FormObjectKind::checkbox, true},
        {"checkbox without a value", FormValue(), FormObjectKind::checkbox, true},
        {"no value", FormValue(), FormObjectKind::textField, true},
        {"null", FormValue::nullValue(), FormObjectKind::popupMenu, true},
        {"blanks and line breaks", FormValue(QStringLiteral(" \n\t\r ")), FormObjectKind::textArea, true},
        {"a word", FormValue(QStringLiteral(" x ")), FormObjectKind::textField, false},
        {"the number 0", FormValue(0), FormObjectKind::numberField, false},
        {"a date", FormValue(QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc())), FormObjectKind::dateField,
         false},
        {"a yes/no outside a checkbox", FormValue(false), FormObjectKind::radioGroup, false},
        {"a record", FormValue(record), FormObjectKind::recordField, false},
        {"a file without bytes", FormValue(emptyFile), FormObjectKind::fileWell, true},
        {"a file with bytes", FormValue(held), FormObjectKind::fileWell, false},
        {"a file kept in the attachments database", FormValue(attached), FormObjectKind::fileWell, false},
        {"no bytes", FormValue(QByteArray()), FormObjectKind::fileWell, true},
        {"some bytes", FormValue(QByteArray("a")), FormObjectKind::fileWell, false},
        {"an empty list", FormValue(FormValue::List{}), FormObjectKind::textField, false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(FormValidation::isEmpty(test.value, test.kind), test.empty) << test.what;
}

// An object is missing when all conditions hold at once, so the form has one object failing each
// condition beside three that meet them all.
TEST(FormValidationTest, MissingObjectsAreRequiredShownEnabledEntryObjectsWithoutValue)
{
    const Schema schema = personSchema();
    FormObject name = formObject(QStringLiteral("name"), FormObjectKind::textField, QStringLiteral("name"));
    // Name is listed before agreed but comes after it in focus order, so the expected result shows
    // that the list is sorted and not merely copied from the design.
    name.focusOrder = 2;
    FormObject agreed = formObject(QStringLiteral("agreed"), FormObjectKind::checkbox, QStringLiteral("agreed"));
    agreed.focusOrder = 1;
    // Gets the value 0 below, which is not empty in a number field, so this required object must
    // stay off the list.
    FormObject age = required(formObject(QStringLiteral("age"), FormObjectKind::numberField, QStringLiteral("age")));
    FormObject hidden = required(formObject(QStringLiteral("hidden"), FormObjectKind::textField));
    FormObject disabled = required(formObject(QStringLiteral("disabled"), FormObjectKind::textField));
    // Kinds that take no input are never missing.
    FormObject label = required(formObject(QStringLiteral("label"), FormObjectKind::label));
    FormObject slider = required(formObject(QStringLiteral("slider"), FormObjectKind::slider));
    FormObject list = required(formObject(QStringLiteral("list"), FormObjectKind::list));
    // An object on a page that is not on show still counts.
    FormObject onPage = required(formObject(QStringLiteral("onPage"), FormObjectKind::textField, std::nullopt,
                                            QStringLiteral("Tabs/two")));
    // The Tabs object supplies the page that onPage names as "Tabs/two". Name and agreed have no
    // designed requirement and are required through the bound table Person.
    FormInstance form(formWith({name, agreed, age, hidden, disabled, label, slider, list, onPage,
                                tabsObject(QStringLiteral("Tabs"), QStringList{QStringLiteral("one"),
                                                                               QStringLiteral("two")})},
                               QStringLiteral("Person")));
    form.setVisible(QStringLiteral("hidden"), false);
    form.setEnabled(QStringLiteral("disabled"), false);
    form.setValue(QStringLiteral("age"), FormValue(0));

    // Asks anew on each call, so it reflects the values set in between.
    auto names = [&] {
        QStringList missing;
        for (const FormObject &object : FormValidation::missingObjects(form, schema))
            missing.append(object.name);
        return missing;
    };
    // Focus order 1, then 2, then onPage, which has none and comes last.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("agreed"), QStringLiteral("name"), QStringLiteral("onPage")}));

    form.setValue(QStringLiteral("agreed"), FormValue(true));
    form.setValue(QStringLiteral("name"), FormValue(QStringLiteral("Ann")));
    form.setValue(QStringLiteral("onPage"), FormValue(QStringLiteral("x")));
    EXPECT_TRUE(names().isEmpty());

    // Without a state, the designed flags decide.
    FormObject designedHidden = required(formObject(QStringLiteral("ghost"), FormObjectKind::textField));
    designedHidden.isVisible = false;
    EXPECT_FALSE(FormValidation::isMissing(designedHidden, form, schema));
    designedHidden.isVisible = true;
    EXPECT_TRUE(FormValidation::isMissing(designedHidden, form, schema));
}

// Captions often carry a colon or a required mark, which would look odd inside the quotation
// marks, so these are stripped together with blanks.
TEST(FormValidationTest, MessagesQuoteTheCaptionOrName)
{
    struct Case {
        FormObject object;
        QString message;
    };
    // Trimming goes on until neither end has a mark or blank: "Full name: *" loses the star, the
    // blank and then the colon. The asterisk operator U+2217 counts as a star too. A caption of
    // white space falls back to the name, which is trimmed the same way, so "terms*" gives
    // “terms”. The kind chooses the wording, with checkboxes asking for a tick.
    const QList<Case> cases{
        {captioned(formObject(QStringLiteral("name"), FormObjectKind::textField), QStringLiteral("Full name: *")),
         QStringLiteral("“Full name” is needed.")},
        {captioned(formObject(QStringLiteral("name"), FormObjectKind::textField), QStringLiteral(" \u2217 Name:")),
         QStringLiteral("“Name” is needed.")},
        {formObject(QStringLiteral("email"), FormObjectKind::textField), QStringLiteral("“email” is needed.")},
        {captioned(formObject(QStringLiteral("email"), FormObjectKind::textField), QStringLiteral("  \n ")),
         QStringLiteral("“email” is needed.")},
        {captioned(formObject(QStringLiteral("terms"), FormObjectKind::checkbox), QStringLiteral("I agree")),
         QStringLiteral("“I agree” has to be ticked.")},
        {formObject(QStringLiteral("terms*"), FormObjectKind::checkbox), QStringLiteral("“terms” has to be ticked.")},
        // Only the ends are trimmed.
        {captioned(formObject(QStringLiteral("x"), FormObjectKind::popupMenu), QStringLiteral("Size: S*M")),
         QStringLiteral("“Size: S*M” is needed.")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(FormValidation::message(test.object), test.message);
}
