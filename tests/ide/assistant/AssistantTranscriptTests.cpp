/*
 * Checks the record of an assistant run, first as text and then as a file. The transcripts start
 * from one fixed time, so stamp, heading and file name can be compared letter for letter.
 * Exchanges are appended by hand, without a model. The tests that save redirect the user's data
 * folder first, and the last one swaps Qt's message handler to count what a failed save logs.
 */
#include "AssistantTestSupport.h"
#include "assistant/AssistantTranscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

using namespace brevastol;
using namespace brevastol::test;

namespace {

// The stamp in the heading comes from the time in `fixedTranscript()`, so the two change together.
const QString transcriptOpening = QStringLiteral(
    "# Project assistant — 2026-03-04-050607\n"
    "\n"
    "Every round of one run: what was sent, what came back, and what was made of it.\n"
    "Written so a plan that comes back thin can be argued about with the evidence in\n"
    "front of us rather than from memory.\n");

// The parts are single digits on purpose to show the padding: 4 March 2026, 5:06:07 becomes
// 2026-03-04-050607.
AssistantTranscript fixedTranscript()
{
    return AssistantTranscript(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
}

QByteArray transcriptFileBytes(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, which then fails the comparison with the expected text.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Kept outside the handler because Qt takes a plain function pointer, which cannot carry state of
// its own.
QStringList capturedWarnings;
// Qt calls the handler on whichever thread logs, so the list is guarded while it is appended to.
QMutex capturedLock;

void captureWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtWarningMsg)
        return;
    const QMutexLocker locker(&capturedLock);
    capturedWarnings.append(message);
}

} // namespace

TEST(AssistantTranscript, AnEmptyTranscriptHasTheHeadingAndTheThreeLines)
{
    const AssistantTranscript transcript = fixedTranscript();
    EXPECT_EQ(transcript.stamp(), QStringLiteral("2026-03-04-050607"));
    EXPECT_EQ(transcript.markdown(), transcriptOpening);
    EXPECT_EQ(transcript.summary(), QStringLiteral("Nothing asked yet."));
}

TEST(AssistantTranscript, EachExchangeIsWrittenWithItsPromptAndAnswerVerbatim)
{
    AssistantTranscript transcript = fixedTranscript();
    // The accent is one code point here, so the prompt counts 4 + 1 + 8 = 13 characters with its
    // line break. The answer holds a fence of its own, which must come through untouched.
    transcript.append({1, QStringLiteral("The data model"), QStringLiteral("Caf\u00e9\nline two"),
                       QStringLiteral("{\"a\": 1}\n```\nnot a fence of ours\n```"),
                       QStringLiteral("2 tables · 1 relationships · 0 windows · 0 reports · 0 scripts · 0 questions"), {},
                       0.04});
    // The same word with a combining accent has five code units but must count as 4 characters:
    // what is counted is what a reader sees. The two complaints bring in the "Left out of the
    // plan" part, which round 1 goes without.
    transcript.append({2, QStringLiteral("Windows and reports"), QStringLiteral("Cafe\u0301"),
                       QStringLiteral("(the request failed) Nobody answered."), QStringLiteral("failed"),
                       {QStringLiteral("First."), QStringLiteral("Second.")}, 12});
    const QString expected = transcriptOpening
        + QStringLiteral("\n"
                         "---\n"
                         "\n"
                         "## Round 1 — The data model\n"
                         "\n"
                         "*0.0 s · 2 tables · 1 relationships · 0 windows · 0 reports · 0 scripts · 0 questions*\n"
                         "\n"
                         "<details><summary>What was sent (13 characters)</summary>\n"
                         "\n"
                         "```\n"
                         "Caf\u00e9\nline two\n"
                         "```\n"
                         "\n"
                         "</details>\n"
                         "\n"
                         "**What came back, verbatim (36 characters):**\n"
                         "\n"
                         "```json\n"
                         "{\"a\": 1}\n```\nnot a fence of ours\n```\n"
                         "```\n"
                         "\n"
                         "---\n"
                         "\n"
                         "## Round 2 — Windows and reports\n"
                         "\n"
                         "*12.0 s · failed*\n"
                         "\n"
                         "**Left out of the plan:**\n"
                         "\n"
                         "- First.\n"
                         "- Second.\n"
                         "\n"
                         "<details><summary>What was sent (4 characters)</summary>\n"
                         "\n"
                         "```\n"
                         "Cafe\u0301\n"
                         "```\n"
                         "\n"
                         "</details>\n"
                         "\n"
                         "**What came back, verbatim (37 characters):**\n"
                         "\n"
                         "```json\n"
                         "(the request failed) Nobody answered.\n"
                         "```\n");
    // Compared as standard strings so that a failure prints readable text with the differing
    // lines.
    EXPECT_EQ(transcript.markdown().toStdString(), expected.toStdString());
    // Each round shows one decimal, 0.04 as 0.0, while the summary rounds the total of 12.04 to
    // 12.
    EXPECT_EQ(transcript.summary(), QStringLiteral("2 rounds · 12 s · transcript saved"));
}

