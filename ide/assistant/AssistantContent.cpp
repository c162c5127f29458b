/*
 * Runs one session of the assistant in a widget. The header, scrolling stage area and footer are
 * laid out once and then follow the ProjectAssistant through its signals. A stage change swaps the
 * view in the stage area and relabels the footer, and the primary button acts on the assistant
 * according to its stage. refreshStage builds a view only when the key from viewOf differs from
 * m_shownView, so clearing m_shownView forces a rebuild. Once the plan is ready, the same button
 * leads to a folder choice, the build and the onCreated callback.
 */
#include "assistant/AssistantContent.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorSymbolTile.h"
#include "Kit/Views/ProminentButton.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "assistant/AssistantStageViews.h"
#include "assistant/AssistantStages.h"
#include "assistant/AssistantTranscript.h"
#include "assistant/AssistantViewKit.h"
#include "assistant/NewProjectNaming.h"
#include "assistant/PlanBuilder.h"
#include "preferences/AISettings.h"
#include "shell/ApplicationController.h"
#include "shell/WindowScenes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Stage = ProjectAssistant::Stage;
using AssistantViewKit::Tone;
using TextStyle = LookFont::TextStyle;

const QString heading = QStringLiteral("Describe your business");
const QString headingLine = QStringLiteral(
    "Three rounds: the data model, then the windows and reports, then the scripts. Everything it proposes is yours to "
    "change afterwards.");
const QString transcriptHelp = QStringLiteral(
    "Show the transcript of this run in the File Manager — every prompt and every answer, verbatim.");

// The view a stage shows, and the spacing of its column.
QString viewOf(const Stage &stage)
{
    // Equal keys mean that the view on screen can stay. Describing and failed share one, so a
    // failure leaves the form and its caret alone. Thinking carries its text, so each new progress
    // line gives a new key and a new view. No key is empty, which lets an empty m_shownView stand
    // for "build again".
    switch (stage.kind) {
    case Stage::Kind::describing:
    case Stage::Kind::failed:
        return QStringLiteral("description");
    case Stage::Kind::thinking:
        return QStringLiteral("progress:") + stage.text;
    case Stage::Kind::answering:
        return QStringLiteral("questions");
    case Stage::Kind::ready:
        break;
    }
    return QStringLiteral("summary");
}

} // namespace

RoundTicks::RoundTicks(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("roundTicks"));
    // Fixed both ways, so the layout gives the widget exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStage(Stage::describing());
}

void RoundTicks::setStage(const ProjectAssistant::Stage &stage)
{
    // Only the round number is kept from the stage; painting needs nothing else. update() queues
    // the repaint instead of drawing here.
    m_round = AssistantStages::round(stage);
    setToolTip(AssistantStages::roundToolTip(stage));
    update();
}

QSize RoundTicks::sizeHint() const
{
    // Three dots with two gaps between them: 3 * 9 + 2 * 7 = 41 wide and 9 high.
    return {3 * dotSide + 2 * dotSpacing, dotSide};
}

void RoundTicks::paintEvent(QPaintEvent *)
{
    // Read at each paint, so a changed palette shows with the next repaint.
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double top = (height() - dotSide) / 2.0;
    // With m_round at 2, dots 1 and 2 take the accent and dot 3 the faint color. Their left edges
    // lie at 0, 16 and 32, so the last dot ends at 41, the width sizeHint asks for.
    for (int dot = 1; dot <= 3; ++dot) {
        painter.setBrush(m_round >= dot ? colors.accent : colors.quaternaryLabel);
        painter.drawEllipse(QRectF((dot - 1) * (dotSide + dotSpacing), top, dotSide, dotSide));
    }
}

