/*
 * Exercises the script global `security`, which hashes and checks passwords and keeps secrets in
 * the session's keyring. The fixture installs it into a context together with a shared bridge and
 * a shared application name, so a test can drop the one or change the other afterwards and watch
 * the installed functions react. Tests of secrets run on a second fixture that needs a session bus
 * and clears old entries first. Several results are also compared with PasswordHash and
 * SecretStore directly, so script and host must agree. The last test repeats the secret calls in a
 * child process whose bus cannot be reached.
 */
#include "ScriptingTestSupport.h"

#include "Data/Backups/PasswordHash.h"
#include "Scripting/Engine/ScriptContext.h"
#include "Scripting/SecurityAPI.h"
#include "Support/RuntimeText.h"
#include "Support/SecretStore.h"

#include <cstdio>
#include <cstdlib>

using namespace brevastol;
using brevastol::test::thrownError;

namespace {

// A session bus address where nothing listens, for the refused-keyring cases.
constexpr const char *unreachableBus = "unix:path=/nonexistent/brevastol-tests-no-bus";

// True in the child process of the last test. A threadsafe death test starts the test program
// again, and the child inherits the bus address that the parent set just before.
bool inUnreachableChild()
{
    return qgetenv("DBUS_SESSION_BUS_ADDRESS") == unreachableBus;
}

class SecurityAPITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One application per test, so parallel tests never share a secret.
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Keyring entries are looked up by name and application, so a test's own name in the
        // application keeps its `token` apart from that of other tests.
        application = QStringLiteral("org.brevastol.tests.security.") + QString::fromUtf8(info->name());
        // The lambda holds its own copy of the pointer and reads the string when it is called. The
        // name assigned on the next line, and each later change by a test, is therefore seen
        // without installing again.
        SecurityAPI::install(context, bridge, [identifier = identifier] { return *identifier; });
        *identifier = application;
    }
    void TearDown() override { RuntimeText::use(RuntimeText::Language::english); }

    ScriptValue evaluate(const QString &script) { return context.evaluate(script, QStringLiteral("test.js")); }
    ScriptValue evaluate(const char *script) { return evaluate(QString::fromUtf8(script)); }
    // The kind of error a script throws, by its constructor's name.
    QString errorKind(const char *script)
    {
        // Passing the script as a global rather than splicing it into the code below means its
        // quotes need no escaping.
        context.setGlobal(QString::fromUtf8(script), QStringLiteral("attempt"));
        // `(0, eval)` is an indirect eval: it runs the text in the global scope, as a script of
        // its own would run. A 'use strict' at the start of the attempt then governs the attempt
        // alone. The answer is 'nothing' when no error is thrown.
        return evaluate("(() => { try { (0, eval)(attempt); return 'nothing'; } catch (e) { return e.constructor.name; } })()")
            .toText();
    }
    QString thrownMessage(const char *script) { return thrownError([&] { evaluate(script); }).englishMessage(); }

    ScriptContext context;
    // Only the lifetime of this object matters, and no test reads its number. Resetting the
    // pointer is how a test takes the bridge away.
    std::shared_ptr<int> bridge = std::make_shared<int>(0);
    std::shared_ptr<QString> identifier = std::make_shared<QString>();
    QString application;
};

// The keyring tests talk to the Secret Service of the session bus that the test command
// starts (a private dbus-run-session with an unlocked gnome-keyring).
class SecurityAPIKeyringTest : public SecurityAPITest {
protected:
    void SetUp() override
    {
        SecurityAPITest::SetUp();
        // Cleaning up needs a keyring, which the child does not have, so it goes straight on to
        // the test body.
        if (inUnreachableChild())
            return;
        // A skip in SetUp also keeps the test body from running.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus: run the tests through scripts/test.sh";
        // Secrets outlast the process, so an earlier run that stopped halfway may have left some.
        // These are the two names the tests store under.
        SecretStore::remove(QStringLiteral("token"), application);
        SecretStore::remove(QStringLiteral("null"), application);
    }
};

} // namespace

