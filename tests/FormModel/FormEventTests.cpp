/*
 * Pins down which events each kind of form object offers, which script files a form gets from
 * them, and the starter text of a new script. The first two tests check the event table itself.
 * The next ones build forms in memory and compare the file names with a complete expected list, so
 * order and duplicates count as much as content. Names that cannot be file names must give no file
 * and be reported as a problem instead.
 */
#include "../Forms/FormPrinting.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/FormEvent.h"

#include <gtest/gtest.h>

using namespace brevastol;

namespace {

// The id follows from the name, so two objects made with one name share an id as well. Position
// and size are the same for all of them, so objects in one form lie exactly on top of each other.
FormObject object(const QString &name, FormObjectKind kind)
{
    return FormObject(QStringLiteral("id.") + name, name, kind, 0, 0, 10, 10, Anchors());
}

// The files of the form's own events, in the order eventFileNames() must give them. The tests with
// objects start from this list and append, because these names come before those of any object.
QStringList formEventFiles()
{
    return {QStringLiteral("form.onOpen.js"),        QStringLiteral("form.onClose.js"),
            QStringLiteral("form.onRecordLoaded.js"), QStringLiteral("form.onBeforeSave.js"),
            QStringLiteral("form.onSaved.js"),        QStringLiteral("form.onActivated.js"),
            QStringLiteral("form.onDeactivated.js"),  QStringLiteral("form.onResized.js")};
}

} // namespace

TEST(FormEvents, TheTwentyFiveEventsAndWhichMayRefuse)
{
    const QList<FormEvent> all = FormEvent::allCases();
    ASSERT_EQ(all.size(), 25);
    EXPECT_EQ(all.first().rawValue(), QStringLiteral("onOpen"));
    EXPECT_EQ(all.last().rawValue(), QStringLiteral("onDateRangeChanged"));
    QList<FormEvent> vetoing;
    for (const FormEvent event : all) {
        // The lookup gives an optional, and an empty one is never equal to an event, so a raw
        // value that is not found fails here too.
        EXPECT_EQ(FormEvent::fromRawValue(event.rawValue()), event);
        EXPECT_EQ(event.displayName(), event.rawValue());
        EXPECT_FALSE(event.explanation().isEmpty());
        if (event.canVeto())
            vetoing.append(event);
    }
    EXPECT_EQ(vetoing, (QList<FormEvent>{FormEvent::onClose, FormEvent::onBeforeSave, FormEvent::onValidate}));
    // Raw values are matched with their case: onClick exists, onclick does not.
    EXPECT_FALSE(FormEvent::fromRawValue(QStringLiteral("onclick")).has_value());
    EXPECT_EQ(FormEvent(FormEvent::onAppointmentMoved).explanation(),
              QStringLiteral("An appointment was dragged and the write was accepted. event.change says \"moved\" or \"resized\"."));
    EXPECT_EQ(FormEvent::formEvents().size(), 8);
}

