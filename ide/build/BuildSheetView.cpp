/*
 * Lays out a window-modal dialog of fixed size with two pages in a stack: the choices before a
 * build, and the step log with its outcome once one has started. The constructor makes the lasting
 * widgets, connects the signals, lets the model prepare and then refreshes. From then on clicks
 * call the model or the starting-data object, whose signals lead back into the refresh methods,
 * and these read the state afresh. Table rows, dangling lines, log rows and the problem or result
 * box are thrown away and rebuilt, while the other controls are restyled in place.
 */
#include "build/BuildSheetView.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorShell.h"
#include "Kit/Views/ElidedText.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Project/BrevastolProject.h"
#include "Schema/Schema.h"
#include "build/BuildSheetModel.h"
#include "build/BuildSheetStartingData.h"
#include "workspace/ProjectWorkspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using ReportViewKit::Tone;
using Style = LookFont::TextStyle;
using Extent = StartingData::Extent;

// Read at each paint or refresh, not stored, so a changed palette shows the next time. The widget
// passed matters: a label whose own palette was altered for its text has to ask its window
// instead, as Badge and KindBadge do when they paint.
LookColors colors(const QWidget *widget)
{
    return LookColors::from(widget->palette());
}

// The colour at a share of its own opacity: the faint label colours are translucent already.
QColor withAlpha(QColor color, double alpha)
{
    // Multiplies instead of replacing: a label colour that is already at 0.5 and is asked for at
    // 0.25 ends at 0.125.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// A translucent label colour as the solid colour it shows over the ground: a ground for white text.
QColor solid(const QColor &color, const QColor &ground)
{
    // Each channel is mixed by the top colour's opacity, and the result is opaque. Black at 0.5
    // over white gives 0 * 0.5 + 1 * 0.5 = 0.5 in every channel. The ground's own alpha is
    // ignored, so the ground has to be opaque.
    const float a = color.alphaF();
    const auto mix = [a](float top, float under) { return top * a + under * (1 - a); };
    return QColor::fromRgbF(mix(color.redF(), ground.redF()), mix(color.greenF(), ground.greenF()),
                            mix(color.blueF(), ground.blueF()));
}

// The weight is always set, so leaving the argument out means regular, whatever weight the style
// itself brings.
QFont styleFont(Style style, FontWeight weight = FontWeight::regular)
{
    QFont font = LookFont::style(style).qfont();
    font.setWeight(LookFont::qtWeight(weight));
    return font;
}

// Without wraps a label asks for the width of its whole text on one line, so longer sentences in
// the narrow columns pass true.
QLabel *textLabel(const QString &text, Style style, Tone tone = Tone::primary, FontWeight weight = FontWeight::regular,
                  bool wraps = false)
{
    QLabel *label = ReportViewKit::label(text, style, tone, weight);
    label->setWordWrap(wraps);
    return label;
}

// Empties a layout so that a refresh can fill it again. Items are taken from the front until none
// is left; nested layouts are emptied first by the same method, and spacers have nothing inside to
// clear.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Gone from the view at once; deleted later, since it may be the row being clicked.
            widget->hide();
            // Without a parent the widget is out of the child lists at once. The findChildren
            // calls in stepTexts and stepDurations would otherwise still meet old rows that are
            // waiting for deletion.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        // takeAt hands the item over to the caller. For a nested layout the item is the layout
        // itself, which is why it had to be emptied before this.
        delete item;
    }
}

// One symbol of the catalogue in a fixed square, in a colour that may change.
class Mark : public QWidget {
public:
    // A width above 0 makes the box wider than the symbol, so that symbols of different sizes can
    // share one column; 0 keeps it square. The colour may be left invalid here when set() follows
    // before the first paint.
    Mark(QString symbol, QColor color, int size, int width = 0)
        : m_symbol(std::move(symbol)), m_color(std::move(color)), m_size(size)
    {
        setFixedSize(width > 0 ? width : size, size);
    }
    void set(const QString &symbol, const QColor &color)
    {
        m_symbol = symbol;
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres the symbol across the box: size 14 in a width of 18 starts at x = 2.
        const QRectF square((width() - m_size) / 2.0, 0, m_size, m_size);
        SymbolImage::paint(painter, square, m_symbol, m_color);
    }

private:
    QString m_symbol;
    QColor m_color;
    int m_size;
};

// A rounded rectangle behind its content, filled and stroked as it is told.
class Panel : public QWidget {
public:
    explicit Panel(double radius) : m_radius(radius) {}
    void setColors(const QColor &fill, const QColor &border)
    {
        // An invalid QColor stands for no fill or no border. Refresh methods pass QColor() to take
        // an earlier fill away, so both values are replaced on each call.
        m_fill = fill;
        m_border = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards on each side puts the one-pixel stroke fully inside the widget. For
        // a width of 100 the box runs from 0.5 to 99.5; on the bare rectangle the outer half of
        // the line would be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        painter.setBrush(m_fill.isValid() ? QBrush(m_fill) : Qt::NoBrush);
        painter.drawRoundedRect(box, m_radius, m_radius);
    }

private:
    double m_radius;
    QColor m_fill;
    QColor m_border;
};

// A row or tile that acts as one button over its whole rectangle, blank space included.
class ClickPanel : public Panel {
public:
    // The action may be empty; the panel then shows the pointing hand but does nothing.
    ClickPanel(double radius, std::function<void()> action) : Panel(radius), m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The click counts on release and only inside the rectangle, so dragging off before
        // letting go cancels it. The action may rebuild the very list this row stands in; the row
        // outlives the call because clearLayout deletes it later, not at once.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};

// The small turning arc of the step that is running.
class Spinner : public QWidget {
public:
    Spinner()
    {
        setFixedSize(14, 14);
        // A child of the spinner, so the ticking ends when the log is rebuilt and the spinner is
        // deleted.
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // Thirty degrees every 80 ms make a full turn in 12 ticks, a little under a second.
            // The remainder keeps the angle between 0 and 330.
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and reaches 1 beyond the ring's path, so an inset of 1.5 keeps the
        // stroke inside the 14-pixel square.
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(withAlpha(colors(this).secondaryLabel, 0.25), 2));
        painter.drawEllipse(ring);
        painter.setPen(QPen(colors(this).secondaryLabel, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The negated
        // start makes the arc travel clockwise: at m_angle 90 it begins at -1440, which is six
        // o'clock. The length of 1600 covers 100 degrees.
        painter.drawArc(ring, -m_angle * 16, 100 * 16);
    }

private:
    int m_angle = 0;
};

// The white check on a green disc of a finished step.
class StepDone : public QWidget {
public:
    // The size has to agree with the 18-pixel mark area in refreshProgress and with the 18 in
    // StepRow's line geometry.
    StepDone() { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors(this).hue(LookColors::Hue::green));
        painter.drawEllipse(QRectF(rect()));
        // Ten pixels of check starting at 4 leave 4 free on each side of the 18-pixel disc.
        SymbolImage::paint(painter, QRectF(4, 4, 10, 10), QStringLiteral("checkmark"), Qt::white, FontWeight::bold);
    }
};

// A step of the log; every row but the last carries the line down to the next mark. A
// detail row has no mark, so the line runs through it from top to bottom, and a step below
// another picks the line up above its own mark: marks and details hang on one thread.
class StepRow : public QWidget {
public:
    // These flags have no setter and trigger no repaint; refreshProgress fills them in right after
    // creating the row, before it is first painted.
    bool hasConnector = false;
    bool isDetail = false;
    bool isFirst = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor line = colors(this).quaternaryLabel;
        // Top edge of the 18-pixel mark, which the row's layout centres vertically: a row 28 high
        // gives 5.
        const double markTop = (height() - 18) / 2.0;
        if (hasConnector) {
            // The line starts one pixel above the mark's lower edge so that no gap shows. In a row
            // 28 high the mark ends at 23 and the line runs from 22 to 28. A detail row has no
            // mark to clear and starts at 0.
            const double from = isDetail ? 0 : markTop + 17;
            // A width of 1.5 from 8.25 is centred on x = 9, the middle of the mark. The lower
            // bound of 0 keeps a very low row from asking for a negative height.
            painter.fillRect(QRectF(8.25, from, 1.5, std::max(0.0, height() - from)), line);
        }
        // The upper piece meets the line that the row above drew down to its own lower edge, and
        // it reaches one pixel into the mark. Child widgets are painted after their parent, so a
        // finished step's disc covers the overlap.
        if (!isFirst && !isDetail)
            painter.fillRect(QRectF(8.25, 0, 1.5, std::max(0.0, markTop + 1)), line);
    }
};

