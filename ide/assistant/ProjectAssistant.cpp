/*
 * Drives a three-round conversation with a model and folds each answer into one plan. A round
 * travels from run, which builds the prompt, through askModel, which sends it, to takeReply, which
 * reads the answer, records the exchange and sets the next stage. Rounds must run in order,
 * because the prompts of rounds 2 and 3 are written from m_plan and the questions of round 1. The
 * members are touched on the main thread only; a worker gets copies and posts its reply back.
 * m_run, copied into each request, decides whether a returning reply still counts.
 */
#include "assistant/ProjectAssistant.h"

#include "assistant/AssistantTranscript.h"
#include "assistant/PlanBuilder.h"
#include "assistant/PlanReading.h"
#include "FormModel/FormEvent.h"
#include "FormModel/FormObjectKind.h"
#include "Schema/FieldType.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Scripting/Intelligence/OnDeviceModel.h"
#include "Support/BrevastolError.h"
#include "preferences/AISettings.h"
#include "scripteditor/CompletionEngine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QThread>
#include <algorithm>

namespace brevastol {

namespace {

// clang-format off
const QString systemInstructionText = QStringLiteral(
    "You design small business databases for a macOS tool called Brevastol. You answer with JSON and nothing else — no prose before or after, no markdown fences.\n"
    "\n"
    "Rules that matter more than being clever:\n"
    "• Name tables and fields in the SAME LANGUAGE the user wrote in. If they wrote German,   use German names (kunden, rechnungen, betrag). Names are lowerCamelCase, no spaces,   no umlauts in identifiers (strasse, not straße), no abbreviations.\n"
    "• A table is a thing, plural: customers, invoices, appointments.\n"
    "• Prefer few tables that are right over many that might be. Six is plenty for a first   draft; the developer adds more in the designer.\n"
    "• Ask back about the decisions you genuinely cannot infer — and ask them as multiple   choice, never as open questions."
);
// clang-format on

// clang-format off
const QString dataModelRequest = QStringLiteral(
    "This is round 1 of 3. **Only the data model.** Answer with one JSON object:\n"
    "\n"
    "{\n"
    "  \"summary\": \"one sentence, in the user's language, saying what this will be\",\n"
    "  \"tables\": [\n"
    "    { \"name\": \"kunden\", \"fields\": [\n"
    "        { \"name\": \"name\", \"type\": \"text\", \"required\": true, \"unique\": false }\n"
    "    ]}\n"
    "  ],\n"
    "  \"relationships\": [\n"
    "    { \"one\": \"kunden\", \"many\": \"rechnungen\",\n"
    "      \"nameFromMany\": \"kunde\", \"nameFromOne\": \"rechnungen\" }\n"
    "  ],\n"
    "  \"questions\": [\n"
    "    { \"id\": \"vat\", \"text\": \"Where does VAT belong?\",\n"
    "      \"options\": [\"per line\", \"per invoice\", \"not at all\"],\n"
    "      \"fallback\": \"per invoice\" }\n"
    "  ]\n"
    "}\n"
    "\n"
    "Field types, and nothing else is allowed:"
);
// clang-format on

// clang-format off
const QString dataModelRules = QStringLiteral(
    ".\n"
    "Money is \"amount\" — never \"decimal\", which is for measured quantities.\n"
    "Do not invent id, createdAt, modifiedAt or revision: every table has them already.\n"
    "Two to five questions, each with two to four options, each with a fallback."
);
// clang-format on

// clang-format off
const QString windowsRequest = QStringLiteral(
    "**Now the windows and the reports.** Answer with one JSON object:\n"
    "\n"
    "{\n"
    "  \"windows\": [\n"
    "    { \"name\": \"Kundenliste\", \"table\": \"kunden\", \"shape\": \"list\" },\n"
    "    { \"name\": \"Kundenblatt\", \"table\": \"kunden\", \"shape\": \"sheet\" }\n"
    "  ],\n"
    "  \"reports\": [\n"
    "    { \"name\": \"Umsatz nach Kunde\", \"table\": \"rechnungen\",\n"
    "      \"title\": \"Umsatz nach Kunde\", \"columns\": [\"datum\", \"nummer\", \"summe\"],\n"
    "      \"groupBy\": \"kunde.name\", \"sortBy\": \"datum\",\n"
    "      \"totals\": [\"summe\"], \"landscape\": false }\n"
    "  ]\n"
    "}\n"
    "\n"
    "**Every table the user will look at gets both a list and a sheet.** A list without\n"
    "its sheet is a window nothing leads out of; a sheet without its list is a window\n"
    "nobody can reach. A window's name is a code identifier: letters and digits, no\n"
    "spaces, in the user's language.\n"
    "\n"
    "**Think about the reports nobody asked for but everybody needs.** For a business\n"
    "like this one, that is usually: something per customer or per supplier, something\n"
    "over a period with a total, a list of what is outstanding, and one document that\n"
    "gets printed and handed over. Two to five of them. Only columns that exist in the\n"
    "model above; `groupBy` and `sortBy` are field names, or a related field written as\n"
    "`kunde.name`; `totals` names the amount columns worth adding up. Set `landscape`\n"
    "true when there are more than six columns."
);
// clang-format on

// clang-format off
const QString scriptsOpening = QStringLiteral(
    "Round 3 of 3, the last one. The windows are built. **These are the objects that\n"
    "really exist on them, with the events each one has.** Anything not in this list does\n"
    "not exist, and a script filed against it is thrown away:"
);
// clang-format on

// clang-format off
const QString scriptsFiling = QStringLiteral(
    "A form-level script is `forms/<Form>/form.<event>.js` — the form's own events are\n"
    "onOpen, onClose, onRecordLoaded, onBeforeSave, onSaved. An object's script is\n"
    "`forms/<Form>/<object>.<event>.js`.\n"
    "\n"
    "Answer with one JSON object:\n"
    "\n"
    "{\n"
    "  \"scripts\": [\n"
    "    { \"path\": \"forms/Kundenliste/form.onOpen.js\",\n"
    "      \"source\": \"form.kundenListe.records = database.kunden.orderBy(\\\"name\\\").all();\" }\n"
    "  ]\n"
    "}\n"
    "\n"
    "What a script looks like here:"
);
// clang-format on

// clang-format off
const QString exampleScripts = QStringLiteral(
    "// forms/Kundenliste/form.onOpen.js — fill the list when the window opens\n"
    "form.kundenListe.records = database.kunden.orderBy(\"name\").all();\n"
    "form.anzahlLabel.value = form.kundenListe.records.length + \" Kunden\";\n"
    "\n"
    "// forms/Kundenliste/suchFeld.onChanged.js — narrow it on every keystroke\n"
    "const begriff = String(form.suchFeld.value || \"\").trim();\n"
    "form.kundenListe.records = begriff === \"\"\n"
    "    ? database.kunden.orderBy(\"name\").all()\n"
    "    : database.kunden.where(\"name\", \"contains\", begriff).orderBy(\"name\").all();\n"
    "\n"
    "// forms/Kundenliste/kundenListe.onRowDoubleClick.js — open the sheet\n"
    "if (form.kundenListe.value) { forms.open(\"Kundenblatt\", form.kundenListe.value); }"
);
// clang-format on

// clang-format off
const QString scriptsGlobals = QStringLiteral(
    "Free globals: database, form, record, event, log. Everything else is in a group.\n"
    "A form event is wrapped in a function, so `return` at the top level is allowed.\n"
    "\n"
    "**Where a value lives, when one event has to tell the next.** A form event is wrapped\n"
    "in a function, so a `let` in it is gone the moment it ends. Do not reach for a global:\n"
    "write `form.variable.<name>` for something this window remembers while it is open —\n"
    "the search term, the page, what is marked — and `application.variable.<name>` for\n"
    "something the whole session keeps, such as who signed in. Two windows of one form\n"
    "each have their own. Both are ordinary objects: read them, write them, and nothing\n"
    "needs declaring for them to work.\n"
    "\n"
    "The whole API — nothing outside this exists:"
);
// clang-format on

// clang-format off
const QString scriptsClosing = QStringLiteral(
    "**Write the obvious ones and nothing else**: filling a list when its window opens, a\n"
    "search box narrowing it, a double click opening the sheet, a count label, a button\n"
    "that does what its title says. Nothing clever, nothing you are unsure of — a missing\n"
    "script costs a minute in the designer, a wrong one costs an afternoon."
);
// clang-format on


QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Counts what a reader sees as one character, not UTF-16 units. An “e” followed by a combining
// accent counts as 1, and so does an emoji stored as a surrogate pair.
qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at position 0, so each step lands on the end of one more character. For
    // “ab” it stops at 1 and 2 and then returns -1, which gives 2; an empty text gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Call this on the main thread only: message() looks its sentence up in the interface language. An
// exception of another type has no such sentence, so its what() text is read as UTF-8.
QString failureSentence(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const BrevastolError *>(&failure))
        return error->message();
    return QString::fromUtf8(failure.what());
}

} // namespace

