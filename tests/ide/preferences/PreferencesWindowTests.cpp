/*
 * Drives the preferences window through its own widgets and checks both what it shows and what
 * reaches the settings and the keyring. The fixture names a key service after the running test,
 * open() builds a controller on that service and a window over it, and small helpers choose in the
 * pickers as a user would. Results are read back from the stored settings and from AISettings, so
 * a control that merely looks changed does not pass. Values that a window should start with have
 * to be stored before open(), while the restart test drops both objects and calls it again.
 */
#include "../shell/ShellTestSupport.h"
#include "Kit/LookColors.h"
#include "PreferencesTestSupport.h"
#include "preferences/AssistantSettingsTab.h"
#include "preferences/GeneralSettingsTab.h"
#include "preferences/PreferencesWindow.h"
#include "preferences/SettingsSection.h"
#include "preferences/StatusLine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace brevastol;
using namespace brevastol::test;

namespace {

using Provider = AISettings::Provider;

// The window over a controller whose assistant keys live under a service of the test's own.
struct PreferencesWindowFixture : ShellFixture {
    // The window works on the controller by reference, so the controller is declared first and
    // would also be destroyed last if nobody reset the two by hand.
    QString service;
    std::unique_ptr<ApplicationController> controller;
    std::unique_ptr<PreferencesWindow> window;

    PreferencesWindowFixture()
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Just the test's name goes in, without its suite: the eye test gets
        // "org.brevastol.tests.ai.window.TheEyeShowsAndHidesTheKey". A second suite using this
        // fixture with an equal test name would share the keys.
        service = QStringLiteral("org.brevastol.tests.ai.window.") + QString::fromUtf8(info->name());
        // The service name is the same in every run, so a run that was killed before its
        // destructor would otherwise hand its keys to this one.
        clearKeys();
    }
    ~PreferencesWindowFixture()
    {
        // The order matters: the window refers to the controller and has to go first, and the keys
        // are cleared last so that nothing written while the two close stays behind.
        window.reset();
        controller.reset();
        clearKeys();
    }
    void clearKeys() const
    {
        // Most checks here are about widgets and settings, so a machine without a session bus can
        // still run them; the cleanup then leaves the keyring alone.
        if (!PreferencesFixture::hasKeyring())
            return;
        for (const Provider provider : AISettings::allProviders()) {
            try {
                SecretStore::removeItem(service, AISettings::rawValue(provider));
            } catch (const std::exception &failure) {
                ADD_FAILURE() << failure.what();
            }
        }
    }
    // To call this a second time, reset the window and then the controller first. Assigning the
    // new controller destroys the old one, and a window still open would be left referring to it.
    void open()
    {
        ApplicationController::Environment environment = ShellFixture::environment();
        environment.aiKeyService = service;
        controller = std::make_unique<ApplicationController>(environment);
        window = std::make_unique<PreferencesWindow>(*controller);
        window->show();
    }
    GeneralSettingsTab &general() const { return *window->generalTab(); }
    AssistantSettingsTab &assistant() const { return *window->assistantTab(); }
    AISettings &ai() const { return controller->ai(); }