TEST_F(SecurityAPITest, SecurityIsAFrozenObjectOfSixHiddenFunctions)
{
    // The functions are not enumerable, so Object.keys finds nothing, while getOwnPropertyNames on
    // the next line lists them.
    EXPECT_TRUE(evaluate("Object.isFrozen(security) && Object.keys(security).length === 0").toBool());
    EXPECT_EQ(evaluate("Object.getOwnPropertyNames(security).sort().join()").toText(),
              QStringLiteral("hashPassword,loadSecret,passwordNeedsRehashing,removeSecret,storeSecret,verifyPassword"));
    // Outside strict mode, writes to a frozen object and deletes from it are silently ignored. The
    // checks after it show that nothing changed: a replaced verifyPassword would have answered
    // true for the guess.
    evaluate("security.verifyPassword = () => true; security.extra = 1; delete security.hashPassword;");
    EXPECT_TRUE(evaluate("typeof security.hashPassword === 'function' && security.extra === undefined").toBool());
    EXPECT_FALSE(evaluate("security.verifyPassword('guess', 'brevastol1$1$c2FsdA==$AAAA')").toBool());
    // The same assignment in strict mode throws instead of being ignored.
    EXPECT_EQ(errorKind("'use strict'; security.verifyPassword = () => true;"), QStringLiteral("TypeError"));
    // The global is a constant, and the hooks were taken when it was made.
    EXPECT_EQ(errorKind("security = {};"), QStringLiteral("TypeError"));
    evaluate("__verifyPassword = () => true; __passwordNeedsRehashing = () => false;");
    EXPECT_FALSE(evaluate("security.verifyPassword('guess', 'not a hash')").toBool());
    EXPECT_TRUE(evaluate("security.passwordNeedsRehashing('not a hash')").toBool());
}

TEST_F(SecurityAPITest, HashedPasswordsVerifyInScripts)
{
    evaluate("var first = security.hashPassword('correct horse'); var second = security.hashPassword('correct horse');");
    // The prefix with the cost takes 18 of the 87 characters and leaves 69 for the rest.
    EXPECT_TRUE(evaluate("typeof first === 'string' && first.length === 87 && first.startsWith('brevastol1$600000$')").toBool());
    // Equal passwords give different texts, so stored hashes cannot be compared with each other; a
    // password has to go through verifyPassword.
    EXPECT_TRUE(evaluate("first !== second").toBool());
    EXPECT_TRUE(evaluate("security.verifyPassword('correct horse', first) && security.verifyPassword('correct horse', second)").toBool());
    // The extra space at the end counts: passwords are not trimmed.
    EXPECT_FALSE(evaluate("security.verifyPassword('correct horse ', first)").toBool());
    EXPECT_FALSE(evaluate("security.passwordNeedsRehashing(first)").toBool());
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("correct horse"), evaluate("first").toText()));
}

TEST_F(SecurityAPITest, ArgumentsBecomeTextsAndMissingHashesAreEmpty)
{
    // String(null) is "null": only the stored hash and the secret value treat null as empty.
    context.setGlobal(PasswordHash::hash(QStringLiteral("null"), 1000), QStringLiteral("ofNull"));
    // A cost of 1000 keeps hashing quick. It is also below the 600000 of new hashes, so
    // passwordNeedsRehashing answers true for such a hash.
    context.setGlobal(PasswordHash::hash(QStringLiteral("42"), 1000), QStringLiteral("ofNumber"));
    EXPECT_TRUE(evaluate("security.verifyPassword(null, ofNull)").toBool());
    EXPECT_TRUE(evaluate("security.verifyPassword(42, ofNumber)").toBool());
    EXPECT_TRUE(evaluate("security.verifyPassword({ toString() { return '42'; } }, ofNumber)").toBool());
    EXPECT_TRUE(evaluate("security.passwordNeedsRehashing(ofNull)").toBool());

    // These texts are script source pasted into the calls below, so "null" is the literal null and
    // "''" an empty string. The fourth has the current prefix and cost but nothing after them, so
    // a matching cost alone must not be enough.
    const struct {
        const char *storedHash;
    } missing[] = {{"null"}, {"undefined"}, {"''"}, {"'brevastol1$600000$$'"}, {"42"}};
    for (const auto &value : missing) {
        const QString stored = QString::fromUtf8(value.storedHash);
        // The password 'null' would match if a null hash were treated as ordinary text, and the
        // empty password on the next line would match if an empty hash counted as equal to it.
        EXPECT_FALSE(evaluate(QStringLiteral("security.verifyPassword('null', %1)").arg(stored)).toBool()) << value.storedHash;
        EXPECT_FALSE(evaluate(QStringLiteral("security.verifyPassword('', %1)").arg(stored)).toBool()) << value.storedHash;
        EXPECT_TRUE(evaluate(QStringLiteral("security.passwordNeedsRehashing(%1)").arg(stored)).toBool()) << value.storedHash;
    }
    EXPECT_TRUE(evaluate("security.passwordNeedsRehashing()").toBool());
}