QString ProjectAssistant::tooShortSentence()
{
    return QStringLiteral(
        "Say a little more about what the application should do — a sentence or two is enough, three is better.");
}

QString ProjectAssistant::notAPlanSentence()
{
    return QStringLiteral("The model answered with something that is not a plan. Try again, or say it differently.");
}

const QString &ProjectAssistant::systemInstruction()
{
    return systemInstructionText;
}

// The heading an exchange gets in the transcript. A number other than 1 and 2 gets the heading of
// round 3, which matches how run treats it.
QString ProjectAssistant::title(int round)
{
    switch (round) {
    case 1:
        return QStringLiteral("The data model");
    case 2:
        return QStringLiteral("Windows and reports");
    default:
        return QStringLiteral("Scripts, against the real objects");
    }
}

// The settings are held by reference, so they have to outlive the assistant.
ProjectAssistant::ProjectAssistant(AISettings &settings, QObject *parent) : QObject(parent), m_settings(settings) {}

ProjectAssistant::~ProjectAssistant() = default;

void ProjectAssistant::setStage(const Stage &stage)
{
    // Kind and text are both compared. Moving from one progress line to the next while thinking is
    // therefore a change and sends the signal, whereas failing twice with the same sentence sends
    // it once.
    if (m_stage == stage)
        return;
    m_stage = stage;
    emit stageChanged();
}