// The controller and the scenes are held by reference and must outlive this widget; the assistant
// is shared and must not be null. Both callbacks must be set, since calling an empty std::function
// throws. All parts are built before the first refresh, because the refresh methods use the ticks,
// the notice, the failure label and the footer buttons without a null check.
AssistantContent::AssistantContent(ApplicationController &controller, WindowScenes &scenes,
                                   std::shared_ptr<ProjectAssistant> assistant,
                                   std::function<void(const QString &)> onCreated, std::function<void()> onCancel,
                                   QWidget *parent)
    : QWidget(parent), m_controller(controller), m_scenes(scenes), m_assistant(std::move(assistant)),
      m_onCreated(std::move(onCreated)), m_onCancel(std::move(onCancel))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("stageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The stage area takes the width of the viewport, so long texts wrap and only vertical
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *stageArea = new QWidget(scroll);
    auto *column = new QVBoxLayout(stageArea);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(18);

    m_notice = new QWidget(stageArea);
    m_notice->setObjectName(QStringLiteral("readinessNotice"));
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(8);
    auto *noticeSymbol = new QLabel(m_notice);
    noticeSymbol->setPixmap(QPixmap::fromImage(SymbolImage::image(QStringLiteral("exclamationmark.triangle"),
                                                                  QSize(14, 14), AssistantViewKit::orange(this),
                                                                  devicePixelRatioF())));
    noticeRow->addWidget(noticeSymbol, 0, Qt::AlignVCenter);
    m_noticeText = ReportViewKit::label(QString(), TextStyle::body, Tone::primary, FontWeight::regular, m_notice);
    AssistantViewKit::paint(m_noticeText, AssistantViewKit::orange(this));
    noticeRow->addWidget(m_noticeText, 0, Qt::AlignVCenter);
    m_settingsLink = AssistantViewKit::link(QStringLiteral("Settings…"), QString(), AssistantViewKit::orange(this), m_notice);
    m_settingsLink->setFont(font());
    noticeRow->addWidget(m_settingsLink, 0, Qt::AlignVCenter);
    noticeRow->addStretch(1);
    column->addWidget(m_notice);
    connect(m_settingsLink, &QPushButton::clicked, this, [this] { m_scenes.openPreferences(); });

    // A layout of its own keeps the place between the notice and the failure text, so that
    // refreshStage can swap the view without counting positions in the column.
    m_stageHolder = new QVBoxLayout;
    m_stageHolder->setContentsMargins(0, 0, 0, 0);
    m_stageHolder->setSpacing(0);
    column->addLayout(m_stageHolder);
    m_failure = AssistantViewKit::wrapped(QString(), TextStyle::callout, Tone::primary, FontWeight::regular, stageArea);
    m_failure->setObjectName(QStringLiteral("failureText"));
    AssistantViewKit::paint(m_failure, AssistantViewKit::orange(this));
    column->addWidget(m_failure);
    // Takes up the spare height, which keeps a short stage at the top.
    column->addStretch(1);
    scroll->setWidget(stageArea);
    layout->addWidget(scroll, 1);

    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, this));
    layout->addWidget(makeFooter());

    ProjectAssistant &run = *m_assistant;
    connect(&run, &ProjectAssistant::stageChanged, this, [this] {
        refreshStage();
        refreshFooter();
    });
    // The stage can stay the same while the data under it changes, and then the key would match
    // and nothing would be rebuilt. Clearing the key first makes refreshStage build the view anew
    // from the current data. The footer is left out because it depends only on the stage and the
    // transcript.
    for (auto changed : {&ProjectAssistant::planChanged, &ProjectAssistant::questionsChanged,
                         &ProjectAssistant::complaintsChanged}) {
        connect(&run, changed, this, [this] {
            // The description form shows none of these; building it again would lose the caret.
            if (m_shownView != viewOf(Stage::describing()))
                m_shownView.clear();
            refreshStage();
        });
    }
    connect(&run, &ProjectAssistant::transcriptChanged, this, &AssistantContent::refreshFooter);
    AISettings &settings = m_controller.ai();
    // Any of these settings can decide whether the assistant is ready to run, so each change asks
    // for the readiness problem again.
    for (auto changed : {&AISettings::providerChanged, &AISettings::modelChanged, &AISettings::endpointChanged,
                         &AISettings::keyChanged}) {
        connect(&settings, changed, this, &AssistantContent::refreshNotice);
    }
    // Signals report only later changes, so the first state is filled in by hand.
    refreshNotice();
    refreshStage();
    refreshFooter();
}