// The duration of a step on a faint capsule.
class Badge : public QLabel {
public:
    explicit Badge(const QString &text) : QLabel(text)
    {
        QFont font = LookFont::monospaced(11).qfont();
        setFont(font);
        setContentsMargins(7, 2, 7, 2);
        // The badge has no parent yet, so this is the palette it has on creation, not that of the
        // dialog it will stand in.
        ReportViewKit::setTextColor(this, colors(this).secondaryLabel);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The label's own palette was changed for its text just after creation, so the ground is
        // taken from the window's.
        painter.setBrush(colors(window()).quaternaryLabel);
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // The base class opens a painter of its own on the same widget, and two may not be active
        // at once. The capsule also has to be down before the text goes on top.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The kind's capsule in the header: accent for a release, grey for a test.
class KindBadge : public QLabel {
public:
    KindBadge()
    {
        QFont font = LookFont::system(11, FontWeight::bold).qfont();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        setFont(font);
        setContentsMargins(10, 5, 10, 5);
        ReportViewKit::setTextColor(this, Qt::white);
    }
    // Changes the ground only; refreshHeader sets the matching word beside this call, and the two
    // have to stay in step.
    void setRelease(bool release)
    {
        m_release = release;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The label's own palette carries its white text; the ground comes from the window's.
        const LookColors look = colors(window());
        // White text needs an opaque ground. The accent is used as it is, while the grey is a
        // label colour and is first flattened over the window background.
        painter.setBrush(m_release ? look.accent : solid(look.secondaryLabel, look.windowBackground));
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // Ended before the base class paints the text, for the same reason as in Badge.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    bool m_release = false;
};

QWidget *sectionHeading(const QString &symbol, const QString &title)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A 12-pixel symbol in a box 14 wide, so headings with different symbols begin their text at
    // the same place.
    auto *mark = new Mark(symbol, QColor(), 12, 14);
    layout->addWidget(mark);
    layout->addWidget(ReportViewKit::heading(title));
    layout->addStretch(1);
    // Headings take their colour once, here; no refresh method comes back to them.
    mark->set(symbol, colors(row).tertiaryLabel);
    return row;
}

// A label behind a symbol, wrapped over as many lines as it needs.
QWidget *noteLine(const QString &symbol, const QString &text, const QColor &color, QLabel **label = nullptr)
{
    // Returns the whole row, which is what a caller shows or hides. A caller that changes the
    // words later also asks for the label through the last argument.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Held at the top so that the symbol stays beside the first line when the text wraps.
    layout->addWidget(new Mark(symbol, color, 12), 0, Qt::AlignTop);
    QLabel *words = textLabel(text, Style::caption, Tone::secondary, FontWeight::regular, true);
    ReportViewKit::setTextColor(words, color);
    layout->addWidget(words, 1);
    if (label)
        *label = words;
    return row;
}

// The scroll area takes ownership of the content. Callers that need to move the scroll bar later
// get the area itself through the second argument; the others see only a plain widget.
QWidget *scrolled(QWidget *content, QScrollArea **area = nullptr)
{
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // The content follows the width of the viewport. With the horizontal bar switched off this is
    // what makes long labels wrap, as there is no way to scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (area)
        *area = scroll;
    return scroll;
}

QPushButton *linkButton(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styleFont(Style::callout));
    // The link colour is named by its palette role, so it follows the palette without being set
    // again.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 2px; color: palette(link); }"
                                         "QPushButton:hover { text-decoration: underline; }"));
    return button;
}

} // namespace