void ProjectAssistant::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit descriptionChanged();
}

void ProjectAssistant::setAnswers(const QMap<QString, QString> &answers)
{
    if (m_answers == answers)
        return;
    m_answers = answers;
    emit answersChanged();
}

void ProjectAssistant::setAnswer(const QString &questionId, const QString &option)
{
    // Works on a copy and hands it to setAnswers, which does the comparing. Picking the option
    // that is already chosen thus stays silent, and picking another replaces the earlier one for
    // that question.
    QMap<QString, QString> answers = m_answers;
    answers.insert(questionId, option);
    setAnswers(answers);
}

void ProjectAssistant::setExtraNotes(const QString &notes)
{
    if (m_extraNotes == notes)
        return;
    m_extraNotes = notes;
    emit extraNotesChanged();
}

void ProjectAssistant::setPlan(const Plan &plan)
{
    // An optional without a plan never equals a plan, so the first one read is announced even when
    // all its lists are empty.
    if (m_plan == plan)
        return;
    m_plan = plan;
    emit planChanged();
}

void ProjectAssistant::setQuestions(const QList<Question> &questions)
{
    if (m_questions == questions)
        return;
    m_questions = questions;
    emit questionsChanged();
}

void ProjectAssistant::addComplaints(const QStringList &complaints)
{
    if (complaints.isEmpty())
        return;
    // Complaints pile up over the rounds in the order they were read. Only reset empties the list.
    m_complaints += complaints;
    emit complaintsChanged();
}