TEST(AssistantTranscript, TheSummaryCountsRoundsAndWholeSeconds)
{
    AssistantTranscript transcript = fixedTranscript();
    transcript.append({1, QStringLiteral("t"), {}, {}, {}, {}, 9.2});
    EXPECT_EQ(transcript.summary(), QStringLiteral("1 round · 9 s · transcript saved"));
    // The times are added before rounding: 0.4 + 0.4 = 0.8 gives 1 s, where rounding each round
    // first would give 0.
    AssistantTranscript quick = fixedTranscript();
    quick.append({1, QStringLiteral("t"), {}, {}, {}, {}, 0.4});
    quick.append({2, QStringLiteral("t"), {}, {}, {}, {}, 0.4});
    EXPECT_EQ(quick.summary(), QStringLiteral("2 rounds · 1 s · transcript saved"));
}

TEST(AssistantTranscript, SavesIntoPrivateFoldersOfTheUsersData)
{
    AssistantFolders folders;
    AssistantTranscript transcript = fixedTranscript();
    transcript.append({1, QStringLiteral("The data model"), QStringLiteral("p"), QStringLiteral("a"), QStringLiteral("o"),
                       {}, 1});
    // The path is settled by the stamp and known before anything is saved.
    EXPECT_EQ(transcript.fileURL(), folders.logs() + QStringLiteral("/2026-03-04-050607.md"));
    transcript.save();
    const QByteArray first = transcriptFileBytes(transcript.fileURL());
    EXPECT_EQ(first, transcript.markdown().toUtf8());
    // Saving again without a new exchange must leave the same bytes, not append a second copy.
    transcript.save();
    EXPECT_EQ(transcriptFileBytes(transcript.fileURL()), first);
    // The folders must be open to their owner and closed to group and others.
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // From the innermost outwards: the logs, the program's folder and the data folder. None of
    // them exists before the first save, so each has to be made with these permissions. The "User"
    // bits are masked out because Qt reports them besides the owner's for whoever runs the test.
    for (const QString &folder : {folders.logs(), QFileInfo(folders.logs()).path(),
                                  folders.folder.filePath(QStringLiteral("data"))})
        EXPECT_EQ(QFileInfo(folder).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  owner)
            << folder.toStdString();

    // A later save replaces the whole file.
    transcript.append({2, QStringLiteral("Windows and reports"), QStringLiteral("p2"), QStringLiteral("a2"),
                       QStringLiteral("o2"), {}, 1});
    transcript.save();
    EXPECT_EQ(transcriptFileBytes(transcript.fileURL()), transcript.markdown().toUtf8());
}

TEST(AssistantTranscript, AFolderThatCannotBeMadeCostsOneLogLine)
{
    AssistantFolders folders;
    // The user's data folder is a file: nothing can be made below it.
    folders.folder.writeFile(QStringLiteral("data"), "not a folder");
    AssistantTranscript transcript = fixedTranscript();
    transcript.append({1, QStringLiteral("t"), {}, {}, {}, {}, 1});
    // Emptied first, so that running the test repeatedly in one process does not add up old lines.
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    transcript.save();
    transcript.save();
    // Put back before the assertions, which may leave the test early and would otherwise keep the
    // capturing handler installed.
    qInstallMessageHandler(previous);
    // One line for each of the two saves: a failure is neither reported twice nor silenced after
    // the first time.
    ASSERT_EQ(capturedWarnings.size(), 2);
    for (const QString &line : capturedWarnings)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Brevastol: could not write the assistant transcript: ")))
            << line.toStdString();
    // The failed saves cost only the file; the exchange is still held in memory.
    EXPECT_EQ(transcript.exchanges().size(), 1);
}
