// The manual: the slug that names pages and anchors, the pages written from the member
// catalogue, and the one window that shows them. With BREVASTOL_GRAB_DIR set, a page is
// saved as a picture.
#include "PreferencesTestSupport.h"
#include "Support/DesktopHost.h"
#include "preferences/ManualPages.h"
#include "preferences/ManualWindowController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// A desktop that only counts its alert sounds.
class BeepCounter final : public DesktopHost {
public:
    int beeps = 0;
    bool openURL(const QUrl &) override { return false; }
    bool openFile(const QString &) override { return false; }
    bool revealFile(const QString &) override { return false; }
    QString clipboardText() override { return {}; }
    void setClipboardText(const QString &) override {}
    void beep() override { ++beeps; }
};

struct ManualFixture {
    PreferencesFixture preferences;
    std::shared_ptr<BeepCounter> desktop = std::make_shared<BeepCounter>();
    ManualWindowController manual;

    ManualFixture() { installDesktopHost(desktop); }
    ~ManualFixture() { installDesktopHost(nullptr); }

    int scrollPosition() const { return manual.browser()->verticalScrollBar()->value(); }
};

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(ManualPages, TheSlugKeepsLettersDigitsHyphensAndFullStops)
{
    const struct {
        QString text;
        QString slug;
    } cases[] = {
        {QStringLiteral("Date & time"), QStringLiteral("date--time")},
        {QStringLiteral("Version 2.0"), QStringLiteral("version-2.0")},
        {QStringLiteral("?!&*()"), QString()},
        {QStringLiteral("Überweisung fällig"), QStringLiteral("überweisung-fällig")},
        {QStringLiteral("it's"), QStringLiteral("its")},
        {QStringLiteral("bringToFront"), QStringLiteral("bringtofront")},
    };
    for (const auto &row : cases)
        EXPECT_EQ(ManualWindowController::slug(row.text), row.slug) << row.text.toStdString();
}

TEST(ManualPages, EveryGroupHasItsPageAndEveryMemberItsAnchor)
{
    const QList<CompletionEngine::Group> groups = ManualPages::documentedGroups();
    ASSERT_FALSE(groups.isEmpty());
    const QString index = resourceText(QStringLiteral(":/ide/Manual/index.html"));
    ASSERT_FALSE(index.isEmpty());
    for (const CompletionEngine::Group &group : groups) {
        const QString page = ManualPages::pageName(group.name);
        EXPECT_TRUE(index.contains(QStringLiteral("href=\"%1\"").arg(page))) << page.toStdString();
        ASSERT_TRUE(ManualWindowController::pageAddress(page)) << page.toStdString();
        QTextDocument document;
        document.setHtml(resourceText(QStringLiteral(":/ide/Manual/") + page));
        for (const CompletionEngine::Suggestion &member : group.members) {
            const QString anchor = ManualPages::slug(member.text);
            EXPECT_TRUE(document.toHtml().contains(QStringLiteral("name=\"%1\"").arg(anchor)))
                << page.toStdString() << " #" << anchor.toStdString();
            EXPECT_TRUE(document.toPlainText().contains(member.detail)) << member.detail.toStdString();
        }
    }
    // Every member completion links to the manual has a page to land on.
    for (const QString member : {QStringLiteral("transaction"), QStringLiteral("open")}) {
        const std::optional<CompletionEngine::ManualLink> link = CompletionEngine::manualLink(member);
        ASSERT_TRUE(link) << member.toStdString();
        EXPECT_TRUE(ManualWindowController::pageAddress(ManualPages::pageName(link->group)));
    }
}

TEST(ManualWindow, TheSamePageTwiceLoadsOnce)
{
    ManualFixture fixture;
    fixture.manual.show(QStringLiteral("index.html"));
    ASSERT_TRUE(fixture.manual.window());
    EXPECT_EQ(fixture.manual.loadCount(), 1);
    EXPECT_EQ(fixture.manual.window()->windowTitle(), QStringLiteral("Manual"));
    EXPECT_TRUE(fixture.manual.window()->isVisible());
    fixture.manual.show(QStringLiteral("index.html"));
    EXPECT_EQ(fixture.manual.loadCount(), 1);
    EXPECT_EQ(fixture.desktop->beeps, 0);
}

TEST(ManualWindow, AnotherPageJumpsToItsAnchorOnceLoaded)
{
    ManualFixture fixture;
    fixture.manual.show(QStringLiteral("index.html"));
    fixture.manual.window()->resize(640, 320);
    QCoreApplication::processEvents();
    const CompletionEngine::Group last = ManualPages::documentedGroups().constLast();
    const QString lastMember = last.members.constLast().text;
    fixture.manual.showGroup(last.name, lastMember);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.manual.loadCount(), 2);
    EXPECT_EQ(fixture.manual.pendingAnchor(), ManualPages::slug(lastMember));
    EXPECT_TRUE(fixture.manual.browser()->source().path().endsWith(ManualPages::pageName(last.name)));
    const int atLast = fixture.scrollPosition();
    EXPECT_GT(atLast, 0) << "the last member's entry lies below the first screen";

    // The same page with another anchor scrolls without loading again.
    fixture.manual.showGroup(last.name, last.members.constFirst().text);
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.manual.loadCount(), 2);
    EXPECT_LT(fixture.scrollPosition(), atLast);

    if (const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR"); !folder.isEmpty()) {
        fixture.manual.window()->resize(860, 720);
        fixture.manual.show(QStringLiteral("api-forms.html"));
        QCoreApplication::processEvents();
        fixture.manual.window()->grab().save(QDir(folder).filePath(QStringLiteral("manual-forms.png")));
        fixture.manual.show(QStringLiteral("index.html"));
        QCoreApplication::processEvents();
        fixture.manual.window()->grab().save(QDir(folder).filePath(QStringLiteral("manual-index.png")));
    }
}

TEST(ManualWindow, AMissingPageBeepsAndLeavesAnOpenWindowAlone)
{
    ManualFixture fixture;
    fixture.manual.show(QStringLiteral("nowhere.html"));
    EXPECT_EQ(fixture.desktop->beeps, 1);
    EXPECT_FALSE(fixture.manual.window()) << "no window is made for a page that is not there";

    fixture.manual.show(QStringLiteral("api-forms.html"), QStringLiteral("open"));
    const QUrl shown = fixture.manual.browser()->source();
    fixture.manual.window()->hide();
    fixture.manual.show(QStringLiteral("api-nothing.html"), QStringLiteral("else"));
    EXPECT_EQ(fixture.desktop->beeps, 2);
    EXPECT_FALSE(fixture.manual.window()->isVisible());
    EXPECT_EQ(fixture.manual.browser()->source(), shown);
    EXPECT_EQ(fixture.manual.pendingAnchor(), QStringLiteral("open"));
    EXPECT_EQ(fixture.manual.loadCount(), 1);
}

TEST(ManualWindow, ItsSizeAndPlaceAreKeptForTheNextWindow)
{
    ManualFixture fixture;
    fixture.manual.show(QStringLiteral("index.html"));
    EXPECT_EQ(fixture.manual.window()->size(), QSize(860, 720));
    fixture.manual.window()->resize(700, 500);
    fixture.manual.window()->close();
    EXPECT_TRUE(fixture.manual.window()) << "closing only hides the window";

    ManualWindowController another;
    another.show(QStringLiteral("index.html"));
    EXPECT_EQ(another.window()->size(), QSize(700, 500));
}