// Both checks come before anything is changed apart from the stage, so a refused start leaves the
// transcript and the run number alone. The plan, the complaints and the answers of an earlier run
// are kept here as well; clearing them is the work of reset.
void ProjectAssistant::start()
{
    if (const std::optional<QString> problem = m_settings.readinessProblem()) {
        setStage(Stage::failed(*problem));
        return;
    }
    // Surrounding white space does not help to reach the minimum of 13 characters. “invoices app”
    // has 12 and is refused, “invoices app.” has 13 and goes through.
    if (characterCount(m_description.trimmed()) < 13) {
        setStage(Stage::failed(tooShortSentence()));
        return;
    }
    // The number moves before the new transcript exists. A reply still on its way from the run
    // before then fails the comparison in run and cannot be written into this transcript.
    ++m_run;
    m_transcript = std::make_shared<AssistantTranscript>(QDateTime::currentDateTime());
    emit transcriptChanged();
    setStage(Stage::thinking(readingLine()));
    run(1);
}

void ProjectAssistant::reset()
{
    // Has to happen even though nothing is asked here: it is what makes run drop a reply that is
    // still outstanding, which would otherwise fill the plan again after it was cleared.
    ++m_run;
    setStage(Stage::describing());
    setQuestions({});
    if (m_plan) {
        m_plan.reset();
        emit planChanged();
    }
    if (!m_complaints.isEmpty()) {
        m_complaints.clear();
        emit complaintsChanged();
    }
    setAnswers({});
    if (m_transcript) {
        // Gives up this object's share only. Whoever copied the pointer from transcript() keeps a
        // usable transcript.
        m_transcript.reset();
        emit transcriptChanged();
    }
}

// The prompt of round 2 is built at once inside run, so the answers and extra notes have to be set
// before this is called. Round 3 hangs on the callback, which takeReply skips when round 2 fails
// or cannot be read, so a failure ends the chain.
void ProjectAssistant::goOn()
{
    setStage(Stage::thinking(layingOutLine()));
    run(2, [this] {
        // takeReply has set a thinking stage just before this runs. Another stage here means that
        // a listener changed it in between, for instance by a reset, and then round 3 is not
        // asked.
        if (!m_stage.isThinking())
            return;
        setStage(Stage::thinking(writingLine()));
        run(3);
    });
}

void ProjectAssistant::run(int round, std::function<void()> then)
{
    // Brought into range before the number is captured, so the prompt, the transcript entry and
    // the switch in takeReply all agree on the round.
    if (round != 1 && round != 2)
        round = 3;
    const QString prompt = round == 1 ? dataModelPrompt() : round == 2 ? windowsAndReportsPrompt() : scriptsPrompt();
    // Copied now, because m_run may have moved on by the time the lambda compares the two.
    const quint64 run = m_run;
    QElapsedTimer clock;
    clock.start();
    // The prompt is captured as it was sent, so the transcript shows that text even if answers or
    // notes change meanwhile. The clock is copied too, but a copy still measures from the same
    // starting moment.
    askModel(prompt, [this, run, round, prompt, clock, then = std::move(then)](const Reply &reply) {
        // The run this answer belongs to was started over: nobody waits for it any more.
        if (run != m_run)
            return;
        takeReply(round, prompt, clock, reply, then);
    });
}

