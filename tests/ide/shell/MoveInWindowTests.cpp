/*
 * Walks a project window through its move-in sheet and its relationship offer sheet. The menu
 * action opens the first, an offer set on the workspace asks for the second, and each is closed by
 * rejecting it. State on the workspace and sheets in the view are checked in pairs.
 */
#include "ShellTestSupport.h"
#include "shell/ProjectWindow.h"
#include "shell/WorkspaceView.h"
#include "workspace/RelationshipOffer.h"

#include <QAction>
#include <QDialog>

using namespace brevastol;
using namespace brevastol::test;

// The offer arrives while the move-in sheet is still open; it waits for that sheet to close,
// so the window never carries two sheets at once.
TEST(MoveInWindow, TheOfferWaitsForTheMoveInSheetAndEachSheetClearsItsState)
{
    ShopWindow shop;
    ProjectWorkspace &workspace = shop.workspace();
    WorkspaceView &view = shop.view();

    QAction *moveIn = shop.window->action(BrevastolCommands::ID::moveIn);
    ASSERT_TRUE(moveIn);
    ASSERT_TRUE(moveIn->isEnabled());
    moveIn->trigger();
    ASSERT_TRUE(workspace.isMovingIn());
    ASSERT_TRUE(view.moveInSheet());

    RelationshipFinder::Candidate candidate;
    candidate.fromTable = QStringLiteral("Invoices");
    candidate.fromField = QStringLiteral("customer");
    candidate.toTable = QStringLiteral("Customers");
    candidate.toField = QStringLiteral("name");
    workspace.setRelationshipOffer(RelationshipOffer::make(QStringLiteral("Invoices"), {candidate}));
    EXPECT_FALSE(view.relationshipOfferSheet());

    // One reject has two effects: it ends the move-in on the workspace and, with no further call
    // from the test, lets the offer set above show its sheet.
    view.moveInSheet()->reject();
    EXPECT_FALSE(workspace.isMovingIn());
    ASSERT_TRUE(view.relationshipOfferSheet());

    view.relationshipOfferSheet()->reject();
    EXPECT_FALSE(workspace.relationshipOffer());
    EXPECT_FALSE(view.relationshipOfferSheet());
}