TEST(FormEvents, EventsAndMainEventOfEveryKind)
{
    using E = FormEvent;
    using K = FormObjectKind;
    // What one kind must answer: its events in order, and the main event, which is nullopt for a
    // kind that offers none.
    struct Row {
        K::Case kind;
        QList<FormEvent> events;
        std::optional<FormEvent> primary;
    };
    const QList<FormEvent> field{E::onGettingFocus, E::onValidate, E::onChanged, E::onLosingFocus};
    const QList<FormEvent> choice{E::onValidate, E::onChanged};
    // The main event need not be the first one. For a textField the list starts with
    // onGettingFocus and the main event, onChanged, is third; for a fileWell it is last. So
    // primary() cannot be replaced by taking the first of events().
    const Row rows[] = {
        {K::textField, field, E::onChanged},
        {K::passwordField, field, E::onChanged},
        {K::textArea, field, E::onChanged},
        {K::numberField, field, E::onChanged},
        {K::dateField, field, E::onChanged},
        {K::recordField, field, E::onChanged},
        {K::checkbox, choice, E::onChanged},
        {K::popupMenu, choice, E::onChanged},
        {K::tabs, choice, E::onChanged},
        {K::radioGroup, choice, E::onChanged},
        {K::segmented, choice, E::onChanged},
        {K::stepper, choice, E::onChanged},
        {K::label, {E::onClick, E::onDoubleClick}, E::onClick},
        {K::image, {E::onClick, E::onDoubleClick, E::onDropped}, E::onClick},
        {K::button, {E::onClick}, E::onClick},
        {K::card, {E::onClick}, E::onClick},
        {K::sparkline, {E::onClick}, E::onClick},
        {K::list, {E::onSelectionChange, E::onRowDoubleClick, E::onRowsChanged, E::onCellChanged}, E::onSelectionChange},
        {K::box, {}, std::nullopt},
        {K::progress, {}, std::nullopt},
        {K::separator, {}, std::nullopt},
        {K::timer, {E::onTimer}, E::onTimer},
        {K::slider, {E::onChanged}, E::onChanged},
        {K::searchField, {E::onChanged, E::onGettingFocus, E::onLosingFocus}, E::onChanged},
        {K::fileWell, {E::onDoubleClick, E::onDropped, E::onChanged}, E::onChanged},
        {K::chart, {E::onDoubleClick}, E::onDoubleClick},
        {K::calendar,
         {E::onSelectionChange, E::onAppointmentClick, E::onAppointmentDoubleClick, E::onAppointmentMoved,
          E::onNewAppointment, E::onDateRangeChanged, E::onDropped},
         E::onSelectionChange},
    };
    // A new kind needs a row above and a higher number here.
    EXPECT_EQ(std::size(rows), 27u);
    for (const Row &row : rows) {
        // The raw value is printed on failure, as the loop would otherwise not tell which row was
        // wrong.
        const FormObjectKind kind(row.kind);
        EXPECT_EQ(kind.events(), row.events) << kind.rawValue().toStdString();
        EXPECT_EQ(FormEvent::primary(kind), row.primary) << kind.rawValue().toStdString();
    }
}

TEST(FormEvents, AFormWithoutObjectsHasItsEightEventFiles)
{
    const FormDefinition form(QStringLiteral("Customers"), std::nullopt, WindowType::document, 300, 200, true);
    // File names stand alone, script paths put the folder in front: form.onOpen.js becomes
    // forms/Customers/form.onOpen.js.
    EXPECT_EQ(form.eventFileNames(), formEventFiles());
    EXPECT_EQ(form.eventScriptPaths().first(), QStringLiteral("forms/Customers/form.onOpen.js"));
    EXPECT_EQ(form.eventScriptPaths().last(), QStringLiteral("forms/Customers/form.onResized.js"));
    EXPECT_TRUE(form.objectsInFocusOrder().isEmpty());
    EXPECT_TRUE(form.pageProblems().isEmpty());
    EXPECT_TRUE(form.buriedObjectProblems().isEmpty());
}

TEST(FormEvents, ObjectsAddTheirEventFilesInDrawingOrder)
{
    FormDefinition form(QStringLiteral("Orders"), std::nullopt, WindowType::document, 300, 200, true);
    form.objects.append(object(QStringLiteral("save"), FormObjectKind::button));
    form.objects.append(object(QStringLiteral("frame"), FormObjectKind::box));
    form.objects.append(object(QStringLiteral("name"), FormObjectKind::textField));
    form.objects.append(object(QStringLiteral("busy"), FormObjectKind::progress));
    form.objects.append(object(QStringLiteral("line"), FormObjectKind::separator));
    FormObject orders = object(QStringLiteral("orders"), FormObjectKind::list);
    const QUuid id = QUuid::createUuid();
    // Only an action of kind script gives a file. The first adds orders.archive.js. The third
    // names no script, and the last names one but is of kind delete_, so its name is not used. All
    // share one id, which plays no part in the file name.
    orders.settings.rowActions = QList<RowAction>{
        RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt, QStringLiteral("archive")),
        RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt, QStringLiteral("")),
        RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true),
        RowAction(id, RowAction::Kind::delete_, std::nullopt, std::nullopt, true, true, std::nullopt, QStringLiteral("nope")),
    };
    form.objects.append(orders);
    // A second object called save. Its file is listed again at the end, so repeated names are kept
    // and not merged.
    form.objects.append(object(QStringLiteral("save"), FormObjectKind::button));

    QStringList expected = formEventFiles();
    // For one object the event files come in the order of events(), and row action files follow:
    // orders.archive.js stands after orders.onCellChanged.js.
    expected << QStringLiteral("save.onClick.js") << QStringLiteral("name.onGettingFocus.js")
             << QStringLiteral("name.onValidate.js") << QStringLiteral("name.onChanged.js")
             << QStringLiteral("name.onLosingFocus.js") << QStringLiteral("orders.onSelectionChange.js")
             << QStringLiteral("orders.onRowDoubleClick.js") << QStringLiteral("orders.onRowsChanged.js")
             << QStringLiteral("orders.onCellChanged.js") << QStringLiteral("orders.archive.js")
             << QStringLiteral("save.onClick.js");
    EXPECT_EQ(form.eventFileNames(), expected);
    const QStringList paths = form.eventScriptPaths();
    // The loop reads expected at the index of paths, so unequal lengths must stop the test here.
    ASSERT_EQ(paths.size(), expected.size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        EXPECT_EQ(paths[i], QStringLiteral("forms/Orders/") + expected[i]);
}