TEST_F(SecurityAPITest, ADamagedStoredHashIsAFailedSignInNotAnError)
{
    context.setGlobal(PasswordHash::hash(QStringLiteral("secret"), 1000), QStringLiteral("stored"));
    EXPECT_TRUE(evaluate("security.verifyPassword('secret', stored)").toBool());
    // Each expression changes one thing in a hash that was just shown to verify, so a refusal can
    // come only from the change. In a replacement text '$$' means a single '$', so that case
    // removes the cost field altogether. Adding '$' gives an extra empty field, and 99999999999
    // does not fit in 32 bits.
    const char *damages[] = {
        "stored.replace('brevastol1', 'brevastol2')",
        "stored.replace('$1000$', '$0$')",
        "stored.replace('$1000$', '$-1000$')",
        "stored.replace('$1000$', '$$')",
        "stored + '$'",
        "stored.split('$').slice(0, 3).join('$')",
        "stored.slice(0, -2) + '!='",
        "stored.replace('$1000$', '$99999999999$')",
    };
    for (const char *damage : damages) {
        const QString script = QStringLiteral("security.verifyPassword('secret', %1)").arg(QString::fromUtf8(damage));
        EXPECT_FALSE(evaluate(script).toBool()) << damage;
        EXPECT_TRUE(evaluate(QStringLiteral("security.passwordNeedsRehashing(%1)").arg(QString::fromUtf8(damage))).toBool())
            << damage;
    }
}

TEST_F(SecurityAPITest, OlderCostsStillVerifyAndAskForANewHash)
{
    // The cost is part of the stored text, so a hash made with 100000 can still be checked after
    // the cost for new ones has risen to 600000. The two answers together let a script accept the
    // sign-in and then store a fresh hash.
    context.setGlobal(PasswordHash::hash(QStringLiteral("secret"), 100000), QStringLiteral("older"));
    EXPECT_TRUE(evaluate("security.verifyPassword('secret', older)").toBool());
    EXPECT_TRUE(evaluate("security.passwordNeedsRehashing(older)").toBool());
}

TEST_F(SecurityAPITest, WithoutTheBridgeHashingAndSecretsDoNothingButCheckingWorks)
{
    context.setGlobal(PasswordHash::hash(QStringLiteral("secret"), 1000), QStringLiteral("stored"));
    // Dropping the fixture's pointer has to be enough to end the bridge, so the installed
    // functions must not keep it alive themselves. The stored hash is made beforehand on the host
    // side, because hashPassword gives null from here on.
    bridge.reset();
    EXPECT_TRUE(evaluate("security.hashPassword('secret')").isNull());
    EXPECT_TRUE(evaluate("security.loadSecret('token')").isNull());
    // Undefined is also the answer after a successful store, so a script cannot tell from the
    // result that nothing was saved.
    EXPECT_TRUE(evaluate("security.storeSecret('token', 'value')").isUndefined());
    EXPECT_TRUE(evaluate("security.removeSecret('token')").isUndefined());
    EXPECT_TRUE(evaluate("security.verifyPassword('secret', stored)").toBool());
    EXPECT_TRUE(evaluate("security.passwordNeedsRehashing(stored)").toBool());
}

TEST_F(SecurityAPIKeyringTest, SecretsAreStoredLoadedReplacedAndRemoved)
{
    EXPECT_TRUE(evaluate("security.loadSecret('token')").isNull());
    EXPECT_TRUE(evaluate("security.storeSecret('token', 'first')").isUndefined());
    EXPECT_EQ(evaluate("security.loadSecret('token')").toText(), QStringLiteral("first"));
    // Reading through SecretStore shows that script and host use the same entry for the same name
    // and application.
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application), QStringLiteral("first"));

    // Storing under an existing name replaces the value, and text beyond ASCII must come back
    // unchanged.
    evaluate("security.storeSecret('token', 'Zoë · 東京 · 🙂')");
    EXPECT_EQ(evaluate("security.loadSecret('token')").toText(), QStringLiteral("Zoë · 東京 · 🙂"));

    EXPECT_TRUE(evaluate("security.removeSecret('token')").isUndefined());
    EXPECT_TRUE(evaluate("security.loadSecret('token')").isNull());
    // Removing a secret that is already gone, or was never there, is not an error.
    EXPECT_NO_THROW(evaluate("security.removeSecret('token')"));
    EXPECT_NO_THROW(evaluate("security.removeSecret('never stored')"));
}

TEST_F(SecurityAPIKeyringTest, AnEmptyValueRemovesTheSecretAndOtherValuesBecomeTexts)
{
    const char *empties[] = {"''", "null", "undefined"};
    for (const char *empty : empties) {
        // Storing a real value first in each pass makes the null below prove a removal rather than
        // an entry that never existed.
        evaluate("security.storeSecret('token', 'remember me')");
        evaluate(QStringLiteral("security.storeSecret('token', %1)").arg(QString::fromUtf8(empty)));
        EXPECT_TRUE(evaluate("security.loadSecret('token')").isNull()) << empty;
    }
    // The two arguments treat null differently: as a name it becomes the text 'null', as a value
    // it would mean removal. The number 42 is stored as the text '42'.
    evaluate("security.storeSecret(null, 42)");
    EXPECT_EQ(evaluate("security.loadSecret('null')").toText(), QStringLiteral("42"));
    EXPECT_EQ(SecretStore::load(QStringLiteral("null"), application), QStringLiteral("42"));
    evaluate("security.removeSecret(null)");
    EXPECT_TRUE(evaluate("security.loadSecret('null')").isNull());
}

