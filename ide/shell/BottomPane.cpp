/*
 * Builds the pane under the editor: a header row over one page, which is either the console or the
 * state page. A click on the segments goes through setTab to showPage, which replaces the page and
 * then refreshes the header; the workspace's debugRuntimeChanged refreshes the header alone. The
 * pane keeps a reference to the workspace, which must therefore outlive it.
 */
#include "shell/BottomPane.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SoftSegments.h"
#include "shell/ConsoleView.h"
#include "workspace/ProjectWorkspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int markerSide = 5;

class Header : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), EditorShell::material(palette()));
    }
};

class RunningMarker : public QWidget {
public:
    RunningMarker()
    {
        setFixedSize(markerSide, markerSide);
        setToolTip(QStringLiteral("Something is running — its state is on the other tab"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(LookColors::from(palette()).accent);
        painter.drawEllipse(rect());
    }
};

} // namespace

// The header's widgets are made first and showPage comes last, because it ends in refreshHeader,
// which needs the marker and the clear button.
BottomPane::BottomPane(ProjectWorkspace &workspace, std::function<QWidget *()> statePane, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_statePane(std::move(statePane))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new Header;
    header->setFixedHeight(headerHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(10);
    if (m_statePane) {
        m_segments = new SoftSegments({title(Tab::console), title(Tab::state)}, {title(Tab::console), title(Tab::state)},
                                      title(Tab::console));
        m_segments->setFixedSize(m_segments->sizeHint());
        // The titles serve as the segments' values too, so the chosen value is matched against the
        // title of the state page, and anything else means the console.
        connect(m_segments, &SoftSegments::valueChosen, this,
                [this](const QString &value) { setTab(value == title(Tab::state) ? Tab::state : Tab::console); });
        row->addWidget(m_segments);
    } else {
        // Nothing to switch to: the pane names what it shows.
        m_heading = ReportViewKit::label(title(Tab::console), LookFont::TextStyle::caption, ReportViewKit::Tone::secondary,
                                         FontWeight::semibold);
        row->addWidget(m_heading);
    }
    m_marker = new RunningMarker;
    row->addWidget(m_marker);
    row->addStretch(1);
    m_clear = ReportViewKit::symbolButton(QStringLiteral("trash"), QStringLiteral("Clear the console"));
    m_clear->setAccessibleName(QStringLiteral("Clear the console"));
    row->addWidget(m_clear);
    column->addWidget(header);
    column->addWidget(ReportViewKit::divider());

    connect(m_clear, &QToolButton::clicked, this, [this] { m_workspace.setConsole({}); });
    connect(&workspace, &ProjectWorkspace::debugRuntimeChanged, this, &BottomPane::refreshHeader);
    showPage();
}

QString BottomPane::title(Tab tab)
{
    return tab == Tab::console ? QStringLiteral("Console") : QStringLiteral("State");
}

void BottomPane::setTab(Tab tab)
{
    if (tab == Tab::state && !m_statePane)
        return;
    if (tab == m_tab)
        return;
    // The tab is set before the segments: should setValue report the value through valueChosen,
    // the nested setTab finds the tab unchanged and returns, so the page is built once.
    m_tab = tab;
    if (m_segments)
        m_segments->setValue(title(tab));
    showPage();
}

ConsoleView *BottomPane::console() const
{
    return qobject_cast<ConsoleView *>(m_page);
}

bool BottomPane::showsRunningMarker() const
{
    // isHidden reads the marker's own flag, so the answer holds even while the pane is not on
    // screen; isVisible would be false then.
    return !m_marker->isHidden();
}

void BottomPane::showPage()
{
    // Each choice builds its page anew.
    if (m_page) {
        // deleteLater keeps the old page alive until control is back in the event loop, in case
        // the switch was set off from its own code; hiding it at once keeps it from showing beside
        // the new one.
        layout()->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = m_tab == Tab::state ? m_statePane() : new ConsoleView(m_workspace);
    layout()->addWidget(m_page);
    refreshHeader();
}

void BottomPane::refreshHeader()
{
    const bool onConsole = m_tab == Tab::console;
    m_marker->setHidden(!(onConsole && m_workspace.debugRuntime()));
    m_clear->setHidden(!onConsole);
}

} // namespace brevastol

#include "moc_BottomPane.cpp"