// The order inside matters: makeSettings reads the model and the starting data, the shell takes
// the finished stack and accessory, and the first refresh comes last because it touches all of
// these widgets. The model and the starting-data object are children of the dialog and end with
// it.
BuildSheetView::BuildSheetView(ProjectWorkspace &workspace, BuildPipeline::Kind initialKind, bool autostart,
                               BuildPipeline::ShellFolders shell, QWidget *parent)
    : QDialog(parent), m_workspace(workspace),
      m_model(new BuildSheetModel(workspace, initialKind, autostart, std::move(shell), this)),
      m_startingData(new BuildSheetStartingData(workspace, this))
{
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetWidth, sheetHeight);
    setWindowTitle(T(QStringLiteral("Build")));

    // Header accessory: the kind's capsule until a build has finished, then its total time.
    auto *accessory = new QWidget;
    auto *accessoryRow = new QHBoxLayout(accessory);
    accessoryRow->setContentsMargins(0, 0, 0, 0);
    // Wide enough for a total of minutes, so the header does not move when the build ends.
    accessory->setMinimumWidth(120);
    // The stretch pushes the content to the right edge. Capsule and total time both live in this
    // row, and refreshHeader shows one of them at a time.
    accessoryRow->addStretch(1);
    m_badge = new KindBadge;
    accessoryRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_tookColumn = new QWidget;
    auto *tookColumn = new QVBoxLayout(m_tookColumn);
    tookColumn->setContentsMargins(0, 0, 0, 0);
    tookColumn->setSpacing(2);
    m_tookText = new QLabel;
    QFont tookFont = LookFont::system(20, FontWeight::semibold).qfont();
    tookFont.setStyleHint(QFont::Monospace);
    m_tookText->setFont(tookFont);
    m_tookText->setAlignment(Qt::AlignRight);
    tookColumn->addWidget(m_tookText);
    QLabel *inTotal = textLabel(T(QStringLiteral("in total")), Style::caption, Tone::tertiary);
    inTotal->setAlignment(Qt::AlignRight);
    tookColumn->addWidget(inTotal);
    accessoryRow->addWidget(m_tookColumn, 0, Qt::AlignVCenter);

    // Page 0 holds the settings and page 1 the progress. refresh and showsProgress use these
    // numbers, so the two addWidget calls must keep their order.
    m_middle = new QStackedWidget;
    m_middle->addWidget(makeSettings());
    auto *progress = new QWidget;
    m_progress = new QVBoxLayout(progress);
    m_progress->setContentsMargins(24, 24, 24, 24);
    m_progress->setSpacing(18);
    m_stepList = new QWidget;
    m_steps = new QVBoxLayout(m_stepList);
    m_steps->setContentsMargins(0, 0, 0, 0);
    m_steps->setSpacing(0);
    // The list comes first and the stretch last; refreshProgress puts the problem or result box
    // between them.
    m_progress->addWidget(m_stepList);
    m_progress->addStretch(1);
    m_middle->addWidget(scrolled(progress, &m_progressScroll));

    const ProjectSettings &settings = workspace.project().settings;
    // The two lambdas are what the shell calls to build and to close. The subtitle is passed empty
    // and set further down, and refreshFooter gives both buttons their titles for the current
    // state.
    m_shell = new EditorShell(QStringLiteral("hammer"), settings.name, QString(), colors(this).accent, QString(),
                              T(QStringLiteral("Build")), true, [this] { m_model->build(); }, [this] { reject(); },
                              nullptr, m_middle, accessory);
    // The application's own icon stands where an editor shows its symbol.
    auto *header = static_cast<QHBoxLayout *>(m_shell->headerBar()->layout());
    // Relies on the shell's header having a horizontal layout whose first item is the symbol's
    // tile. The tile is hidden, not removed, and the icon goes in ahead of it at index 0.
    if (QWidget *tile = header->itemAt(0)->widget())
        tile->hide();
    m_icon = new QLabel;
    // A fixed size keeps the title in place even while the model has no icon to show.
    m_icon->setFixedSize(48, 48);
    header->insertWidget(0, m_icon, 0, Qt::AlignVCenter);
    m_shell->titleLabel()->setFont(LookFont::system(18, FontWeight::semibold).qfont());
    m_shell->setSubtitle(m_model->versionLine() + QStringLiteral("  ·  ") + settings.bundleIdentifier);
    m_shell->subtitleLabel()->setFont(styleFont(Style::callout));

    auto *footer = static_cast<QHBoxLayout *>(m_shell->footerBar()->layout());
    m_buildAgain = new QPushButton(T(QStringLiteral("Build again")));
    connect(m_buildAgain, &QPushButton::clicked, m_model, &BuildSheetModel::prepareAnotherBuild);
    // Inserting at the cancel button's index puts the new button directly before it. The footer,
    // like the header, has to be a horizontal layout for the cast to hold.
    footer->insertWidget(footer->indexOf(m_shell->cancelButton()), m_buildAgain, 0, Qt::AlignVCenter);
    // After a good build Return means "Done", not another build.
    for (QShortcut *shortcut : m_shell->findChildren<QShortcut *>()) {
        // Both keys are needed, since the one on the number pad is Key_Enter. Other shortcuts of
        // the shell are left without the filter and work as before.
        if (shortcut->key() == QKeySequence(Qt::Key_Return) || shortcut->key() == QKeySequence(Qt::Key_Enter))
            shortcut->installEventFilter(this);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    // changed refreshes all but the starting-data pane, while logChanged rebuilds the progress
    // page alone, so a new log line does not touch the choices.
    connect(m_model, &BuildSheetModel::changed, this, &BuildSheetView::refresh);
    connect(m_model, &BuildSheetModel::logChanged, this, &BuildSheetView::refreshProgress);
    // The footer is refreshed too because it shows the model's summary of the choices.
    connect(m_startingData, &BuildSheetStartingData::changed, this, [this] {
        refreshStartingData();
        refreshFooter();
    });
    // Comes after the connections so that a signal sent during preparation is not lost. The
    // starting-data pane needs its own call, as refresh() leaves it out.
    m_model->prepare();
    refreshStartingData();
    refresh();
}

QPushButton *BuildSheetView::primaryButton() const
{
    return m_shell->primaryButton();
}

QPushButton *BuildSheetView::closeButton() const
{
    return m_shell->cancelButton();
}

// Index 1 is the progress page, by the order of the addWidget calls in the constructor.
bool BuildSheetView::showsProgress() const
{
    return m_middle->currentIndex() == 1;
}

// Installed on the shell's Return and Enter shortcuts, and so asked before a shortcut acts. When
// Return is to close, the close button is clicked and true stops the shortcut from running its own
// action; in other states the event goes on unchanged.
bool BuildSheetView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut && m_model->returnCloses()) {
        closeButton()->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The left column has a fixed width and the starting data takes what remains. Each side scrolls on
// its own, so a long list of languages does not move the tables.
QWidget *BuildSheetView::makeSettings()
{
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *column = new QWidget;
    auto *sections = new QVBoxLayout(column);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(20);
    sections->addWidget(makeKindSection());
    sections->addWidget(makeProductsSection());
    sections->addWidget(makeLanguagesSection());
    sections->addWidget(makeReleaseSection());
    sections->addStretch(1);
    QWidget *scroll = scrolled(column);
    scroll->setFixedWidth(settingsWidth);
    row->addWidget(scroll);
    row->addWidget(new EditorDivider(Qt::Vertical));
    row->addWidget(scrolled(makeStartingDataPane()), 1);
    return page;
}

// Creates the rows without their state: the marks have no colour and the panels no fill until
// refreshChoices runs for the first time.
QWidget *BuildSheetView::makeKindSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(sectionHeading(QStringLiteral("hammer"), T(QStringLiteral("Kind"))));
    for (BuildPipeline::Kind kind : {BuildPipeline::Kind::test, BuildPipeline::Kind::release}) {
        // kind is captured by value, since the loop variable is gone by the time of the click. The
        // row does not restyle itself; that happens when the model reports the change.
        auto *rowPanel = new ClickPanel(8, [this, kind] { m_model->setKind(kind); });
        auto *content = new QHBoxLayout(rowPanel);
        content->setContentsMargins(10, 10, 10, 10);
        content->setSpacing(10);
        auto *mark = new Mark(QStringLiteral("circle"), QColor(), 14);
        // refreshChoices finds the mark by this name, as it does in the product rows, so a row
        // must hold just one widget called this.
        mark->setObjectName(QStringLiteral("mark"));
        content->addWidget(mark, 0, Qt::AlignTop);
        auto *words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(textLabel(BuildSheetModel::kindTitle(kind), Style::callout, Tone::primary, FontWeight::medium));
        words->addWidget(textLabel(BuildSheetModel::kindDescription(kind), Style::caption, Tone::secondary,
                                   FontWeight::regular, true));
        content->addLayout(words, 1);
        // The row carries its own kind, so refreshChoices compares it with the model and does not
        // depend on the order of the rows.
        rowPanel->setProperty("kind", int(kind));
        m_kindRows.append(rowPanel);
        layout->addWidget(rowPanel);
    }
    return section;
}