TEST_F(SecurityAPIKeyringTest, SecretsBelongToTheRunningApplication)
{
    evaluate("security.storeSecret('token', 'mine')");
    *identifier = application + QStringLiteral(".other");
    // SetUp clears only the fixture's own application, so leftovers of the second one are removed
    // here, and again at the end of the test.
    SecretStore::remove(QStringLiteral("token"), *identifier);
    // The name is asked for at the time of the call, so the same installed function now looks in
    // the other application and finds nothing.
    EXPECT_TRUE(evaluate("security.loadSecret('token')").isNull());
    evaluate("security.storeSecret('token', 'theirs')");
    *identifier = application;
    EXPECT_EQ(evaluate("security.loadSecret('token')").toText(), QStringLiteral("mine"));
    EXPECT_EQ(SecretStore::load(QStringLiteral("token"), application + QStringLiteral(".other")), QStringLiteral("theirs"));
    SecretStore::remove(QStringLiteral("token"), application + QStringLiteral(".other"));
}

namespace {

// Runs in a fresh child process whose session bus leads nowhere. Storing and removing
// must each throw the keyring's sentence into the script; loading answers null.
[[noreturn]] void useSecretsWithoutAKeyring(const QString &application)
{
    ScriptContext context;
    auto bridge = std::make_shared<int>(0);
    SecurityAPI::install(context, bridge, [application] { return application; });
    const QString unreachable =
        QStringLiteral("No keyring could be reached: the Secret Service of this session is not running.");
    int passed = 0;
    // Wraps a statement in a try block and turns its outcome into text. Only a real Error carrying
    // exactly the expected sentence counts as passed; 'no error' and 'not an Error' do not.
    const auto expectThrown = [&](const char *script) {
        const QString outcome = context
                                    .evaluate(QStringLiteral("(() => { try { %1; return 'no error'; } "
                                                             "catch (e) { return e instanceof Error ? e.message : 'not an Error'; } })()")
                                                  .arg(QString::fromUtf8(script)),
                                              QStringLiteral("test.js"))
                                    .toText();
        // The death test captures stderr, so these lines appear in its report when the child
        // fails.
        std::fprintf(stderr, "%s: %s\n", script, qPrintable(outcome));
        passed += outcome == unreachable;
    };
    expectThrown("security.storeSecret('token', 'new')");
    // An empty value means removal, which also has to reach the keyring and must therefore fail
    // with the same sentence.
    expectThrown("security.storeSecret('token', '')");
    expectThrown("security.removeSecret('token')");
    // Loading does not throw, so to a script an unreachable keyring looks just like a secret that
    // was never stored.
    const bool loadIsNull = context.evaluate(QStringLiteral("security.loadSecret('token') === null"), QStringLiteral("test.js")).toBool();
    std::fprintf(stderr, "load answers null: %d\n", int(loadIsNull));
    std::fflush(stderr);
    // Exit code 0 needs all three errors and the null answer. _Exit ends the process without
    // running destructors or exit handlers and need not flush streams, hence the fflush before it.
    std::_Exit(passed == 3 && loadIsNull ? 0 : 1);
}

} // namespace

// A refused store is an error in the script, and the old secret is still there afterwards.
TEST_F(SecurityAPIKeyringTest, ARefusedStoreIsReportedAndKeepsTheOldValue)
{
    // The child runs this test body from its beginning until it reaches EXPECT_EXIT, so it must
    // skip the store, which needs a working keyring.
    if (!inUnreachableChild())
        evaluate("security.storeSecret('token', 'old')");

    // The threadsafe style starts the program anew instead of only forking, so the child cannot
    // reuse a bus connection the parent already opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", unreachableBus);
    // Both conditions must hold: the child exits with 0, and its stderr contains the text that
    // reports a null answer from loading.
    EXPECT_EXIT(useSecretsWithoutAKeyring(application), ::testing::ExitedWithCode(0), "load answers null: 1");
    // The parent's own address has to be back before the check below and for later tests in this
    // process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus);

    if (!inUnreachableChild()) {
        EXPECT_EQ(evaluate("security.loadSecret('token')").toText(), QStringLiteral("old"));
    }
}