QWidget *AssistantContent::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(13);
    row->addWidget(new EditorSymbolTile(QStringLiteral("sparkles"), LookColors::from(palette()).accent, header), 0,
                   Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    lines->addWidget(ReportViewKit::label(heading, TextStyle::title3, Tone::primary, FontWeight::semibold, header));
    lines->addWidget(AssistantViewKit::wrapped(headingLine, TextStyle::callout, Tone::secondary, FontWeight::regular,
                                               header));
    row->addLayout(lines, 1);
    m_ticks = new RoundTicks(header);
    row->addWidget(m_ticks, 0, Qt::AlignVCenter);
    return header;
}

QWidget *AssistantContent::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(12);
    // The text stays empty here; refreshFooter fills it in once there is an exchange to sum up.
    m_transcriptLink = AssistantViewKit::link(QString(), QStringLiteral("doc.text.magnifyingglass"), QColor(), footer);
    m_transcriptLink->setObjectName(QStringLiteral("transcriptLink"));
    m_transcriptLink->setToolTip(transcriptHelp);
    row->addWidget(m_transcriptLink, 0, Qt::AlignVCenter);
    m_startAgain = AssistantViewKit::link(QStringLiteral("Start again"), QString(), QColor(), footer);
    m_startAgain->setFont(font());
    row->addWidget(m_startAgain, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    // In a dialog, Qt makes push buttons auto-default, and Return could then press Cancel. With
    // that off for both buttons, refreshFooter alone decides whether Return reaches the primary
    // button.
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_primary = new QPushButton(footer);
    m_primary->setAutoDefault(false);
    ProminentButton::apply(m_primary);
    row->addWidget(m_primary, 0, Qt::AlignVCenter);

    connect(m_transcriptLink, &QPushButton::clicked, this, &AssistantContent::revealTranscript);
    connect(m_startAgain, &QPushButton::clicked, this, [this] { m_assistant->reset(); });
    connect(m_cancel, &QPushButton::clicked, this, &AssistantContent::cancel);
    connect(m_primary, &QPushButton::clicked, this, &AssistantContent::goOn);
    return footer;
}

void AssistantContent::refreshNotice()
{
    // No value means that the settings are ready: the text is emptied and the whole row hidden, so
    // it takes no space in the column.
    const std::optional<QString> problem = m_controller.ai().readinessProblem();
    m_noticeText->setText(problem.value_or(QString()));
    m_notice->setVisible(problem.has_value());
}

void AssistantContent::refreshStage()
{
    const Stage &stage = m_assistant->stage();
    m_ticks->setStage(stage);
    // The text is set for every stage, but shown only for a failure; while thinking, the same
    // field holds the progress line.
    m_failure->setText(stage.text);
    m_failure->setVisible(stage.kind == Stage::Kind::failed);
    const QString view = viewOf(stage);
    // The ticks and the failure text are already up to date by now, so a refused start changes
    // these and keeps the form.
    if (view == m_shownView)
        return;
    m_shownView = view;
    if (m_stageView) {
        m_stageHolder->removeWidget(m_stageView);
        m_stageView->hide();
        // Deleted from the event loop and not at once, so that a signal handler still running in
        // one of its widgets does not return into a destroyed object. It is hidden now because it
        // has left the layout but still exists.
        m_stageView->deleteLater();
    }
    // The failure label sits in the stage area, so its parent is the right parent for the new view
    // as well.
    QWidget *area = m_failure->parentWidget();
    // Each kind must set m_stageView. A kind without a case would put the old view, already due
    // for deletion, back into the layout. The grouping of kinds has to match viewOf.
    switch (stage.kind) {
    case Stage::Kind::describing:
    case Stage::Kind::failed:
        m_stageView = AssistantStageViews::descriptionForm(*m_assistant, area);
        break;
    case Stage::Kind::thinking:
        m_stageView = AssistantStageViews::progressView(*m_assistant, stage.text, area);
        break;
    case Stage::Kind::answering:
        m_stageView = AssistantStageViews::questionForm(*m_assistant, area);
        break;
    case Stage::Kind::ready:
        m_stageView = AssistantStageViews::planSummary(*m_assistant, area);
        break;
    }
    m_stageHolder->addWidget(m_stageView);
}