// Takes in the reply of a run that is still current. The two failure paths record the exchange,
// set the failed stage and return, so the plan stays as it was and `then` is not called. The
// successful path updates the plan and the questions first, then records, and changes the stage
// last, so a listener to stageChanged finds everything in place.
void ProjectAssistant::takeReply(int round, const QString &prompt, const QElapsedTimer &clock, const Reply &reply,
                                 const std::function<void()> &then)
{
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // Failure means that there is no text at all. An empty answer does not stop here; it goes on
    // to the JSON check and fails there.
    if (!reply.text) {
        record(round, prompt, QStringLiteral("(the request failed) ") + reply.failure, QStringLiteral("failed"), {},
               seconds);
        setStage(Stage::failed(reply.failure));
        return;
    }
    const std::optional<QJsonObject> object = PlanReading::jsonObject(*reply.text);
    if (!object) {
        record(round, prompt, *reply.text, QStringLiteral("not JSON — nothing could be read"), {}, seconds);
        setStage(Stage::failed(notAPlanSentence()));
        return;
    }
    // m_plan is still the plan of the earlier rounds at this point and serves as the source for
    // sections this answer leaves out. It may only be replaced after the reading is done.
    const PlanReading::Reading reading = PlanReading::readPlan(*object, m_plan);
    addComplaints(reading.complaints);
    setPlan(reading.plan);
    // Questions are taken from round 1 alone. They must be stored before the switch below, because
    // goOn builds the next prompt from them and the switch looks at whether there are any.
    if (round == 1)
        setQuestions(PlanReading::readQuestions(*object));
    record(round, prompt, *reply.text,
           countsLine(reading.plan, round == 1 ? std::optional<qsizetype>(m_questions.size()) : std::nullopt),
           reading.complaints, seconds);

    switch (round) {
    case 1:
        // With nothing to ask, the next request goes out from inside this call. A `then` given to
        // round 1 therefore runs after round 2 has been sent.
        if (!m_questions.isEmpty())
            setStage(Stage::answering());
        else
            goOn();
        break;
    case 2:
        setStage(Stage::thinking(writingLine()));
        break;
    default:
        setStage(Stage::ready());
        break;
    }
    if (then)
        then();
}

void ProjectAssistant::record(int round, const QString &prompt, const QString &answer, const QString &outcome,
                              const QStringList &complaints, double seconds)
{
    // There is no transcript when a round is run on its own without start, and the exchange then
    // goes unrecorded.
    if (!m_transcript)
        return;
    m_transcript->append({round, title(round), prompt, answer, outcome, complaints, seconds});
    // Saved after each exchange instead of once at the end, so a run that stops at round 2 has its
    // first two exchanges handed over for saving.
    m_transcript->save();
    emit transcriptChanged();
}

void ProjectAssistant::askModel(const QString &prompt, ReplyHandler handler)
{
    // A copy, so the worker thread never reaches into the settings, which belong to the main
    // thread.
    const IntelligenceProvider provider = m_settings.intelligenceProvider();
    QPointer<ProjectAssistant> guard(this);
    // Carries a reply to the main thread's event loop. The guard is tested there and not on the
    // worker: the assistant lives on that thread, so it cannot be destroyed between the test and
    // the call to the handler.
    const auto deliver = [guard, handler](const Reply &reply) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, handler, reply] {
                if (guard)
                    handler(reply);
            },
            Qt::QueuedConnection);
    };
    if (provider.isApple()) {
        // The system's own model does its work elsewhere and answers here.
        Reply reply;
        try {
            reply.text = OnDeviceModel::system()->respond(prompt, systemInstruction(), temperature);
        } catch (const std::exception &failure) {
            reply.failure = failureSentence(failure);
        }
        // Queued here as well, although this is no worker. The handler then runs after askModel
        // has returned, the same order as with the other providers.
        deliver(reply);
        return;
    }
    // Captures copies and no `this`, since the assistant may be destroyed while the request is
    // still running.
    QThread *worker = QThread::create([prompt, provider, deliver] {
        Reply reply;
        std::optional<BrevastolError> error;
        try {
            reply.text = IntelligenceTransport::complete(prompt, systemInstruction(), temperature, provider, true);
        } catch (const BrevastolError &failure) {
            // The error object itself is kept, not its text, because message() may not be called
            // on this thread. This handler must stand before the one for std::exception, which
            // would reduce it to what().
            error = failure;
        } catch (const std::exception &failure) {
            reply.failure = QString::fromUtf8(failure.what());
        }
        if (!error) {
            deliver(reply);
            return;
        }
        // The sentence is looked up in the interface language on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [deliver, error] {
                Reply failed;
                failed.failure = error->message();
                deliver(failed);
            },
            Qt::QueuedConnection);
    });
    // The thread has no parent to delete it, so it arranges its own deletion once its function has
    // returned.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

