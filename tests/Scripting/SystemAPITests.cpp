#include "ScriptingTestSupport.h"

#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/SystemAPI.h"
#include "Scripting/SystemInformation.h"
#include "Support/RuntimeText.h"

#include <QLocale>
#include <QTimeZone>

using namespace brevastol;
using brevastol::test::thrownError;

namespace {

class SystemAPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SystemAPI::install(context, bridge, [beeps = beeps] { ++*beeps; });
    }
    void TearDown() override
    {
        RuntimeText::use(RuntimeText::Language::english);
        QLocale::setDefault(QLocale::system());
    }

    ScriptValue evaluate(const QString &script) { return context.evaluate(script, QStringLiteral("test.js")); }
    ScriptValue evaluate(const char *script) { return evaluate(QString::fromUtf8(script)); }
    // The kind of error a script throws, by its constructor's name.
    QString errorKind(const char *script)
    {
        context.setGlobal(QString::fromUtf8(script), QStringLiteral("attempt"));
        return evaluate("(() => { try { (0, eval)(attempt); return 'nothing'; } catch (e) { return e.constructor.name; } })()")
            .toText();
    }
    QString thrownMessage(const QString &script) { return thrownError([&] { evaluate(script); }).englishMessage(); }
    QString thrownMessage(const char *script) { return thrownMessage(QString::fromUtf8(script)); }

    ScriptContext context;
    std::shared_ptr<int> bridge = std::make_shared<int>(0);
    std::shared_ptr<int> beeps = std::make_shared<int>(0);
};

const QString notAnAddress = QStringLiteral("“%1” is not an address system.openURL can open.");
const QString otherScheme = QStringLiteral("system.openURL opens web, mail and telephone addresses — not “%1:”. "
                                           "A file on this computer is files.open(path).");

} // namespace

TEST_F(SystemAPITest, SystemIsAFrozenObjectWithNineReadOnlyFacts)
{
    EXPECT_TRUE(evaluate("Object.isFrozen(system)").toBool());
    EXPECT_EQ(evaluate("Object.keys(system).join()").toText(),
              QStringLiteral("language,languages,region,locale,timeZone,appearance,userName,computerName,isSandboxed"));
    EXPECT_TRUE(evaluate("['information', 'languageName', 'copy', 'paste', 'beep', 'openURL']"
                         ".every((name) => typeof system[name] === 'function' && !Object.keys(system).includes(name))")
                    .toBool());
    EXPECT_TRUE(evaluate("Object.keys(system).every((key) => {"
                         "  const d = Object.getOwnPropertyDescriptor(system, key);"
                         "  return typeof d.get === 'function' && d.set === undefined && !d.configurable; })")
                    .toBool());

    const QString language = evaluate("system.language").toText();
    evaluate("system.language = 'xx'; system.openURL = null; system.extra = 1; delete system.beep;");
    EXPECT_EQ(evaluate("system.language").toText(), language);
    EXPECT_TRUE(evaluate("typeof system.openURL === 'function' && typeof system.beep === 'function'"
                         " && system.extra === undefined").toBool());
    EXPECT_EQ(errorKind("'use strict'; system.language = 'xx';"), QStringLiteral("TypeError"));
    EXPECT_EQ(errorKind("system = {};"), QStringLiteral("TypeError"));
    evaluate("__openURL = () => true; __systemInformation = () => ({ language: 'xx' });");
    EXPECT_EQ(evaluate("system.language").toText(), language);
    EXPECT_EQ(thrownMessage("system.openURL('file:///etc/passwd')"), otherScheme.arg(QStringLiteral("file")));
}

TEST_F(SystemAPITest, FactsAreReadAfreshAtEveryUse)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    EXPECT_EQ(evaluate("system.language").toText(), QStringLiteral("de"));
    EXPECT_EQ(evaluate("system.region").toText(), QStringLiteral("CH"));
    EXPECT_EQ(evaluate("system.locale").toText(), QStringLiteral("de_CH"));
    EXPECT_EQ(evaluate("system.information().language").toText(), QStringLiteral("de"));

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(evaluate("system.language").toText(), QStringLiteral("fr"));
    EXPECT_EQ(evaluate("system.region").toText(), QStringLiteral("FR"));

    // The C locale names no language and no region.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(evaluate("system.language").toText(), QStringLiteral("en"));
    EXPECT_EQ(evaluate("system.region").toText(), QString());
}