QWidget *BuildSheetView::makeProductsSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(sectionHeading(QStringLiteral("shippingbox"), T(QStringLiteral("Products"))));
    // Single-user has to stay first: refreshChoices pairs the rows with its ticks by position.
    const struct {
        QString symbol;
        QString title;
        bool clientServer;
    } rows[] = {{QStringLiteral("macwindow"), T(QStringLiteral("Single-user")), false},
                {QStringLiteral("server.rack"), T(QStringLiteral("Client/Server")), true}};
    for (const auto &product : rows) {
        // Copied out of the array because the array is local to this method, while the lambda
        // lives as long as the row.
        const bool clientServer = product.clientServer;
        // The current value is read from the model at the click and then inverted, so the lambda
        // holds no state that could grow stale. Both products can be switched off this way, which
        // is when the warning below appears.
        auto *rowPanel = new ClickPanel(0, [this, clientServer] {
            if (clientServer)
                m_model->setBuildsClientServer(!m_model->buildsClientServer());
            else
                m_model->setBuildsSingle(!m_model->buildsSingle());
        });
        auto *content = new QHBoxLayout(rowPanel);
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(10);
        auto *tick = new Mark(QStringLiteral("square"), QColor(), 14);
        tick->setObjectName(QStringLiteral("mark"));
        content->addWidget(tick, 0, Qt::AlignTop);
        auto *symbol = new Mark(product.symbol, QColor(), 14, 18);
        content->addWidget(symbol, 0, Qt::AlignTop);
        symbol->set(product.symbol, colors(this).secondaryLabel);
        auto *words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(textLabel(product.title, Style::callout, Tone::primary, FontWeight::medium));
        // Read from the model once, when the section is made; a later refresh changes the tick but
        // not this text.
        QLabel *detail = textLabel(clientServer ? m_model->clientServerDetail() : m_model->singleDetail(),
                                   Style::caption, Tone::secondary, FontWeight::regular, true);
        words->addWidget(detail);
        content->addLayout(words, 1);
        m_productRows.append(rowPanel);
        layout->addWidget(rowPanel);
    }
    m_productWarning = nullptr;
    QWidget *warning = noteLine(QStringLiteral("exclamationmark.triangle"), T(QStringLiteral("Choose at least one product.")),
                                colors(this).hue(LookColors::Hue::orange), &m_productWarning);
    // The label remembers the row it stands in, so refreshChoices can hide symbol and words
    // together. Hiding only the label would leave the triangle behind.
    m_productWarning->setProperty("row", QVariant::fromValue<QObject *>(warning));
    layout->addWidget(warning);
    return section;
}

QWidget *BuildSheetView::makeLanguagesSection()
{
    m_languagesSection = new QWidget;
    auto *layout = new QVBoxLayout(m_languagesSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(sectionHeading(QStringLiteral("globe"), T(QStringLiteral("Languages"))));
    layout->addWidget(textLabel(m_model->baseLanguageLine(), Style::caption, Tone::secondary, FontWeight::regular, true));
    QFont flagFont = styleFont(Style::body);
    // Flags need a colour emoji font; the text keeps its own family first.
    flagFont.setFamilies({flagFont.family(), QStringLiteral("Noto Color Emoji")});
    // One toggle and one note are appended per language, so both lists share their index with
    // offeredLanguages(). refreshChoices counts on that order.
    for (RuntimeText::Language language : m_model->offeredLanguages()) {
        auto *toggle = new QCheckBox(BuildSheetModel::languageTitle(language));
        toggle->setFont(flagFont);
        // setChecked in refreshChoices sends toggled as well. Without the check on m_refreshing,
        // showing the model's state would write it straight back into the model.
        connect(toggle, &QCheckBox::toggled, this, [this, language](bool on) {
            if (!m_refreshing)
                m_model->setLanguageChosen(language, on);
        });
        layout->addWidget(toggle);
        m_languageToggles.append(toggle);
        QLabel *note = textLabel(QString(), Style::caption, Tone::secondary, FontWeight::regular, true);
        ReportViewKit::setTextColor(note, colors(this).hue(LookColors::Hue::orange));
        // The indent sets the note in from the box of the toggle it belongs to.
        note->setContentsMargins(20, 0, 0, 0);
        layout->addWidget(note);
        m_languageNotes.append(note);
    }
    // Decided once, when the sheet is made; no refresh shows or hides the section again.
    m_languagesSection->setVisible(m_model->showsLanguages());
    return m_languagesSection;
}

QWidget *BuildSheetView::makeReleaseSection()
{
    m_releaseSection = new QWidget;
    auto *layout = new QVBoxLayout(m_releaseSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(sectionHeading(QStringLiteral("signature"), T(QStringLiteral("Signing"))));
    layout->addWidget(textLabel(T(QStringLiteral("Signing and notarization are not available on this system.")),
                                Style::caption, Tone::secondary, FontWeight::regular, true));
    auto *packageRow = new QHBoxLayout;
    packageRow->setSpacing(10);
    packageRow->addWidget(textLabel(T(QStringLiteral("Package")), Style::callout));
    m_package = new QComboBox;
    // The enum value travels as item data, so neither the handler nor findData in refreshChoices
    // depends on the order of the entries. Adding the first entry already makes it current, but
    // nothing is connected yet and the model does not hear of it.
    for (BuildPipeline::Package package : {BuildPipeline::Package::none, BuildPipeline::Package::zip,
                                           BuildPipeline::Package::tarGz})
        m_package->addItem(BuildSheetModel::packageTitle(package), int(package));
    // An index of -1 means that no entry is current and there is no data to read. The flag keeps
    // out the change that refreshChoices makes itself.
    connect(m_package, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_refreshing && index >= 0)
            m_model->setPackage(BuildPipeline::Package(m_package->itemData(index).toInt()));
    });
    packageRow->addWidget(m_package, 1);
    layout->addLayout(packageRow);
    return m_releaseSection;
}