QString ProjectAssistant::dataModelPrompt() const
{
    QStringList types;
    // The names come from the type list itself, so a new field type reaches the prompt without a
    // change here. The request text ends in a colon and the rules begin with a full stop, so the
    // joined names close as one sentence.
    for (const FieldType type : FieldType::allCases())
        types.append(type.rawValue());
    return QStringLiteral("The application should do this:\n\n") + m_description.trimmed() + QStringLiteral("\n\n")
        + dataModelRequest + QLatin1Char('\n') + types.join(QStringLiteral(", ")) + dataModelRules;
}

// Restates the plan as text, since each request is sent on its own. A table reads “  kunden: name
// (text), ort (text)” and a relationship “  kunden 1—n rechnungen (as kunde / rechnungen)”.
// Without a plan both lists stay blank.
QString ProjectAssistant::windowsAndReportsPrompt() const
{
    QStringList tables;
    QStringList relationships;
    if (m_plan) {
        for (const PlannedTable &table : m_plan->tables) {
            QStringList fields;
            for (const PlannedField &field : table.fields)
                fields.append(field.name + QStringLiteral(" (") + field.type + QLatin1Char(')'));
            tables.append(QStringLiteral("  ") + table.name + QStringLiteral(": ") + fields.join(QStringLiteral(", ")));
        }
        for (const PlannedRelationship &relationship : m_plan->relationships)
            relationships.append(QStringLiteral("  ") + relationship.one + QStringLiteral(" 1—n ") + relationship.many
                                 + QStringLiteral(" (as ") + relationship.nameFromMany + QStringLiteral(" / ")
                                 + relationship.nameFromOne + QLatin1Char(')'));
    }
    QStringList answered;
    // Goes by the questions and not by the answers, so an answer whose id belongs to no current
    // question is left out. A question nobody answered is sent with its fallback, as in “• Where
    // does VAT belong? → per invoice”.
    for (const Question &question : m_questions)
        answered.append(QStringLiteral("• ") + question.text + QStringLiteral(" → ")
                        + m_answers.value(question.id, question.fallback));
    QString prompt = QStringLiteral("Round 2 of 3. The data model is settled:\n\n") + joined(tables)
        + QStringLiteral("\n\n") + joined(relationships) + QStringLiteral("\n\n");
    if (!answered.isEmpty())
        prompt += QStringLiteral("The answers to your questions:\n") + joined(answered) + QLatin1Char('\n');
    prompt += QLatin1Char('\n');
    if (!m_extraNotes.isEmpty())
        prompt += QStringLiteral("And this was added:\n") + m_extraNotes + QLatin1Char('\n');
    return prompt + QStringLiteral("\n\n") + windowsRequest;
}

// The order of the parts matters. Several of the fixed texts end in a colon and announce what
// follows: the opening the forms, the filing rules the examples, the globals the API reference.
QString ProjectAssistant::scriptsPrompt() const
{
    return scriptsOpening + QStringLiteral("\n\n") + formsListing(m_plan) + QStringLiteral("\n\n") + scriptsFiling
        + QStringLiteral("\n\n") + exampleScripts + QStringLiteral("\n\n") + scriptsGlobals + QLatin1Char('\n')
        + apiReference() + QStringLiteral("\n\nEvents by kind of object:\n") + eventsByKindOfObject()
        + QStringLiteral("\n\n") + scriptsClosing;
}