TEST(FormEvents, NamesThatCannotBeFileNamesHaveNoScriptFiles)
{
    const QString tail = QStringLiteral(" Names that contain “/” or “\\”, and the names “.” and “..”, cannot be file names.");
    FormDefinition form(QStringLiteral("Orders"), std::nullopt, WindowType::document, 300, 200, true);
    // Five names that must give no file: with slashes, two dots, a single dot, a backslash and a
    // null character. Their kinds all offer events, so the name alone is the reason no file
    // appears.
    form.objects.append(object(QStringLiteral("../../app/app"), FormObjectKind::button));
    form.objects.append(object(QStringLiteral(".."), FormObjectKind::label));
    form.objects.append(object(QStringLiteral("."), FormObjectKind::timer));
    form.objects.append(object(QStringLiteral("a\\b"), FormObjectKind::slider));
    form.objects.append(object(QStringLiteral("nul") + QChar(u'\0'), FormObjectKind::chart));
    // A box offers no events, so its name never becomes a file name.
    form.objects.append(object(QStringLiteral("a/b"), FormObjectKind::box));
    FormObject orders = object(QStringLiteral("orders"), FormObjectKind::list);
    const QUuid id = QUuid::createUuid();
    // The list's own name is good, so its event files stay. Each script name is judged alone: “..”
    // and “x/y” are dropped, ok gives orders.ok.js.
    orders.settings.rowActions = QList<RowAction>{
        RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt, QStringLiteral("..")),
        RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt, QStringLiteral("x/y")),
        RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt, QStringLiteral("ok")),
    };
    form.objects.append(orders);
    // Names that merely look odd are file names like any other.
    form.objects.append(object(QStringLiteral("...."), FormObjectKind::button));
    form.objects.append(object(QStringLiteral(".hidden"), FormObjectKind::button));

    QStringList expected = formEventFiles();
    // The object name is followed by a dot and the event, so “....” gives five dots before
    // onClick.js.
    expected << QStringLiteral("orders.onSelectionChange.js") << QStringLiteral("orders.onRowDoubleClick.js")
             << QStringLiteral("orders.onRowsChanged.js") << QStringLiteral("orders.onCellChanged.js")
             << QStringLiteral("orders.ok.js") << QStringLiteral(".....onClick.js") << QStringLiteral(".hidden.onClick.js");
    EXPECT_EQ(form.eventFileNames(), expected);
    EXPECT_EQ(form.eventScriptPaths().size(), expected.size());
    // A good script name is not enough. The object's name is put in front of it, so “a/b” leaves
    // the action without a file.
    EXPECT_EQ(RowAction(id, RowAction::Kind::script, std::nullopt, std::nullopt, true, true, std::nullopt,
                        QStringLiteral("ok")).scriptFile(QStringLiteral("a/b")),
              std::nullopt);

    // In drawing order, with a row action's script name at the place of its list. “..” stands here
    // twice, once for the label and once for the action, since each use is a problem of its own.
    const QStringList unusable{QStringLiteral("../../app/app"), QStringLiteral(".."), QStringLiteral("."),
                               QStringLiteral("a\\b"), QStringLiteral("nul") + QChar(u'\0'), QStringLiteral(".."),
                               QStringLiteral("x/y")};
    EXPECT_EQ(form.unusableScriptNames(), unusable);
    const QStringList problems = form.scriptNameProblems();
    ASSERT_EQ(problems.size(), unusable.size());
    // An object's bad name stops all of its scripts, a row action's bad name only that action.
    // Hence two wordings.
    EXPECT_EQ(problems.first(),
              QStringLiteral("“../../app/app” cannot be part of a script file's name, so none of its scripts can run.") + tail);
    EXPECT_EQ(problems.last(),
              QStringLiteral("The script “x/y” of a row action of “orders” cannot be a file name, so the action runs nothing.")
                  + tail);
    // They come with the form's other problems, after those of buried objects.
    EXPECT_EQ(form.pageProblems().mid(form.pageProblems().size() - problems.size()), problems);

    // A form whose own name cannot be a folder's has no script paths at all.
    for (const QString &name : {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("a\\b")}) {
        const FormDefinition named(name, std::nullopt, WindowType::document, 300, 200, true);
        EXPECT_TRUE(named.eventScriptPaths().isEmpty()) << name.toStdString();
        EXPECT_EQ(named.unusableScriptNames(), QStringList{name});
        EXPECT_EQ(named.pageProblems(),
                  QStringList{QStringLiteral("“") + name
                              + QStringLiteral("” cannot name the folder of the form's scripts, so none of them can run.")
                              + tail});
    }
}