TEST_F(SystemAPITest, InformationHoldsTheNineFacts)
{
    evaluate("var facts = system.information();");
    EXPECT_EQ(evaluate("Object.keys(facts).sort().join()").toText(),
              QStringLiteral("appearance,computerName,isSandboxed,language,languages,locale,region,timeZone,userName"));
    EXPECT_TRUE(evaluate("Array.isArray(facts.languages) && facts.languages.length > 0"
                         " && facts.languages.every((code) => typeof code === 'string')").toBool());
    EXPECT_TRUE(evaluate("typeof facts.isSandboxed === 'boolean'").toBool());
    EXPECT_EQ(evaluate("facts.timeZone").toText(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_EQ(evaluate("system.timeZone").toText(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    EXPECT_EQ(evaluate("system.languages.join()").toText(), SystemInformation::languages().join(QLatin1Char(',')));
    // No windowed application here: the appearance is light.
    EXPECT_EQ(evaluate("system.appearance").toText(), QStringLiteral("light"));
    EXPECT_FALSE(evaluate("system.userName").toText().isEmpty());
    EXPECT_FALSE(evaluate("system.computerName").toText().isEmpty());
    EXPECT_EQ(evaluate("system.isSandboxed").toBool(), SystemInformation::isSandboxed());
}

TEST(SystemInformation, PreferredLanguagesBecomeCodesEachOnce)
{
    const struct {
        QStringList preferred;
        QStringList codes;
    } cases[] = {
        {{"de-CH", "de", "en"}, {"de", "en"}},
        {{"de_CH", "de-DE", "en-GB", "en-US", "de"}, {"de", "en"}},
        {{"fr-CA", "C", "", "en"}, {"fr", "en"}},
        {{"pt-BR", "es-419", "pt"}, {"pt", "es"}},
        {{"C", "POSIX"}, {"en"}},
        {{}, {"en"}},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(SystemInformation::languageCodes(testCase.preferred), testCase.codes) << testCase.preferred.join(u',').toStdString();
}

TEST_F(SystemAPITest, LanguageNamesAreInTheUsersLanguage)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(evaluate("system.languageName('de')").toText(), QStringLiteral("German"));
    EXPECT_EQ(evaluate("system.languageName('fr')").toText(), QStringLiteral("French"));
    EXPECT_EQ(evaluate("system.languageName('de-CH')").toText(), QStringLiteral("German"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(evaluate("system.languageName('de')").toText(), QStringLiteral("Deutsch"));
    EXPECT_EQ(evaluate("system.languageName('fr')").toText(), QStringLiteral("Französisch"));

    const char *unknown[] = {"''", "'xx'", "'german'", "null", "undefined", "42", "'-'"};
    for (const char *code : unknown)
        EXPECT_TRUE(evaluate(QStringLiteral("system.languageName(%1)").arg(QString::fromUtf8(code))).isNull()) << code;
}

TEST_F(SystemAPITest, OpenURLRefusesWhatIsNoWebMailOrTelephoneAddress)
{
    const struct {
        const char *address;
        QString message;
    } cases[] = {
        {"file:///etc/passwd", otherScheme.arg(QStringLiteral("file"))},
        {"FILE:///Users/someone/report.pdf", otherScheme.arg(QStringLiteral("file"))},
        {"  javascript:alert(1)\t", otherScheme.arg(QStringLiteral("javascript"))},
        {"ftp://example.com/file", otherScheme.arg(QStringLiteral("ftp"))},
        {"smb://server/share", otherScheme.arg(QStringLiteral("smb"))},
        {"example.com", notAnAddress.arg(QStringLiteral("example.com"))},
        {" \t www.example.com/path  ", notAnAddress.arg(QStringLiteral("www.example.com/path"))},
        {"", notAnAddress.arg(QString())},
        {"   ", notAnAddress.arg(QString())},
        {"http://exa mple.com", notAnAddress.arg(QStringLiteral("http://exa mple.com"))},
    };
    for (const auto &testCase : cases) {
        context.setGlobal(QString::fromUtf8(testCase.address), QStringLiteral("address"));
        EXPECT_EQ(thrownMessage("system.openURL(address)"), testCase.message) << testCase.address;
    }
    // The script's own conversion comes first: null is the text "null", which has no scheme.
    EXPECT_EQ(thrownMessage("system.openURL(null)"), notAnAddress.arg(QStringLiteral("null")));
    // A caught refusal leaves the script running.
    EXPECT_EQ(evaluate("(() => { try { system.openURL('file:///x'); } catch (e) { return e instanceof Error; } })()").toBool(),
              true);
}

TEST_F(SystemAPITest, RefusalsAreInTheInterfaceLanguage)
{
    RuntimeText::use(RuntimeText::Language::german);
    EXPECT_EQ(thrownError([&] { evaluate("system.openURL('file:///x')"); }).message(),
              QStringLiteral("system.openURL öffnet Web-, E-Mail- und Telefonadressen – nicht „file:“. "
                             "Eine Datei auf diesem Computer öffnet files.open(path)."));
}

TEST_F(SystemAPITest, WithoutWindowsTheClipboardAndOpeningSaySo)
{
    EXPECT_EQ(thrownMessage("system.openURL('https://example.com')"),
              QStringLiteral("Nothing can be opened or shown here: a server or a program without windows has no desktop."));
    const QString noClipboard = QStringLiteral("The clipboard is not available here: scripts on a server or in a "
                                               "program without windows cannot use it.");
    EXPECT_EQ(thrownMessage("system.copy('text')"), noClipboard);
    EXPECT_EQ(thrownMessage("system.paste()"), noClipboard);
}

TEST_F(SystemAPITest, BeepSoundsTheGivenAlert)
{
    EXPECT_TRUE(evaluate("system.beep()").isUndefined());
    evaluate("system.beep(); system.beep();");
    EXPECT_EQ(*beeps, 3);

    ScriptContext silent;
    SystemAPI::install(silent, bridge);
    EXPECT_TRUE(silent.evaluate(QStringLiteral("system.beep()"), QStringLiteral("test.js")).isUndefined());
}

TEST_F(SystemAPITest, WithoutTheBridgeServicesDoNothingAndFactsRemain)
{
    bridge.reset();
    EXPECT_FALSE(evaluate("system.openURL('file:///etc/passwd')").toBool());
    EXPECT_FALSE(evaluate("system.openURL('not an address')").toBool());
    EXPECT_TRUE(evaluate("system.copy('text')").isUndefined());
    EXPECT_EQ(evaluate("system.paste()").toText(), QString());
    evaluate("system.beep()");
    EXPECT_EQ(*beeps, 0);
    EXPECT_FALSE(evaluate("system.language").toText().isEmpty());
    EXPECT_EQ(evaluate("system.languageName('de')").toText().isEmpty(), false);
}