QWidget *BuildSheetView::makeStartingDataPane()
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(sectionHeading(QStringLiteral("tray.full"), T(QStringLiteral("Starting data"))));
    // Starts empty; refreshStartingData fills in the words and shows the row only while the model
    // has such a note. The row is kept as a property of the label, as with the product warning.
    QWidget *computation = noteLine(QStringLiteral("function"), QString(), colors(this).hue(LookColors::Hue::orange),
                                    &m_computationNote);
    m_computationNote->setProperty("row", QVariant::fromValue<QObject *>(computation));
    layout->addWidget(computation);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (Extent extent : {Extent::nothing, Extent::only, Extent::everything}) {
        // The tile only asks for the change. Its new look arrives by way of the changed signal and
        // refreshStartingData.
        auto *tile = new ClickPanel(9, [this, extent] { m_startingData->choose(extent); });
        auto *content = new QVBoxLayout(tile);
        content->setContentsMargins(6, 11, 6, 11);
        content->setSpacing(5);
        auto *mark = new Mark(BuildSheetStartingData::tileSymbol(extent), QColor(), 17);
        mark->setObjectName(QStringLiteral("mark"));
        content->addWidget(mark, 0, Qt::AlignHCenter);
        QLabel *title = textLabel(BuildSheetStartingData::tileTitle(extent), Style::callout);
        title->setObjectName(QStringLiteral("title"));
        title->setAlignment(Qt::AlignHCenter);
        content->addWidget(title);
        QLabel *subtitle = textLabel(BuildSheetStartingData::tileSubtitle(extent), Style::caption2, Tone::tertiary,
                                     FontWeight::regular, true);
        subtitle->setAlignment(Qt::AlignHCenter);
        content->addWidget(subtitle);
        // Turned back into an Extent in refreshStartingData to tell which tile is the chosen one.
        tile->setProperty("extent", int(extent));
        m_tiles.append(tile);
        // Equal stretch gives the tiles equal weight when the width is shared out, whatever the
        // length of their texts.
        tiles->addWidget(tile, 1);
    }
    layout->addLayout(tiles);

    auto *list = new Panel(9);
    m_tableList = list;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(1, 1, 1, 1);
    listLayout->setSpacing(0);
    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    m_tableRows = new QVBoxLayout(rows);
    m_tableRows->setContentsMargins(0, 0, 0, 0);
    m_tableRows->setSpacing(0);
    QWidget *rowScroll = scrolled(rows);
    // The height is fixed, so a schema with many tables scrolls inside the list and does not push
    // the notes below it down.
    rowScroll->setFixedHeight(208);
    // Scroll area and content are made transparent so that the fill of the rounded panel behind
    // them shows through.
    rowScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    listLayout->addWidget(rowScroll);
    listLayout->addWidget(new EditorDivider(Qt::Horizontal));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(10, 7, 10, 7);
    bar->setSpacing(10);
    auto *all = new QPushButton(T(QStringLiteral("All")));
    auto *none = new QPushButton(T(QStringLiteral("None")));
    for (QPushButton *button : {all, none}) {
        button->setFont(styleFont(Style::caption));
        bar->addWidget(button);
    }
    connect(all, &QPushButton::clicked, m_startingData, &BuildSheetStartingData::tickAll);
    connect(none, &QPushButton::clicked, m_startingData, &BuildSheetStartingData::tickNone);
    bar->addStretch(1);
    m_tableSummary = textLabel(QString(), Style::caption, Tone::secondary);
    bar->addWidget(m_tableSummary);
    listLayout->addLayout(bar);
    layout->addWidget(list);
    // A finished count changes numbers in the rows and the summary, so the rows are rebuilt when
    // it arrives.
    connect(m_startingData, &BuildSheetStartingData::countsChanged, this, &BuildSheetView::refreshTableRows);

    // One container for the dangling box, the information line and the test-data warning, so that
    // all three can be hidden together; the box and the warning also have conditions of their own.
    m_notes = new QWidget;
    auto *notes = new QVBoxLayout(m_notes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(12);
    auto *dangling = new Panel(8);
    m_danglingBox = dangling;
    m_danglingLines = new QVBoxLayout(dangling);
    m_danglingLines->setContentsMargins(10, 10, 10, 10);
    m_danglingLines->setSpacing(3);
    notes->addWidget(dangling);
    m_informationLine = noteLine(QStringLiteral("info.circle"), BuildSheetStartingData::informationLine(),
                                 colors(this).secondaryLabel);
    notes->addWidget(m_informationLine);
    m_testDataWarning = noteLine(QStringLiteral("eye"), BuildSheetStartingData::testDataWarning(),
                                 colors(this).tertiaryLabel);
    notes->addWidget(m_testDataWarning);
    layout->addWidget(m_notes);
    layout->addStretch(1);
    return pane;
}

void BuildSheetView::refresh()
{
    // A started build shows the progress page. When the model no longer counts as started, the
    // same line leads back to the settings.
    m_middle->setCurrentIndex(m_model->hasStarted() ? 1 : 0);
    refreshHeader();
    refreshChoices();
    refreshProgress();
    refreshFooter();
}

