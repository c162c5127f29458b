#pragma once

#include "assistant/Plan.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace brevastol {

class AISettings;
class AssistantTranscript;

// One run of the project assistant: a few sentences about a business turned into the plan
// of a new project by asking a model three times. Round 1 asks for the data model and a few
// multiple-choice questions back, round 2 for the windows and reports, round 3 for the
// scripts, written against the forms the plan builder makes from the first two rounds. Every
// answer is read into one growing plan, and every exchange is kept in a transcript file.
// Nothing else is written: the window has the plan builder make the project once the plan
// is ready.
//
// Each request runs on a worker thread of its own while the main thread carries on; its
// answer comes back on the main thread. An answer to a run that was started over or reset
// meanwhile is dropped. Nothing cancels a request, and nothing is retried.
//
// Main thread. Every field has its signal, sent only when the value changes (the transcript
// tells of every new exchange as well).
class ProjectAssistant : public QObject {
    Q_OBJECT
public:
    using Plan = brevastol::Plan;
    using PlannedTable = brevastol::PlannedTable;
    using PlannedField = brevastol::PlannedField;
    using PlannedRelationship = brevastol::PlannedRelationship;
    using PlannedWindow = brevastol::PlannedWindow;
    using PlannedReport = brevastol::PlannedReport;
    using PlannedScript = brevastol::PlannedScript;
    using Question = PlanQuestion;

    struct Stage {
        enum class Kind { thinking, failed, describing, answering, ready };
        Kind kind = Kind::describing;
        // The progress line of `thinking`, the sentence of `failed`.
        QString text;

        static Stage thinking(const QString &line) { return {Kind::thinking, line}; }
        static Stage failed(const QString &sentence) { return {Kind::failed, sentence}; }
        static Stage describing() { return {Kind::describing, {}}; }
        static Stage answering() { return {Kind::answering, {}}; }
        static Stage ready() { return {Kind::ready, {}}; }
        bool isThinking() const { return kind == Kind::thinking; }
        bool operator==(const Stage &) const = default;
    };

    static QString readingLine() { return QStringLiteral("Reading what you wrote…"); }
    static QString layingOutLine() { return QStringLiteral("Laying out the windows and the reports…"); }
    static QString writingLine() { return QStringLiteral("Writing the scripts…"); }
    static QString tooShortSentence();
    static QString notAPlanSentence();
    // Sent with every request of every round, exactly as it stands.
    static const QString &systemInstruction();
    static constexpr double temperature = 0.2;
    static QString title(int round);

    explicit ProjectAssistant(AISettings &settings, QObject *parent = nullptr);
    ~ProjectAssistant() override;

    const Stage &stage() const { return m_stage; }
    const QList<Question> &questions() const { return m_questions; }
    const std::optional<Plan> &plan() const { return m_plan; }
    const QStringList &complaints() const { return m_complaints; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    const QMap<QString, QString> &answers() const { return m_answers; }
    void setAnswers(const QMap<QString, QString> &answers);
    void setAnswer(const QString &questionId, const QString &option);
    const QString &extraNotes() const { return m_extraNotes; }
    void setExtraNotes(const QString &notes);
    const std::shared_ptr<AssistantTranscript> &transcript() const { return m_transcript; }
    AISettings &settings() const { return m_settings; }

    // A run from the description: the checks, a new transcript, round 1, and rounds 2 and 3
    // straight after when round 1 asks nothing. Returns at once; the stage tells the rest.
    void start();
    // Back to describing; the description and the extra notes stay.
    void reset();
    // The developer has answered: rounds 2 and then 3, the latter only while still thinking.
    void goOn();
    // One round on its own: prompt, request, reading, transcript, next stage. A round other
    // than 1 and 2 is round 3. `then` runs after a readable answer has been taken in.
    void run(int round, std::function<void()> then = {});
    // For the window to set while the developer goes on.
    void setStage(const Stage &stage);
    void addComplaints(const QStringList &complaints);

    QString dataModelPrompt() const;
    QString windowsAndReportsPrompt() const;
    QString scriptsPrompt() const;
    // The parts of round 3 that do not depend on the plan.
    static QString apiReference();
    static QString eventsByKindOfObject();
    // The objects with events of the forms the plan builder would make of the plan.
    static QString formsListing(const std::optional<Plan> &plan);
    // "4 tables · 3 relationships · …", with the questions after round 1.
    static QString countsLine(const Plan &plan, std::optional<qsizetype> questions);

signals:
    void stageChanged();
    void questionsChanged();
    void planChanged();
    void complaintsChanged();
    void descriptionChanged();
    void answersChanged();
    void extraNotesChanged();
    void transcriptChanged();

private:
    struct Reply {
        std::optional<QString> text;
        // The failure's sentence for the developer.
        QString failure;
    };
    using ReplyHandler = std::function<void(const Reply &)>;

    void askModel(const QString &prompt, ReplyHandler handler);
    void takeReply(int round, const QString &prompt, const QElapsedTimer &clock, const Reply &reply,
                   const std::function<void()> &then);
    void record(int round, const QString &prompt, const QString &answer, const QString &outcome,
                const QStringList &complaints, double seconds);
    void setPlan(const Plan &plan);
    void setQuestions(const QList<Question> &questions);

    AISettings &m_settings;
    Stage m_stage;
    QList<Question> m_questions;
    std::optional<Plan> m_plan;
    QStringList m_complaints;
    QString m_description;
    QMap<QString, QString> m_answers;
    QString m_extraNotes;
    std::shared_ptr<AssistantTranscript> m_transcript;
    // Moves on with every start and reset, so that a late answer knows its run is gone.
    quint64 m_run = 0;
};

} // namespace brevastol
