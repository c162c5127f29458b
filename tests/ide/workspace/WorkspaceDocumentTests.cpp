/*
 * Works on the documents inside a workspace directly and checks that undo, saving and the edited
 * mark treat them alike. Each document keeps its own value, saved copy and edited state, while the
 * workspace records steps across them and gathers their edits into one mark for unsaved changes. A
 * small document kind defined here is added to the registry to show that the same holds for a kind
 * from outside. The helpers only write, so a test that wants a step must call recordUndo first.
 */
#include "WorkspaceTestSupport.h"

#include "workspace/DocumentRegistry.h"
#include "workspace/Document.h"
#include "workspace/FormsDocument.h"

#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// A kind of document the workspace does not know: notes kept beside the design. Being
// added to the registry is all it takes to be part of undo, saving and the edited mark.
class NotesDocument : public Document<QStringList> {
public:
    static QString kindName() { return QStringLiteral("notes"); }
    NotesDocument() : Document(kindName(), UndoScope::design) {}
    // Notes have no place in the project, so nothing is carried in either direction. The value
    // lives only in the document, and a save still has to clear its edited state.
    void writeInto(BrevastolProject &) const override {}
    void takeFrom(const BrevastolProject &) override {}
};

// Changes a copy and sets it back whole, so the document gets the edit as one write. The data
// model needs at least one table, since first() must not be called on an empty list.
void addField(ProjectWorkspace &workspace, const QString &name)
{
    Schema schema = workspace.schema();
    Field field;
    field.id = QStringLiteral("f.") + name;
    field.name = name;
    schema.tables.first().fields.append(field);
    workspace.schemaDocument().set(std::move(schema));
}

void widenStart(ProjectWorkspace &workspace, int by)
{
    workspace.formsDocument().update(QStringLiteral("Start"), [by](FormDefinition &form) { form.width += by; });
}

} // namespace

TEST(WorkspaceDocuments, EditsInTwoDocumentsAreUndoneInOrderAndASaveClearsBoth)
{
    TemporaryFolder folder;
    const std::unique_ptr<ProjectWorkspace> workspace =
        ProjectWorkspace::open(copyFixture(QStringLiteral("Shop.brevastol"), folder));
    SchemaDocument &schema = workspace->schemaDocument();
    FormsDocument &forms = workspace->formsDocument();
    const Schema schemaBefore = schema.value();
    const QMap<QString, FormDefinition> formsBefore = forms.value();

    workspace->recordUndo(QStringLiteral("Add Field"));
    addField(*workspace, QStringLiteral("note"));
    EXPECT_TRUE(schema.isEdited());
    EXPECT_FALSE(forms.isEdited());
    workspace->recordUndo(QStringLiteral("Resize Form"));
    widenStart(*workspace, 10);
    EXPECT_TRUE(forms.isEdited());
    EXPECT_TRUE(workspace->hasUnsavedChanges());
    const Schema schemaAfter = schema.value();

    // The newest edit goes first, and only its document changes.
    workspace->undo();
    EXPECT_EQ(forms.value(), formsBefore);
    EXPECT_EQ(schema.value(), schemaAfter);
    workspace->undo();
    EXPECT_EQ(schema.value(), schemaBefore);
    // The list ends with the step undone last, which is the first to be redone. The two redos
    // below therefore add the field first and then resize the form, the order in which the edits
    // were made.
    EXPECT_EQ(labels(workspace->redoStack()), (QStringList{"Resize Form", "Add Field"}));
    workspace->redo();
    workspace->redo();
    EXPECT_EQ(schema.value().tables.first().fields.last().name, QStringLiteral("note"));
    EXPECT_NE(forms.value(), formsBefore);

    workspace->save();
    // The text after << is evaluated only when the check fails, so lastError() is dereferenced
    // only when it holds an error.
    ASSERT_FALSE(workspace->lastError()) << workspace->lastError()->description().toStdString();
    EXPECT_FALSE(schema.isEdited());
    EXPECT_FALSE(forms.isEdited());
    EXPECT_FALSE(workspace->hasUnsavedChanges());
    EXPECT_FALSE(schema.differsFromSaved());
    EXPECT_FALSE(forms.differsFromSaved());
    EXPECT_EQ(forms.saved(), forms.value());
}

