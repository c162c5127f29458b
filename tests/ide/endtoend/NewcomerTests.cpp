// A newcomer builds an application in the real development environment, driven through
// its windows by the user driver (driver/UserDriver.h) that the program loads through Qt's
// testability hook; the test then looks at what the program left: the project folder, its
// development data, the built application, and what the built application does when it
// runs. A failure's log says at which step it stopped, with pictures of the windows.

#include "Data/DatabaseSession.h"
#include "Data/Queries/Query.h"
#include "FormModel/FormDefinition.h"
#include "Menus/MenuBar.h"
#include "Player/RunMessage.h"
#include "Project/BrevastolProject.h"
#include "QtPrinting.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The environment of a program the test starts: a home of the test's own, offscreen.
QProcessEnvironment privateEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/state"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    return environment;
}

struct DriverRun {
    QString log;
    int exitCode = -1;
};

// Starts the real development environment with the driver's plan and waits for it to end,
// at most the deadline.
DriverRun runPlan(const QString &home, const QString &plan, const QString &out, int deadlineMilliseconds)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    QProcessEnvironment environment = privateEnvironment(home);
    environment.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(BREVASTOL_USER_DRIVER_DIR));
    environment.insert(QStringLiteral("BREVASTOL_DRIVER_PLAN"), plan);
    environment.insert(QStringLiteral("BREVASTOL_DRIVER_OUT"), out);
    const QByteArray screens = qgetenv("BREVASTOL_SCREENS");
    if (!screens.isEmpty())
        environment.insert(QStringLiteral("BREVASTOL_DRIVER_SCREENS"), QString::fromLocal8Bit(screens));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QStringLiteral(BREVASTOL_IDE_PROGRAM), {});
    DriverRun run;
    if (program.waitForStarted(10000) && program.waitForFinished(deadlineMilliseconds)) {
        run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    } else {
        program.kill();
        program.waitForFinished(5000);
    }
    QFile log(QDir(out).filePath(QStringLiteral("steps.log")));
    if (log.open(QIODevice::ReadOnly))
        run.log = QString::fromUtf8(log.readAll());
    return run;
}

bool finished(const DriverRun &run)
{
    return run.exitCode == 0 && run.log.contains(QStringLiteral(" done\n"));
}

const Field *field(const Table &table, const QString &name)
{
    for (const Field &each : table.fields)
        if (each.name == name)
            return &each;
    return nullptr;
}

const FormObject *object(const FormDefinition &form, const QString &name)
{
    for (const FormObject &each : form.objects)
        if (each.name == name)
            return &each;
    return nullptr;
}

// The built application, started as its user starts it (offscreen, reporting to the
// console as a test run does): its run messages until one says `text`, then it is asked
// to end as the session asks at logout.
struct ApplicationRun {
    QList<RunMessage> messages;
    bool saidIt = false;
    bool endedCleanly = false;
};

ApplicationRun runApplication(const QString &program, const QString &home, const QString &text)
{
    QProcess process;
    QProcessEnvironment environment = privateEnvironment(home);
    // For the pictures of the README: the user driver takes one of its first window.
    const QByteArray screens = qgetenv("BREVASTOL_SCREENS");
    if (!screens.isEmpty()) {
        environment.insert(QStringLiteral("QT_LOAD_TESTABILITY"), QStringLiteral("1"));
        environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(BREVASTOL_USER_DRIVER_DIR));
        environment.insert(QStringLiteral("BREVASTOL_DRIVER_PLAN"), QStringLiteral("application"));
        environment.insert(QStringLiteral("BREVASTOL_DRIVER_OUT"), home);
        environment.insert(QStringLiteral("BREVASTOL_DRIVER_SCREENS"), QString::fromLocal8Bit(screens));
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--report-to-console")});
    ApplicationRun run;
    if (!process.waitForStarted(10000))
        return run;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && !run.saidIt && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            run.messages.append(RunMessage::decode(QString::fromUtf8(line)));
            run.saidIt = run.saidIt || run.messages.last() == RunMessage::output(text);
        }
    }
    // The picture is taken a moment after the first window shows.
    const QDeadlineTimer pictured(30000);
    while (!screens.isEmpty() && !pictured.hasExpired() && process.state() == QProcess::Running) {
        QFile log(home + QStringLiteral("/steps.log"));
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains(" done\n"))
            break;
        process.waitForReadyRead(100);
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    run.endedCleanly = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