QString ProjectAssistant::formsListing(const std::optional<Plan> &plan)
{
    const QString nothing = QStringLiteral("(no forms were built)");
    if (!plan)
        return nothing;
    QList<FormBuilder::GeneratedForms> generated;
    try {
        // The schema gets its tables first, then the relationships between them, and only then are
        // forms generated from it. All of it is built for this listing and dropped afterwards;
        // nothing goes into a project.
        Schema schema = PlanBuilder::schema(*plan);
        PlanBuilder::addRelationships(*plan, schema);
        generated = PlanBuilder::generatedForms(*plan, schema);
    } catch (const std::exception &) {
        // The model is asked all the same; it only sees no objects.
        return nothing;
    }
    QStringList lines;
    for (const FormBuilder::GeneratedForms &result : generated) {
        for (const FormDefinition &form : result.forms) {
            QStringList objects;
            for (const FormObject &object : form.objects) {
                const QList<FormEvent> events = object.kind.events();
                // An object without events can hold no script, so it is not offered to the model.
                if (events.isEmpty())
                    continue;
                QStringList names;
                for (const FormEvent event : events)
                    names.append(event.rawValue());
                objects.append(object.name + QStringLiteral(" (") + object.kind.rawValue() + QStringLiteral(": ")
                               + names.join(QLatin1Char('/')) + QLatin1Char(')'));
            }
            // A form is listed even when none of its objects has an event, because its own events,
            // such as onOpen, can still carry a script.
            lines.append(QStringLiteral("  ") + form.name + QStringLiteral(" — ")
                         + (objects.isEmpty() ? QStringLiteral("nothing scriptable on it")
                                              : objects.join(QStringLiteral(", "))));
        }
    }
    return lines.isEmpty() ? nothing : joined(lines);
}

QString ProjectAssistant::apiReference()
{
    QList<CompletionEngine::Group> groups = CompletionEngine::groups();
    // Only the groups are put in order; members keep the order the engine gives them. Groups of
    // the same name keep their relative places.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const CompletionEngine::Group &a, const CompletionEngine::Group &b) { return a.name < b.name; });
    QStringList lines;
    for (const CompletionEngine::Group &group : groups) {
        lines.append(group.name + QLatin1Char(':'));
        for (const CompletionEngine::Suggestion &member : group.members)
            lines.append(QStringLiteral("  ") + group.name + QLatin1Char('.') + member.text + QStringLiteral(" — ")
                         + member.detail);
    }
    return joined(lines);
}

QString ProjectAssistant::eventsByKindOfObject()
{
    QStringList lines;
    for (const FormObjectKind kind : FormObjectKind::allCases()) {
        QStringList names;
        for (const FormEvent event : kind.events())
            names.append(event.rawValue());
        // Kinds without events are left out, in line with formsListing, which skips such objects.
        if (!names.isEmpty())
            lines.append(QStringLiteral("  ") + kind.rawValue() + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
    }
    return joined(lines);
}

// Counts the merged plan and not the single answer, so the line for round 2 still includes the
// tables of round 1. After round 1 a count of 0 questions is written out; in later rounds that
// part is missing.
QString ProjectAssistant::countsLine(const Plan &plan, std::optional<qsizetype> questions)
{
    QString line = QString::number(plan.tables.size()) + QStringLiteral(" tables · ")
        + QString::number(plan.relationships.size()) + QStringLiteral(" relationships · ")
        + QString::number(plan.windows.size()) + QStringLiteral(" windows · ") + QString::number(plan.reports.size())
        + QStringLiteral(" reports · ") + QString::number(plan.scripts.size()) + QStringLiteral(" scripts");
    if (questions)
        line += QStringLiteral(" · ") + QString::number(*questions) + QStringLiteral(" questions");
    return line;
}

} // namespace brevastol

#include "moc_ProjectAssistant.cpp"