TEST(FormEvents, StarterTexts)
{
    EXPECT_EQ(FormEvent(FormEvent::onClick).starterCode(), QStringLiteral("// The button was pressed.\n"));
    EXPECT_EQ(FormEvent(FormEvent::onSaved).starterCode(QStringLiteral("x")),
              QStringLiteral("// The record has been written.\n"));
    EXPECT_EQ(FormEvent(FormEvent::onClose).starterCode(),
              QStringLiteral("// The window is about to close. Return false to keep it open.\n"));
    EXPECT_TRUE(FormEvent(FormEvent::onChanged).starterCode(QStringLiteral("amount")).endsWith(QStringLiteral("\n// form.amount.value\n")));
    // Without an argument the name used is form, which gives form.form.value.
    EXPECT_TRUE(FormEvent(FormEvent::onChanged).starterCode().endsWith(QStringLiteral("\n// form.form.value\n")));
    EXPECT_EQ(FormEvent(FormEvent::onOpen).starterCode(),
              QStringLiteral("// The window has opened and its record is loaded. Fill anything that is not\n"
                             "// bound to a field — labels, charts, a list's contents.\n"));
    EXPECT_EQ(FormEvent(FormEvent::onSelectionChange).starterCode(QStringLiteral("orders")),
              QStringLiteral("// The chosen row changed. `form.orders.value` is the record, or null when\n"
                             "// nothing is chosen.\n"
                             "//\n"
                             "// const chosen = form.orders.value;\n"
                             "// log(chosen ? \"row \" + chosen.id : \"nothing chosen\");\n"));
    // Unlike the texts above, this one ends without a line break.
    EXPECT_EQ(FormEvent(FormEvent::onDateRangeChanged).starterCode(),
              QStringLiteral("// The visible stretch of time moved — a month flipped, a view switched.\n"
                             "//\n"
                             "//   event.from   first moment on screen\n"
                             "//   event.to     first moment after it\n"
                             "//   event.view   \"month\", \"week\", \"day\" or \"agenda\"\n"
                             "//\n"
                             "// form.headingLabel.value = event.from.toLocaleDateString();"));
    // Every starter text is a comment, line by line.
    for (const FormEvent event : FormEvent::allCases()) {
        const QString text = event.starterCode(QStringLiteral("thing"));
        // The texts that end with a line break leave an empty last part, which could not start
        // with slashes. Skipping empty parts keeps it out of the check.
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_TRUE(line.startsWith(QStringLiteral("//"))) << event.rawValue().toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("‹object›")));
    }
}