QStringList databaseFiles(const QString &folder)
{
    QStringList found;
    QDirIterator files(folder, {QStringLiteral("*.sqlite")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        found.append(files.next());
    return found;
}

} // namespace

TEST(Newcomer, BuildsAnApplicationAndFindsItAllAgain)
{
    TemporaryFolder place;
    const QString home = place.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
    // The driver's log and a failure's pictures stay beside the test's output.
    const QString out = QDir::current().absoluteFilePath(QStringLiteral("newcomer-run"));

    const DriverRun made = runPlan(home, QStringLiteral("newcomer"), out + QStringLiteral("/newcomer"), 10 * 60 * 1000);
    ASSERT_TRUE(finished(made)) << "exit " << made.exitCode << "\n" << qPrintable(made.log) << "pictures in " << qPrintable(out);

    // The project folder holds what was made.
    const QString folder = home + QStringLiteral("/Contacts Book.brevastol");
    const BrevastolProject project = BrevastolProject::open(folder);
    const std::optional<Table> contacts = project.schema.table(QStringLiteral("Contacts"));
    const std::optional<Table> calls = project.schema.table(QStringLiteral("Calls"));
    ASSERT_TRUE(contacts && calls);
    for (const QString &name : {QStringLiteral("name"), QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("city")})
        EXPECT_TRUE(field(*contacts, name)) << qPrintable(name);
    ASSERT_TRUE(field(*contacts, QStringLiteral("email")));
    EXPECT_TRUE(field(*contacts, QStringLiteral("email"))->required);
    EXPECT_FALSE(field(*contacts, QStringLiteral("phone"))->required);
    ASSERT_EQ(project.schema.relationships.size(), 1);
    EXPECT_FALSE(project.schema.relationshipsInvolving(QStringLiteral("Calls")).isEmpty());
    ASSERT_TRUE(project.forms.contains(QStringLiteral("ContactSheet")));
    ASSERT_TRUE(project.forms.contains(QStringLiteral("ContactList")));
    const FormObject *phone = object(project.forms.value(QStringLiteral("ContactSheet")), QStringLiteral("phone"));
    const FormObject *email = object(project.forms.value(QStringLiteral("ContactSheet")), QStringLiteral("email"));
    ASSERT_TRUE(phone && email);
    EXPECT_EQ(phone->caption, QStringLiteral("Telephone"));
    // Nudged 20 to the right and 5 down from where the generator put it, in line with email.
    EXPECT_EQ(phone->x, email->x + 20);
    EXPECT_EQ(project.applicationScripts.value(QStringLiteral("app.onStart.js")).trimmed(),
              QStringLiteral("forms.open(\"ContactList\");\nconst greeting = \"Contacts Book started\";\nlog(greeting);"));
    bool hasItem = false;
    for (const ApplicationMenu &menu : project.menuBar.menus)
        for (const MenuItem &item : menu.items)
            hasItem = hasItem || item.title == QLatin1String("Show Contacts");
    EXPECT_TRUE(hasItem);

    // Its development database holds the sample rows.
    {
        const std::shared_ptr<DatabaseSession> development =
            DatabaseSession::open(folder + QStringLiteral("/dev/development.sqlite"), project.schema);
        EXPECT_GT(development->count(Query(QStringLiteral("Contacts"))), 0);
        EXPECT_GT(development->count(Query(QStringLiteral("Calls"))), 0);
    }

    // The built application runs on its own, makes its database and says what its start
    // script logs.
    const QString application = home + QStringLiteral("/Build/Contacts Book.app/Contents/MacOS/Contacts Book");
    ASSERT_TRUE(QFileInfo(application).isExecutable()) << qPrintable(application);
    const QString userHome = place.filePath(QStringLiteral("user"));
    ASSERT_TRUE(QDir().mkpath(userHome));
    const ApplicationRun ran = runApplication(application, userHome, QStringLiteral("Contacts Book started"));
    EXPECT_TRUE(ran.saidIt);
    for (const RunMessage &message : ran.messages)
        EXPECT_FALSE(message.asFailure()) << qPrintable(message.asFailure()->message);
    EXPECT_TRUE(ran.endedCleanly);
    const QStringList databases = databaseFiles(userHome + QStringLiteral("/data"));
    ASSERT_FALSE(databases.isEmpty());
    {
        const std::shared_ptr<DatabaseSession> own = DatabaseSession::open(databases.first(), project.schema);
        EXPECT_EQ(own->count(Query(QStringLiteral("Contacts"))), 0);
    }

    // Opened again after a restart, everything is where it was left.
    const DriverRun again = runPlan(home, QStringLiteral("reopen"), out + QStringLiteral("/reopen"), 5 * 60 * 1000);
    EXPECT_TRUE(finished(again)) << "exit " << again.exitCode << "\n" << qPrintable(again.log) << "pictures in " << qPrintable(out);
}