void BuildSheetView::refreshHeader()
{
    const QImage &icon = m_model->iconAsBuilt();
    // Without an icon the label keeps what it showed before.
    if (!icon.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels and then marked with the ratio, so the picture stays sharp on
        // dense screens: at a ratio of 2 it is fitted into 96 by 96 pixels and shown at 48.
        QPixmap pixmap = QPixmap::fromImage(icon.scaled(QSize(48, 48) * ratio, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        m_icon->setPixmap(pixmap);
    }
    const bool release = m_model->kind() == BuildPipeline::Kind::release;
    m_badge->setText(release ? T(QStringLiteral("RELEASE")) : T(QStringLiteral("TEST")));
    // The cast holds because the constructor makes m_badge as a KindBadge.
    static_cast<KindBadge *>(m_badge)->setRelease(release);
    // Both conditions come from the same optional, so just one of capsule and total time is
    // visible.
    m_badge->setVisible(!m_model->took());
    m_tookColumn->setVisible(m_model->took().has_value());
    if (m_model->took()) {
        m_tookText->setText(durationText(*m_model->took()));
        // The text is measured in its own font and given 4 pixels to spare, so the row cannot
        // squeeze a longer time until it is cut.
        m_tookText->setMinimumWidth(m_tookText->fontMetrics().horizontalAdvance(m_tookText->text()) + 4);
    }
}

void BuildSheetView::refreshChoices()
{
    // Raised while the controls are set from the model, since setChecked and setCurrentIndex send
    // the same signals as a user's action. It has to be lowered again at the end: an early return
    // in between would leave the controls deaf.
    m_refreshing = true;
    const LookColors look = colors(this);
    for (QWidget *row : std::as_const(m_kindRows)) {
        const bool selected = row->property("kind").toInt() == int(m_model->kind());
        // The chosen row gets a light accent fill and a stronger accent border. The others pass an
        // invalid fill, which also clears the tint of a row that was chosen before.
        static_cast<Panel *>(row)->setColors(selected ? withAlpha(look.accent, 0.10) : QColor(),
                                             selected ? withAlpha(look.accent, 0.40) : look.separator);
        // Mark has no Q_OBJECT, so it cannot be searched for by type. It is found as a plain
        // widget by its name and cast, which requires that the name mark is given to a Mark alone.
        static_cast<Mark *>(row->findChild<QWidget *>(QStringLiteral("mark")))
            ->set(selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                  selected ? look.accent : look.tertiaryLabel);
    }
    // In the order in which makeProductsSection appended its rows: single-user, then
    // client/server. A third row would need a third entry here, as the loop runs over the rows.
    const bool ticks[] = {m_model->buildsSingle(), m_model->buildsClientServer()};
    for (qsizetype i = 0; i < m_productRows.size(); ++i) {
        static_cast<Mark *>(m_productRows.at(i)->findChild<QWidget *>(QStringLiteral("mark")))
            ->set(ticks[i] ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                  ticks[i] ? look.accent : look.tertiaryLabel);
    }
    if (auto *warning = qobject_cast<QWidget *>(m_productWarning->property("row").value<QObject *>()))
        warning->setVisible(!m_model->buildsSingle() && !m_model->buildsClientServer());

    const QList<RuntimeText::Language> offered = m_model->offeredLanguages();
    // Collected once and shared by all languages in the loop, and not at all when there are no
    // toggles to annotate.
    const QList<TranslatableTexts::Text> texts =
        m_languageToggles.isEmpty() ? QList<TranslatableTexts::Text>() : m_workspace.collectTranslatableTexts();
    // Stops at the shorter of the two lists, so a toggle without a matching language is left alone
    // and no index runs past the end.
    for (qsizetype i = 0; i < m_languageToggles.size() && i < offered.size(); ++i) {
        m_languageToggles.at(i)->setChecked(m_model->chosenLanguages().contains(offered.at(i)));
        // No value means there is nothing to report; the note is then emptied and hidden so that
        // it takes up no room.
        const std::optional<QString> note = m_model->missingEntryNote(offered.at(i), texts);
        m_languageNotes.at(i)->setText(note.value_or(QString()));
        m_languageNotes.at(i)->setVisible(note.has_value());
    }
    m_releaseSection->setVisible(m_model->kind() == BuildPipeline::Kind::release);
    // findData gives -1 for a value that is not in the list, which leaves the box without a
    // current entry.
    m_package->setCurrentIndex(m_package->findData(int(m_model->package())));
    m_refreshing = false;
}

// Brings the whole right-hand pane in line with the setting. It runs when the starting data
// changes and once from the constructor, not from refresh().
void BuildSheetView::refreshStartingData()
{
    const LookColors look = colors(this);
    const std::optional<QString> computation = m_model->computationChangeNote();
    m_computationNote->setText(computation.value_or(QString()));
    if (auto *row = qobject_cast<QWidget *>(m_computationNote->property("row").value<QObject *>()))
        row->setVisible(computation.has_value());

    const StartingData &setting = m_startingData->setting();
    for (QWidget *tile : std::as_const(m_tiles)) {
        const auto extent = Extent(tile->property("extent").toInt());
        const bool chosen = extent == setting.extent;
        static_cast<Panel *>(tile)->setColors(chosen ? withAlpha(look.accent, 0.12) : QColor(),
                                              chosen ? withAlpha(look.accent, 0.45) : look.separator);
        static_cast<Mark *>(tile->findChild<QWidget *>(QStringLiteral("mark")))
            ->set(BuildSheetStartingData::tileSymbol(extent), chosen ? look.accent : look.secondaryLabel);
        auto *title = tile->findChild<QLabel *>(QStringLiteral("title"));
        // The weight is set in both cases, so a tile that is no longer chosen goes back to
        // regular.
        title->setFont(styleFont(Style::callout, chosen ? FontWeight::semibold : FontWeight::regular));
    }
    const bool listed = setting.extent == Extent::only;
    // Each showing of the list asks for the count, which runs once in the life of the sheet.
    const bool appears = listed && !m_tableListShown;
    // Remembered for the next call: a refresh while the list is already open finds appears false
    // and asks for no count.
    m_tableListShown = listed;
    m_tableList->setVisible(listed);
    static_cast<Panel *>(m_tableList)->setColors(look.textBackground, look.separator);
    if (appears)
        m_startingData->countRows();
    // Done even when the list is hidden, so its rows and its summary are up to date when it is
    // shown again.
    refreshTableRows();

    clearLayout(m_danglingLines);
    const QStringList dangling = m_startingData->danglingLines();
    for (const QString &line : dangling)
    {
        QWidget *row = noteLine(QStringLiteral("arrow.triangle.branch"), line, look.hue(LookColors::Hue::orange));
        m_danglingLines->addWidget(row);
        // Shown explicitly because a widget added under a parent that is already on screen would
        // appear only at a later turn of the event loop. Under a hidden parent the call merely
        // marks the row to appear together with it.
        row->show();
    }
    static_cast<Panel *>(m_danglingBox)->setColors(withAlpha(look.hue(LookColors::Hue::orange), 0.10), QColor());
    m_danglingBox->setVisible(!dangling.isEmpty());
    // Hides the dangling box and the warning as well, whatever their own conditions say, since
    // both lie inside this container.
    m_notes->setVisible(!setting.isEmpty());
    m_testDataWarning->setVisible(m_startingData->warnsOfTestData());
}

// Throws all rows away and makes them again in the order of the schema's visible tables. A tick, a
// change of extent and a finished count all end here, so a row never has to update itself.
void BuildSheetView::refreshTableRows()
{
    const LookColors look = colors(this);
    clearLayout(m_tableRows);
    const QList<Table> tables = m_workspace.schema().visibleTables();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const Table table = tables.at(i);
        const bool ticked = m_startingData->isTicked(table);
        // Table and tick are captured by value, as the list is local. toggle expects the state
        // before the click, and the captured one is current because a reported change replaces the
        // row along with its lambda.
        auto *row = new ClickPanel(0, [this, table, ticked] { m_startingData->toggle(table, ticked); });
        // Rows 0, 2, 4 and so on get the faint stripe; the others show the panel's ground.
        row->setColors(i % 2 == 0 ? withAlpha(look.quaternaryLabel, 0.25) : QColor(), QColor());
        auto *content = new QHBoxLayout(row);
        content->setContentsMargins(10, 5, 10, 5);
        content->setSpacing(9);
        content->addWidget(new Mark(ticked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                    ticked ? look.accent : look.tertiaryLabel, 14));
        content->addWidget(textLabel(table.name, Style::callout, ticked ? Tone::primary : Tone::secondary));
        content->addStretch(1);
        content->addSpacing(8);
        // Only a real number gets the stronger tone. The placeholder during the count and the word
        // for an empty table stay faint, so both conditions are needed.
        const bool counted = !m_startingData->isCounting() && m_startingData->hasRecords(table);
        QLabel *count = textLabel(m_startingData->countText(table), Style::caption, counted ? Tone::secondary
                                                                                           : Tone::tertiary);
        count->setObjectName(QStringLiteral("count"));
        content->addWidget(count);
        m_tableRows->addWidget(row);
        row->show();
    }
    // clearLayout removed the previous stretch along with the rows, so it is added anew. It keeps
    // a few rows at the top and does not spread them over the height.
    m_tableRows->addStretch(1);
    m_tableSummary->setText(m_startingData->summaryLine());
    // Before the count is done the row total would read 0, so the line stays hidden until then.
    m_tableSummary->setVisible(!m_startingData->isCounting());
    // Set here as well as in refreshStartingData, because this method also runs on its own when a
    // count arrives and the number of shipped rows may have changed.
    m_testDataWarning->setVisible(m_startingData->warnsOfTestData());
}

// Rebuilds the log and then the box below it from the model. The whole list is made anew because a
// new entry also changes the one before it, which gains a connector and may turn from spinner to
// check.
void BuildSheetView::refreshProgress()
{
    const LookColors look = colors(this);
    clearLayout(m_steps);
    const QList<BuildSheetModel::Step> &log = m_model->log();
    for (qsizetype i = 0; i < log.size(); ++i) {
        const BuildSheetModel::Step &step = log.at(i);
        const bool last = i + 1 == log.size();
        // Only the last entry can be running, and only while the model builds; marked entries
        // above it count as finished.
        const bool running = last && m_model->isBuilding();
        auto *row = new StepRow;
        row->hasConnector = !last;
        row->isDetail = step.isDetail();
        row->isFirst = i == 0;
        row->setObjectName(QStringLiteral("step"));
        auto *content = new QHBoxLayout(row);
        // Details sit closer together than steps: 2 pixels above and below against 5.
        const int margin = step.isDetail() ? 2 : 5;
        content->setContentsMargins(0, margin, 0, margin);
        content->setSpacing(12);
        // Made for details too, though it stays empty there. Its 18 pixels and the spacing of 12
        // start every text at x = 30 and leave room for the line.
        auto *markArea = new QWidget;
        markArea->setFixedSize(18, 18);
        auto *markLayout = new QHBoxLayout(markArea);
        markLayout->setContentsMargins(0, 0, 0, 0);
        if (!step.isDetail()) {
            if (running)
                markLayout->addWidget(new Spinner, 0, Qt::AlignCenter);
            else
                markLayout->addWidget(new StepDone, 0, Qt::AlignCenter);
        }
        content->addWidget(markArea, 0, Qt::AlignVCenter);
        QLabel *text = step.isDetail() ? textLabel(step.text.trimmed(), Style::caption, Tone::secondary)
                                       : textLabel(step.text.trimmed(), Style::callout, Tone::primary);
        text->setObjectName(QStringLiteral("stepText"));
        content->addWidget(text, 1);
        // An entry without a time gets no badge, and stepDurations gives an empty string for it.
        if (step.took) {
            auto *badge = new Badge(durationText(*step.took));
            badge->setObjectName(QStringLiteral("stepDuration"));
            content->addWidget(badge, 0, Qt::AlignVCenter);
        }
        m_steps->addWidget(row);
        row->show();
    }

    // At most one box is to stand below the log, so both are removed first. Dropping the parent
    // takes a box out of the layout at once, while the deletion waits. A QPointer would turn null
    // only with that deletion, so it is cleared by hand.
    for (QPointer<QWidget> *box : {&m_problemBox, &m_resultBox}) {
        if (*box) {
            (*box)->hide();
            (*box)->setParent(nullptr);
            (*box)->deleteLater();
        }
        *box = nullptr;
    }
    // Directly below the steps: with the list at 0 the box goes to 1 and the stretch moves on to
    // 2. Worked out after the old box has left the layout.
    const int boxIndex = m_progress->indexOf(m_stepList) + 1;
    // A problem wins over a result, so both boxes are never shown together.
    if (const std::optional<BrevastolError> &problem = m_model->problem()) {
        auto *box = new Panel(12);
        box->setColors(withAlpha(look.hue(LookColors::Hue::red), 0.07), QColor());
        box->setObjectName(QStringLiteral("problemBox"));
        auto *content = new QVBoxLayout(box);
        content->setContentsMargins(16, 16, 16, 16);
        content->setSpacing(8);
        QLabel *message = nullptr;
        QWidget *line = noteLine(QStringLiteral("exclamationmark.octagon.fill"), problem->message(),
                                 look.hue(LookColors::Hue::red), &message);
        message->setFont(styleFont(Style::callout, FontWeight::medium));
        message->setObjectName(QStringLiteral("problemText"));
        // Lets the user select the message and copy it.
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        content->addWidget(line);
        if (problem->technicalDetail()) {
            auto *detail = new QTextEdit;
            detail->setObjectName(QStringLiteral("problemDetail"));
            detail->setReadOnly(true);
            detail->setPlainText(*problem->technicalDetail());
            detail->setFont(LookFont::monospaced(11).qfont());
            detail->setFrameShape(QFrame::NoFrame);
            const int height = int(detail->document()->size().height()) + 22;
            // Follows the length of the text within limits: a document 60 high gives 82, one of 5
            // gives 27 and is raised to 40, and one of 200 gives 222 and is cut to 140, where the
            // text scrolls.
            detail->setFixedHeight(std::min(140, std::max(40, height)));
            auto *detailPanel = new Panel(8);
            detailPanel->setColors(withAlpha(look.quaternaryLabel, 0.30), QColor());
            auto *detailLayout = new QVBoxLayout(detailPanel);
            detailLayout->setContentsMargins(10, 10, 10, 10);
            // Viewport and style sheet both give up their background so that the tint of the panel
            // behind shows.
            detail->viewport()->setAutoFillBackground(false);
            detail->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
            detailLayout->addWidget(detail);
            content->addWidget(detailPanel);
        }
        m_problemBox = box;
        m_progress->insertWidget(boxIndex, box);
        box->show();
    } else if (m_model->result()) {
        m_resultBox = makeResultBox();
        m_progress->insertWidget(boxIndex, m_resultBox);
        m_resultBox->show();
    }
    // Follow the newest line while the build runs.
    if (m_model->isBuilding()) {
        // The bar's maximum grows only after the layout has taken in the new rows, so the jump
        // waits for the event loop. With the scroll area as context, the call is dropped if the
        // area is gone by then.
        QTimer::singleShot(0, m_progressScroll, [scroll = m_progressScroll] {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        });
    }
}

// Expects a finished build; refreshProgress calls it only when the model has a result and no
// problem. The caller places the box in the layout and shows it.
QWidget *BuildSheetView::makeResultBox()
{
    const LookColors look = colors(this);
    auto *box = new Panel(12);
    box->setObjectName(QStringLiteral("resultBox"));
    box->setColors(withAlpha(look.hue(LookColors::Hue::green), 0.08), QColor());
    auto *content = new QVBoxLayout(box);
    content->setContentsMargins(16, 16, 16, 16);
    content->setSpacing(14);

    auto *headline = new QHBoxLayout;
    headline->setSpacing(14);
    auto *icon = new QLabel;
    icon->setFixedSize(52, 52);
    const qreal ratio = devicePixelRatioF();
    // Without an icon the label stays blank but keeps its 52 pixels, so the words beside it do not
    // move. The scaling works as in refreshHeader.
    if (!m_model->iconAsBuilt().isNull()) {
        QPixmap pixmap = QPixmap::fromImage(
            m_model->iconAsBuilt().scaled(QSize(52, 52) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        icon->setPixmap(pixmap);
    }
    headline->addWidget(icon);
    auto *words = new QVBoxLayout;
    words->setSpacing(3);
    QLabel *title = textLabel(m_model->resultTitle(), Style::title3, Tone::primary, FontWeight::semibold);
    title->setObjectName(QStringLiteral("resultTitle"));
    ReportViewKit::setTextColor(title, look.hue(LookColors::Hue::green));
    words->addWidget(title);
    words->addWidget(textLabel(m_model->resultSubtitle(), Style::callout, Tone::secondary));
    headline->addLayout(words, 1);
    content->addLayout(headline);

    auto *items = new QVBoxLayout;
    items->setSpacing(6);
    for (const QString &item : m_model->resultItems()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        // Goes by the last suffix: Demo.app gets the window symbol, while Demo.zip or a plain
        // folder gets the box.
        const bool isApplication = QFileInfo(item).suffix() == QStringLiteral("app");
        auto *symbol = new Mark(isApplication ? QStringLiteral("macwindow") : QStringLiteral("shippingbox"),
                                look.secondaryLabel, 14, 16);
        row->addWidget(symbol);
        row->addWidget(textLabel(QFileInfo(item).fileName(), Style::callout));
        row->addWidget(textLabel(m_model->itemSizeText(item), Style::callout, Tone::tertiary));
        row->addStretch(1);
        row->addSpacing(12);
        QPushButton *reveal = linkButton(T(QStringLiteral("Show in File Manager")));
        reveal->setObjectName(QStringLiteral("reveal"));
        // The path is copied into the lambda because the loop's reference is gone by the time of
        // the click.
        connect(reveal, &QPushButton::clicked, m_model, [this, item] { m_model->revealItem(item); });
        row->addWidget(reveal);
        // The model decides for each item whether it can be opened; an item without that button
        // still has the one that reveals it.
        if (m_model->offersOpen(item)) {
            QPushButton *open = linkButton(T(QStringLiteral("Open")));
            open->setObjectName(QStringLiteral("open"));
            connect(open, &QPushButton::clicked, m_model, [this, item] { m_model->openItem(item); });
            row->addWidget(open);
        }
        items->addLayout(row);
    }
    content->addLayout(items);
    QLabel *folder = new QLabel(m_model->resultFolder());
    folder->setFont(LookFont::monospaced(11).qfont());
    ReportViewKit::setTextColor(folder, look.tertiaryLabel);
    // Selectable so that the path can be copied.
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setWordWrap(true);
    content->addWidget(folder);
    return box;
}

void BuildSheetView::refreshFooter()
{
    const bool started = m_model->hasStarted();
    // The summary describes choices, so it is emptied once the progress page has taken their
    // place.
    m_shell->setFooter(started ? QString() : m_model->choiceSummary());
    m_buildAgain->setVisible(m_model->isBuildAgainShown());
    closeButton()->setText(m_model->closeButtonTitle());
    QPushButton *primary = primaryButton();
    primary->setText(m_model->primaryButtonTitle());
    primary->setVisible(m_model->isPrimaryShown());
    // A hidden button must not take Return either.
    primary->setEnabled(m_model->isPrimaryEnabled());
    // The two calls are opposites, so one button is the default at any time. They follow the same
    // condition as eventFilter, so that the default button and the shortcuts agree on what Return
    // does.
    primary->setDefault(!m_model->returnCloses());
    closeButton()->setDefault(m_model->returnCloses());
}

// Reads the rows as they stand on screen, not the model's log, in the order in which they were
// added. Details are included, as their label has the same name.
QStringList BuildSheetView::stepTexts() const
{
    QStringList texts;
    for (QWidget *row : m_stepList->findChildren<QWidget *>(QStringLiteral("step"), Qt::FindDirectChildrenOnly)) {
        if (auto *label = row->findChild<QLabel *>(QStringLiteral("stepText")))
            texts.append(label->text());
    }
    return texts;
}

QStringList BuildSheetView::stepDurations() const
{
    QStringList durations;
    for (QWidget *row : m_stepList->findChildren<QWidget *>(QStringLiteral("step"), Qt::FindDirectChildrenOnly)) {
        auto *badge = row->findChild<QLabel *>(QStringLiteral("stepDuration"));
        // The empty entry keeps this list in step with stepTexts: index 3 in both means the same
        // row.
        durations.append(badge ? badge->text() : QString());
    }
    return durations;
}

// Empty when no problem box stands below the log; the pointer is cleared whenever refreshProgress
// removes the box.
QString BuildSheetView::problemText() const
{
    auto *label = m_problemBox ? m_problemBox->findChild<QLabel *>(QStringLiteral("problemText")) : nullptr;
    return label ? label->text() : QString();
}

QString BuildSheetView::problemDetail() const
{
    // Empty in two cases: there is no box, or the problem came without technical detail and no
    // text field was made.
    auto *detail = m_problemBox ? m_problemBox->findChild<QTextEdit *>(QStringLiteral("problemDetail")) : nullptr;
    return detail ? detail->toPlainText() : QString();
}

// Empty until a build has ended with a result, and again once the box has been taken away.
QString BuildSheetView::resultTitle() const
{
    auto *label = m_resultBox ? m_resultBox->findChild<QLabel *>(QStringLiteral("resultTitle")) : nullptr;
    return label ? label->text() : QString();
}

QList<QWidget *> BuildSheetView::tableRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_tableRows->count(); ++i) {
        // The stretch at the end of the layout is an item without a widget and is passed over.
        if (QWidget *row = m_tableRows->itemAt(i)->widget())
            rows.append(row);
    }
    return rows;
}

QStringList BuildSheetView::danglingTexts() const
{
    QStringList texts;
    // Asks whether the box would show if the dialog itself were shown, so the answer also holds
    // before the dialog opens. It is false as well when the container around the box is hidden.
    if (!m_danglingBox->isVisibleTo(this))
        return texts;
    for (int i = 0; i < m_danglingLines->count(); ++i) {
        if (QWidget *row = m_danglingLines->itemAt(i)->widget()) {
            // The symbol in front is a Mark and not a QLabel, so a row contributes just its
            // sentence.
            for (QLabel *label : row->findChildren<QLabel *>())
                texts.append(label->text());
        }
    }
    return texts;
}

// Compares with the text on the button, which has been through T(), so the title has to be passed
// in the language shown. The result has one button for each item that offers it, and is empty
// without a result box.
QList<QPushButton *> BuildSheetView::itemButtons(const QString &title) const
{
    QList<QPushButton *> buttons;
    if (!m_resultBox)
        return buttons;
    for (QPushButton *button : m_resultBox->findChildren<QPushButton *>()) {
        if (button->text() == title)
            buttons.append(button);
    }
    return buttons;
}

} // namespace brevastol

#include "moc_BuildSheetView.cpp"