void AssistantContent::refreshFooter()
{
    // There may be no transcript yet, or one without exchanges; either way the link is hidden and
    // its text left as it was.
    const std::shared_ptr<AssistantTranscript> &transcript = m_assistant->transcript();
    const bool hasExchanges = transcript && !transcript->exchanges().isEmpty();
    m_transcriptLink->setVisible(hasExchanges);
    if (hasExchanges)
        m_transcriptLink->setText(transcript->summary());
    const Stage &stage = m_assistant->stage();
    m_startAgain->setVisible(stage.kind == Stage::Kind::ready);
    const AssistantStages::Primary primary = AssistantStages::primary(stage);
    m_primary->setText(primary.title);
    m_primary->setEnabled(primary.isEnabled);
    m_primary->setDefault(primary.isDefault);
}

void AssistantContent::goOn()
{
    // A failed run starts again from the description, as a first run does. While the assistant is
    // thinking, a call does nothing, whoever makes it.
    switch (m_assistant->stage().kind) {
    case Stage::Kind::describing:
    case Stage::Kind::failed:
        m_assistant->start();
        return;
    case Stage::Kind::answering:
        m_assistant->goOn();
        return;
    case Stage::Kind::ready:
        chooseLocation();
        return;
    case Stage::Kind::thinking:
        return;
    }
}

void AssistantContent::chooseLocation()
{
    // A copy, so the plan that gets built is the one present when the button was pressed, even if
    // the assistant changes while the folder is being chosen.
    const std::optional<Plan> plan = m_assistant->plan();
    if (!plan)
        return;
    const NewProjectRequest request = m_controller.assistantRequest();
    const std::optional<QString> folder = m_controller.chooseFolder(NewProjectNaming::locationPanel(request.name));
    // No folder means the choice was called off; nothing has been built and the stage is
    // unchanged.
    if (!folder)
        return;
    QString built;
    // Only the build is inside the try, so an exception from the onCreated callback is not
    // reported as a failed build.
    try {
        built = PlanBuilder::build(*plan, request.name, request.bundleIdentifier, *folder).url;
    } catch (const std::exception &error) {
        showProblem(AssistantViewKit::failureSentence(error));
        return;
    }
    // The last step, with no member used after it.
    m_onCreated(built);
}

void AssistantContent::cancel()
{
    // The assistant is not told here; what becomes of the run and the window is up to the
    // callback.
    m_onCancel();
}

void AssistantContent::showProblem(const QString &problem)
{
    // Set before the alert and cleared after it, so problem() has a value while showFailure runs.
    // A transcript that cannot be shown comes through here too, not only a failed build.
    m_problem = problem;
    AssistantViewKit::showFailure(m_controller.dialogs(), problem);
    m_problem.reset();
}

void AssistantContent::revealTranscript()
{
    const std::shared_ptr<AssistantTranscript> &transcript = m_assistant->transcript();
    if (!transcript)
        return;
    // Where the file manager cannot show it (the file was never written, say), the alert says why.
    try {
        // Only a BrevastolError becomes an alert; other exceptions pass through to the caller.
        desktopHost()->revealFile(transcript->fileURL());
    } catch (const BrevastolError &error) {
        showProblem(error.message());
    }
}

} // namespace brevastol

#include "moc_AssistantContent.cpp"