    void chooseProvider(Provider provider) const
    {
        QComboBox *picker = assistant().providerPicker();
        const int index = picker->findData(AISettings::rawValue(provider));
        picker->setCurrentIndex(index);
        // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex, so
        // the signal is sent by hand. A provider missing from the list would give the index -1 and
        // clear the selection instead of choosing.
        emit picker->activated(index);
    }
    // Takes the data stored with an entry, not its title: "claude-haiku-4-5", or the tag of the
    // entry for other names. The signal is sent by hand for the same reason as with the provider.
    void chooseModel(const QString &tag) const
    {
        QComboBox *picker = assistant().modelPicker();
        const int index = picker->findData(tag);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    // Gathers the values under every key, so a test can show that a text was stored nowhere at
    // all, not just that it is absent from the key it expected.
    static QStringList storedTexts()
    {
        QStringList texts;
        for (const QString &key : UserDefaults::standard()->allKeys())
            texts.append(UserDefaults::standard()->value(key).toString());
        return texts;
    }
    // Saves the window with the tab shown, when the test is asked for pictures.
    void grab(const QString &name, int tab = 1) const
    {
        const QByteArray folder = qgetenv("BREVASTOL_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        // The tab stays switched afterwards, but only in runs that ask for pictures. A check
        // placed after a grab must therefore not depend on which tab is in front.
        window->tabs()->setCurrentIndex(tab);
        // As the event loop would before painting: the rows just shown or hidden are laid out.
        QCoreApplication::processEvents();
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
    }
};

// Reads the application's palette at the moment of the call, so the expected colour belongs to the
// palette the test is running under.
QColor hue(LookColors::Hue which)
{
    return LookColors::from(QApplication::palette()).hue(which);
}

} // namespace

TEST(PreferencesWindow, WithNothingStoredShowsTheDefaults)
{
    PreferencesWindowFixture fixture;
    fixture.open();
    EXPECT_EQ(fixture.window->size(), QSize(620, 460));
    QTabWidget *tabs = fixture.window->tabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("&General"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("&Assistant"));

    GeneralSettingsTab &general = fixture.general();
    EXPECT_EQ(general.fontSizeLabel()->text(), QStringLiteral("13 pt"));
    EXPECT_EQ(general.fontSizeSlider()->value(), 13);
    EXPECT_FALSE(general.showsInvisiblesToggle()->isChecked());
    EXPECT_TRUE(general.confirmsDeletesToggle()->isChecked());
    EXPECT_TRUE(general.updateToggle()->isChecked());
    EXPECT_EQ(general.checkNowButton()->text(), QStringLiteral("Check now"));
    EXPECT_TRUE(general.checkNowButton()->isEnabled());

    AssistantSettingsTab &assistant = fixture.assistant();
    EXPECT_EQ(assistant.providerPicker()->currentText(), QStringLiteral("Anthropic"));
    EXPECT_EQ(assistant.modelPicker()->currentText(), QStringLiteral("Claude Sonnet 5"));
    EXPECT_TRUE(assistant.choiceNote()->text().startsWith(QStringLiteral("The balance, and what this starts on")));
    // isVisible() is false for everything on a tab that is not in front. isVisibleTo() asks
    // whether the widget would show if the tab did, so the answer does not depend on the current
    // tab.
    EXPECT_TRUE(assistant.choiceNote()->isVisibleTo(fixture.window->assistantTab()));
    EXPECT_FALSE(assistant.nameField()->isVisibleTo(fixture.window->assistantTab()));
    EXPECT_TRUE(assistant.keyField()->text().isEmpty());
    EXPECT_EQ(assistant.keyField()->echoMode(), QLineEdit::Password);
    // The default provider needs a key and the fixture has just removed any, which is why the
    // untouched window reports a missing key in the warning colour.
    EXPECT_EQ(assistant.readinessLine()->text(), QStringLiteral("No key yet — Settings ▸ Assistant."));
    EXPECT_EQ(assistant.readinessLine()->color(), hue(LookColors::Hue::orange));
    EXPECT_EQ(assistant.privacyLine()->text(), QStringLiteral("Your description is sent to Anthropic."));
    EXPECT_EQ(assistant.privacyLine()->symbol(), QStringLiteral("network"));
    EXPECT_TRUE(assistant.keyPageLink()->isVisibleTo(fixture.window->assistantTab()));
    EXPECT_FALSE(assistant.keyProblemLabel()->isVisibleTo(fixture.window->assistantTab()));
    fixture.grab(QStringLiteral("preferences-assistant-anthropic-empty"));
    fixture.grab(QStringLiteral("preferences-general"), 0);
}

TEST(PreferencesWindow, GeneralControlsStoreAtOnce)
{
    PreferencesWindowFixture fixture;
    fixture.open();
    GeneralSettingsTab &general = fixture.general();
    general.fontSizeSlider()->setFocus();
    // End and Home jump to the slider's limits, so these two keys also pin its range: 20 at the
    // top and 10 at the bottom, with the label and the stored size following each time.
    QTest::keyClick(general.fontSizeSlider(), Qt::Key_End);
    EXPECT_EQ(PreferencesFixture::stored(GeneralSettingsTab::editorFontSizeKey).toDouble(), 20.0);
    EXPECT_EQ(GeneralSettingsTab::editorFontSize(), 20.0);
    EXPECT_EQ(general.fontSizeLabel()->text(), QStringLiteral("20 pt"));
    QTest::keyClick(general.fontSizeSlider(), Qt::Key_Home);
    EXPECT_EQ(GeneralSettingsTab::editorFontSize(), 10.0);
    EXPECT_EQ(general.fontSizeLabel()->text(), QStringLiteral("10 pt"));

    general.showsInvisiblesToggle()->click();
    general.confirmsDeletesToggle()->click();
    EXPECT_TRUE(GeneralSettingsTab::showsInvisibles());
    EXPECT_FALSE(GeneralSettingsTab::confirmsDeletes());
    general.updateToggle()->click();
    EXPECT_FALSE(fixture.controller->updates().isEnabled());
    // Read as text because a settings file may give a bool back as the word "false"; a real bool
    // converts to the same word, so the check holds either way.
    EXPECT_EQ(PreferencesFixture::stored(UpdateCheck::enabledKey).toString(), QStringLiteral("false"));

    // A second window shows what the first stored.
    PreferencesWindow again(*fixture.controller);
    EXPECT_EQ(again.generalTab()->fontSizeLabel()->text(), QStringLiteral("10 pt"));
    EXPECT_TRUE(again.generalTab()->showsInvisiblesToggle()->isChecked());
    EXPECT_FALSE(again.generalTab()->confirmsDeletesToggle()->isChecked());
    EXPECT_FALSE(again.generalTab()->updateToggle()->isChecked());
    // The label cuts the fraction off and does not round: 13.9 reads "13 pt", not "14 pt".
    EXPECT_EQ(GeneralSettingsTab::fontSizeText(13.9), QStringLiteral("13 pt"));
}

TEST(PreferencesWindow, CheckNowReadsCheckingUntilTheCheckEnds)
{
    // Declared before the fixture and so destroyed after it: the controller that sends the
    // requests is gone before the server it talks to.
    CannedHttpServer server;
    PreferencesWindowFixture fixture;
    // open() offers no way to set a feed, so the controller and the window are built here by hand,
    // still on the fixture's key service.
    ApplicationController::Environment environment = fixture.environment();
    environment.updateFeed = QUrl(server.address() + QStringLiteral("/updates.json"));
    environment.aiKeyService = fixture.service;
    // Switched off at launch, so only the button's check asks.
    UserDefaults::standard()->setValue(UpdateCheck::enabledKey, false);
    fixture.controller = std::make_unique<ApplicationController>(environment);
    fixture.window = std::make_unique<PreferencesWindow>(*fixture.controller);
    // Leaves time for an unwanted check at launch to reach the server, where it would raise the
    // request count tested at the end.
    QTest::qWait(50);
    // The stored value was false, so one click switches the checks on. The single request counted
    // below also shows that switching on does not ask by itself.
    fixture.general().updateToggle()->click();
    EXPECT_TRUE(fixture.controller->updates().isEnabled());
    // The answer comes slowly so that the button's state during the check can be seen. Its build 0
    // lies below any installed build, which is tested elsewhere to be above zero, so the check has
    // to end with the message that the program is up to date.
    CannedAnswer slow = CannedAnswer::json(
        {{QStringLiteral("latest"), QJsonObject{{QStringLiteral("version"), QStringLiteral("0")},
                                                {QStringLiteral("build"), 0},
                                                {QStringLiteral("released"), QStringLiteral("2020-01-01")}}}});
    slow.kind = CannedAnswer::Kind::trickle;
    slow.pieces = 4;
    slow.pauseMilliseconds = 100;
    server.enqueue(slow);

    QPushButton *button = fixture.general().checkNowButton();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(button->text(), QStringLiteral("Check now"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(fixture.alertMessages(), QStringList{QStringLiteral("Brevastol is up to date.")});
}

TEST(PreferencesWindow, TheModelPickerNeverStoresItsOtherTag)
{
    PreferencesWindowFixture fixture;
    // Stored before the window exists, so the picker has to find its entry from the setting and
    // not from a choice made in it.
    PreferencesFixture::store(QStringLiteral("ai.model.anthropic"), QStringLiteral("claude-opus-5"));
    fixture.open();
    AssistantSettingsTab &assistant = fixture.assistant();
    EXPECT_EQ(assistant.modelPicker()->currentText(), QStringLiteral("Claude Opus 5"));
    EXPECT_TRUE(assistant.choiceNote()->text().startsWith(QStringLiteral("The most capable")));

    fixture.chooseModel(AssistantSettingsTab::otherTag);
    // Moving from a listed model to the entry for other names empties the stored name. The field
    // then starts blank and shows the default model as its placeholder, not as its text.
    EXPECT_EQ(fixture.ai().model(), QString());
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.model.anthropic")).toString(), QString());
    EXPECT_TRUE(assistant.nameField()->isVisibleTo(fixture.window->assistantTab()));
    EXPECT_EQ(assistant.nameField()->placeholderText(), QStringLiteral("claude-sonnet-5"));
    EXPECT_FALSE(assistant.choiceNote()->isVisibleTo(fixture.window->assistantTab()));

    QTest::keyClicks(assistant.nameField(), QStringLiteral("claude-next"));
    // Neither Return nor a change of focus comes after the typing, so the field has to store while
    // it is being edited.
    EXPECT_EQ(PreferencesFixture::stored(QStringLiteral("ai.model.anthropic")).toString(), QStringLiteral("claude-next"));
    // "claude-next" matches no entry of the list, so the picker has to stay on the entry for other
    // names while the typed name is stored.
    EXPECT_EQ(assistant.modelPicker()->currentData().toString(), AssistantSettingsTab::otherTag);
    // "Other…" again on a name of one's own changes nothing.
    fixture.chooseModel(AssistantSettingsTab::otherTag);
    EXPECT_EQ(fixture.ai().model(), QStringLiteral("claude-next"));
    EXPECT_EQ(assistant.nameField()->text(), QStringLiteral("claude-next"));

    fixture.chooseModel(QStringLiteral("claude-haiku-4-5"));
    EXPECT_EQ(fixture.ai().model(), QStringLiteral("claude-haiku-4-5"));
    EXPECT_FALSE(PreferencesWindowFixture::storedTexts().contains(AssistantSettingsTab::otherTag));
    // The result has three cases: a text is the name to store, an empty text clears the name, and
    // no value leaves it as it is. From the listed "claude-opus-5" the other tag gives the empty
    // text; from the unlisted "mine" it gives no value, so a name typed earlier survives.
    EXPECT_EQ(AssistantSettingsTab::modelAfterChoosing(AssistantSettingsTab::otherTag, QStringLiteral("claude-opus-5")),
              QString());
    EXPECT_EQ(AssistantSettingsTab::modelAfterChoosing(AssistantSettingsTab::otherTag, QStringLiteral("mine")), std::nullopt);
}

TEST(PreferencesWindow, TheOnDeviceModelIsShownButNotOffered)
{
    PreferencesWindowFixture fixture;
    fixture.open();
    // Single entries can be disabled only through the item model behind the picker. If the picker
    // were given another kind of model, the cast would yield null and the test would stop here.
    auto *items = qobject_cast<QStandardItemModel *>(fixture.assistant().providerPicker()->model());
    ASSERT_TRUE(items);
    const QStringList titles = {QStringLiteral("Anthropic"), QStringLiteral("OpenAI"),
                                QStringLiteral("Anything OpenAI-compatible"),
                                QStringLiteral("The on-device model, on this computer")};
    ASSERT_EQ(items->rowCount(), titles.size());
    for (int row = 0; row < items->rowCount(); ++row) {
        EXPECT_EQ(items->item(row)->text(), titles.at(row));
        // Row 3, the on-device model, is the one expected to lack the enabled flag; rows 0 to 2
        // must carry it.
        EXPECT_EQ(bool(items->item(row)->flags() & Qt::ItemIsEnabled), row != 3) << row;
    }
    // A stored choice of it, from elsewhere, is shown as it is, with why it cannot answer.
    fixture.ai().setProvider(Provider::apple);
    AssistantSettingsTab &assistant = fixture.assistant();
    EXPECT_EQ(assistant.providerPicker()->currentIndex(), 3);
    EXPECT_FALSE(assistant.accountSection()->isVisibleTo(fixture.window->assistantTab()));
    EXPECT_EQ(assistant.privacyLine()->text(),
              QStringLiteral("Stays on this computer. The on-device model answers without a network."));
    EXPECT_EQ(assistant.privacyLine()->symbol(), QStringLiteral("lock.laptopcomputer"));
    // Orange marks something missing, as in the line about the key; staying on this computer must
    // not be drawn as a warning.
    EXPECT_NE(assistant.privacyLine()->color(), hue(LookColors::Hue::orange));
    EXPECT_EQ(assistant.readinessLine()->text(), QStringLiteral("The on-device model is not available on this computer."));
    fixture.grab(QStringLiteral("preferences-assistant-on-device"));
}

TEST(PreferencesWindow, ACustomServerIsReadyAndComesBackAfterARestart)
{
    // GTEST_SKIP returns from the function it stands in, so the macro belongs in the test's own
    // body, and before the fixture so that a skipped test builds nothing.
    BREVASTOL_NEEDS_KEYRING();
    PreferencesWindowFixture fixture;
    fixture.open();
    AssistantSettingsTab &assistant = fixture.assistant();
    fixture.chooseProvider(Provider::custom);
    EXPECT_TRUE(assistant.addressField()->isVisibleTo(fixture.window->assistantTab()));
    // A server that was never set up starts from the default address and model, so the fields are
    // filled although nothing has been stored for it.
    EXPECT_EQ(assistant.addressField()->text(), AISettings::defaultEndpoint());
    EXPECT_EQ(assistant.modelField()->text(), QStringLiteral("llama3.1"));
    EXPECT_TRUE(assistant.keyField()->text().isEmpty());
    EXPECT_EQ(assistant.keyHelpLabel()->text(),
              QStringLiteral("Whatever your server wants — Ollama wants nothing at all, so leave it empty."));
    EXPECT_FALSE(assistant.keyPageLink()->isVisibleTo(fixture.window->assistantTab()));
    EXPECT_FALSE(assistant.modelPicker()->isVisibleTo(fixture.window->assistantTab()));

    // Clearing the address is a problem; a loopback address, a model and a key are ready.
    assistant.addressField()->selectAll();
    // The empty address has to be reported by both lines: the readiness line names the problem,
    // and the privacy line must not go on naming the address that was just deleted.
    QTest::keyClick(assistant.addressField(), Qt::Key_Delete);
    EXPECT_EQ(assistant.readinessLine()->text(), QStringLiteral("No address for the server."));
    EXPECT_EQ(assistant.privacyLine()->text(),
              QStringLiteral("Your description is sent to your own server, whose address is not set yet."));
    fixture.grab(QStringLiteral("preferences-assistant-custom-no-address"));
    QTest::keyClicks(assistant.addressField(), QStringLiteral("http://127.0.0.1:8080/v1"));
    assistant.modelField()->selectAll();
    QTest::keyClicks(assistant.modelField(), QStringLiteral("qwen3"));
    QTest::keyClicks(assistant.keyField(), QStringLiteral("local-token"));
    EXPECT_EQ(assistant.readinessLine()->text(), QStringLiteral("Ready — the assistant is offered when a project is created."));
    EXPECT_EQ(assistant.readinessLine()->color(), hue(LookColors::Hue::green));
    EXPECT_EQ(assistant.privacyLine()->text(), QStringLiteral("Your description is sent to http://127.0.0.1:8080/v1."));
    fixture.grab(QStringLiteral("preferences-assistant-custom"));

    // Switching away and back loads each provider's own; a switch writes no key.
    fixture.chooseProvider(Provider::openai);
    EXPECT_EQ(assistant.modelField()->text(), QStringLiteral("gpt-4.1"));
    EXPECT_TRUE(assistant.keyField()->text().isEmpty());
    // No value means that no item exists, which is stricter than an empty key. It would catch a
    // switch that saved the field's text, empty or still "local-token", under the provider being
    // switched to.
    EXPECT_EQ(SecretStore::loadItem(fixture.service, QStringLiteral("openai")), std::nullopt);
    fixture.chooseProvider(Provider::custom);
    EXPECT_EQ(assistant.keyField()->text(), QStringLiteral("local-token"));

    // The next start: the choices and the key are back.
    fixture.window.reset();
    fixture.controller.reset();
    fixture.open();
    EXPECT_EQ(fixture.assistant().providerPicker()->currentText(), QStringLiteral("Anything OpenAI-compatible"));
    EXPECT_EQ(fixture.assistant().addressField()->text(), QStringLiteral("http://127.0.0.1:8080/v1"));
    EXPECT_EQ(fixture.assistant().modelField()->text(), QStringLiteral("qwen3"));
    EXPECT_EQ(fixture.assistant().keyField()->text(), QStringLiteral("local-token"));
    EXPECT_EQ(fixture.assistant().readinessLine()->text(),
              QStringLiteral("Ready — the assistant is offered when a project is created."));
    // Compares the address, the key and the model together, as the assistant would receive them,
    // and not just as the fields show them.
    EXPECT_EQ(fixture.ai().intelligenceProvider(),
              IntelligenceProvider::openAICompatible(QStringLiteral("http://127.0.0.1:8080/v1"), QStringLiteral("local-token"),
                                                     QStringLiteral("qwen3")));
}

TEST(PreferencesWindow, TheEyeShowsAndHidesTheKey)
{
    PreferencesWindowFixture fixture;
    fixture.open();
    AssistantSettingsTab &assistant = fixture.assistant();
    // The tooltip names what the next click will do and not the present state: a hidden key reads
    // "Show it", a shown one "Hide it again".
    EXPECT_EQ(assistant.eyeButton()->toolTip(), QStringLiteral("Show it"));
    QTest::mouseClick(assistant.eyeButton(), Qt::LeftButton);
    EXPECT_TRUE(assistant.showsKey());
    EXPECT_EQ(assistant.keyField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(assistant.eyeButton()->toolTip(), QStringLiteral("Hide it again"));
    QTest::mouseClick(assistant.eyeButton(), Qt::LeftButton);
    EXPECT_EQ(assistant.keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(assistant.eyeButton()->toolTip(), QStringLiteral("Show it"));
}

TEST(PreferencesWindow, InADarkPaletteTheGroupsAndTextsFollowIt)
{
    const QPalette before = QApplication::palette();
    // Set before the fixture so that the widgets are built under the dark palette. The checks
    // inside the block are EXPECTs: an ASSERT would return before the old palette is put back and
    // leave later tests in the dark one.
    QApplication::setPalette(LookColors::dark().palette());
    {
        PreferencesWindowFixture fixture;
        fixture.open();
        EXPECT_TRUE(LookColors::isDarkPalette(fixture.window->palette()));
        fixture.window->tabs()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        const QImage drawn = fixture.window->grab().toImage();
        // Samples one pixel in the middle, 12 above the lower edge: (310, 448) when the picture is
        // 620 by 460. Lightness runs from 0 to 255, so below 128 is the darker half.
        EXPECT_LT(drawn.pixelColor(drawn.width() / 2, drawn.height() - 12).lightness(), 128);
        // The readiness line keeps its orange, tuned for the dark ground.
        EXPECT_EQ(fixture.assistant().readinessLine()->color(), LookColors::dark().hue(LookColors::Hue::orange));
        fixture.grab(QStringLiteral("preferences-assistant-dark"));
        fixture.grab(QStringLiteral("preferences-general-dark"), 0);
        // From here on the steps only bring the window into the state with a missing address for
        // the last picture; nothing more is checked.
        fixture.chooseProvider(Provider::custom);
        fixture.assistant().addressField()->selectAll();
        QTest::keyClick(fixture.assistant().addressField(), Qt::Key_Delete);
        fixture.grab(QStringLiteral("preferences-assistant-custom-no-address-dark"));
    }
    // The block above has ended, so the fixture's window and controller are gone before the
    // palette changes back.
    QApplication::setPalette(before);
}

TEST(PreferencesWindow, TheEditMenuOpensTheOneWindow)
{
    ShopWindow shop;
    QAction *preferences = nullptr;
    for (QAction *action : shop.window->findChildren<QAction *>()) {
        // The ampersand that marks the access key is part of an action's text, so it is removed
        // before comparing: "&Preferences" matches. The rest has to be equal, so a title with
        // trailing dots would not be found.
        if (QString(action->text()).remove(QLatin1Char('&')) == QStringLiteral("Preferences"))
            preferences = action;
    }
    ASSERT_TRUE(preferences);
    EXPECT_EQ(preferences->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    preferences->trigger();
    PreferencesWindow *window = shop.program->preferencesWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // Closing may only hide the window. If it deleted itself on close, the second trigger would
    // have to build another one, and the pointer held here would no longer be valid.
    window->close();
    preferences->trigger();
    EXPECT_EQ(shop.program->preferencesWindow(), window);
    EXPECT_TRUE(window->isVisible());
}