TEST(WorkspaceDocuments, AFormChangeNamesTheFormItChanged)
{
    ProjectWorkspace workspace(memoryProject());
    QStringList changed;
    QStringList removed;
    QObject::connect(&workspace.formsDocument(), &WorkspaceDocument::partsChanged,
                     [&](const QStringList &names) { changed += names; });
    QObject::connect(&workspace.formsDocument(), &WorkspaceDocument::partsRemoved,
                     [&](const QStringList &names) { removed += names; });

    // Of these four calls two report something. Widening by 5 takes the width from 620 to 625 and
    // names "Start" as changed; widening by 0 leaves the form equal, and "Missing" is no form of
    // this project. The removal is reported as removed and not also as changed.
    widenStart(workspace, 5);
    widenStart(workspace, 0);
    workspace.formsDocument().update(QStringLiteral("Missing"), [](FormDefinition &form) { form.width = 1; });
    workspace.formsDocument().removePart(QStringLiteral("Start"));

    EXPECT_EQ(changed, QStringList{QStringLiteral("Start")});
    EXPECT_EQ(removed, QStringList{QStringLiteral("Start")});
}

TEST(WorkspaceDocuments, AKindAddedOutsideTheWorkspaceTakesPartInUndoSavingAndTheEditedMark)
{
    TemporaryFolder folder;
    const std::unique_ptr<ProjectWorkspace> workspace =
        ProjectWorkspace::open(copyFixture(QStringLiteral("Shop.brevastol"), folder));
    // The registry takes ownership and hands back a reference to the document, which the test uses
    // until its end.
    NotesDocument &notes = workspace->documents().add(std::make_unique<NotesDocument>());
    EXPECT_EQ(workspace->documents().find<NotesDocument>(), &notes);
    EXPECT_FALSE(workspace->hasUnsavedChanges());

    workspace->recordUndo(QStringLiteral("Write Note"));
    notes.set({QStringLiteral("ask about VAT")});
    EXPECT_TRUE(notes.isEdited());
    EXPECT_TRUE(workspace->hasUnsavedChanges());
    ASSERT_EQ(workspace->undoStack().size(), 1);
    // The step was recorded before the note was written, so it holds the empty list, and that is
    // what the undo below puts back.
    EXPECT_TRUE(workspace->undoStack().last().value<NotesDocument>().isEmpty());

    workspace->undo();
    EXPECT_TRUE(notes.value().isEmpty());
    workspace->redo();
    EXPECT_EQ(notes.value(), QStringList{QStringLiteral("ask about VAT")});
    EXPECT_TRUE(notes.differsFromSaved());

    workspace->save();
    ASSERT_FALSE(workspace->lastError()) << workspace->lastError()->description().toStdString();
    EXPECT_FALSE(notes.isEdited());
    EXPECT_FALSE(notes.differsFromSaved());
    EXPECT_FALSE(workspace->hasUnsavedChanges());

    // An edit of the new kind alone marks the workspace edited again.
    notes.set({});
    EXPECT_TRUE(workspace->hasUnsavedChanges());
}

TEST(WorkspaceDocuments, ASecondDocumentOfAKindIsRefusedAndTheFirstStays)
{
    ProjectWorkspace workspace(memoryProject());
    NotesDocument &notes = workspace.documents().add(std::make_unique<NotesDocument>());
    try {
        // The kind decides, not the object: this is a new document, but its kind name is already
        // taken. The check after the catch block makes sure that the refused one did not replace
        // the first.
        workspace.documents().add(std::make_unique<NotesDocument>());
        FAIL() << "a second notes document was taken";
    } catch (const BrevastolError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("The workspace already has a document of the kind “notes”."));
    }
    EXPECT_EQ(workspace.documents().find<NotesDocument>(), &notes);
}
