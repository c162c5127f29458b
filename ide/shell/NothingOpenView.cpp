/*
 * Lays out a centred column of mark, project name, counts and a row of tiles, and keeps its texts
 * in step with the workspace. The constructor creates the child widgets once; refresh() then
 * rewrites the labels and shows or hides the browse tile, at the end of construction and after
 * each connected workspace signal. Clicks on the tiles go to openSchema(), addTable() and
 * browseData(), which act on the workspace and open a tab there. The view keeps no copy of the
 * project's model and holds the workspace by reference, so the workspace must outlive it.
 */
#include "shell/NothingOpenView.h"

#include "Kit/LookColors.h"
#include "FormModel/FormDefinition.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Project/BrevastolProject.h"
#include "Reports/ReportDefinition.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "shell/ProgramMark.h"
#include "workspace/ProjectWorkspace.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int markSide = 64;
constexpr QSize tileSize{128, 92};
constexpr int tileSymbol = 22;
constexpr int tileSpacing = 8;
constexpr double tileRadius = 10;

// The plural is formed by adding "s" for every count but one, so 0 gives "0 tables" and 1 gives "1
// table". A noun with another plural form does not fit here.
QString counted(qsizetype count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// One of the large buttons: a light symbol in the accent colour above its title, on a
// softly filled rounded card with a hairline edge.
class Tile : public QAbstractButton {
public:
    Tile(const QString &title, QString symbol, QWidget *parent = nullptr) : QAbstractButton(parent), m_symbol(std::move(symbol))
    {
        setText(title);
        setAccessibleName(title);
        setFixedSize(tileSize);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the tile but a click does not focus it, so the accent edge drawn for focus
        // follows keyboard use.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the 0.5 hairline, so the stroke lies inside the widget: at a width of 128
        // the card runs from 0.25 to 127.75.
        const QRectF card = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        QPainterPath shape;
        shape.addRoundedRect(card, tileRadius, tileRadius);
        QColor fill = colors.quaternaryLabel;
        // The factor scales the alpha the colour already has. Pressed is tested before hovered,
        // because the pointer is normally over the tile during a press too.
        fill.setAlphaF(fill.alphaF() * (isDown() ? 0.8f : underMouse() ? 0.6f : 0.4f));
        painter.fillPath(shape, fill);
        painter.setPen(QPen(hasFocus() ? colors.accent : colors.separator, hasFocus() ? 1.5 : 0.5));
        painter.drawPath(shape);

        const QFont font = LookFont::style(LookFont::TextStyle::callout).qfont();
        const QFontMetrics metrics(font);
        const int contentHeight = tileSymbol + tileSpacing + metrics.height();
        // Symbol, gap and title are centred as one block: with a text height of 16 the content is
        // 22 + 8 + 16 = 46 high, which in a tile of 92 starts at 23.
        const int top = (height() - contentHeight) / 2;
        SymbolImage::paint(painter, QRectF((width() - tileSymbol) / 2.0, top, tileSymbol, tileSymbol), m_symbol,
                           colors.accent);
        painter.setFont(font);
        painter.setPen(colors.label);
        painter.drawText(QRect(0, top + tileSymbol + tileSpacing, width(), metrics.height()), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The fill depends on underMouse(), so entering needs a repaint of its own; leaving does
        // the same below.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    QString m_symbol;
};

} // namespace

NothingOpenView::NothingOpenView(ProjectWorkspace &workspace, QWidget *parent) : QWidget(parent), m_workspace(workspace)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    // This stretch and the equal one at the end of the column share the spare height, which keeps
    // the content vertically centred.
    column->addStretch(1);

    auto *mark = new QLabel;
    // The pixmap has the screen's pixel density but a logical side of 64, so it fills the fixed
    // size set below.
    mark->setPixmap(ProgramMark::pixmap(QSize(markSide, markSide), devicePixelRatioF()));
    mark->setFixedSize(markSide, markSide);
    auto *opacity = new QGraphicsOpacityEffect(mark);
    opacity->setOpacity(0.9);
    mark->setGraphicsEffect(opacity);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(22);

    m_name = ReportViewKit::label(QString(), LookFont::TextStyle::title2, ReportViewKit::Tone::primary, FontWeight::semibold);
    m_name->setAlignment(Qt::AlignCenter);
    column->addWidget(m_name, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    m_summary = ReportViewKit::label(QString(), LookFont::TextStyle::callout, ReportViewKit::Tone::secondary);
    m_summary->setAlignment(Qt::AlignCenter);
    column->addWidget(m_summary, 0, Qt::AlignHCenter);
    column->addSpacing(22);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    tiles->addStretch(1);
    // The tiles are created without a parent; adding their row to the column hands them to this
    // view, which then owns them.
    m_schemaTile = new Tile(QStringLiteral("Schema"), QStringLiteral("circle.grid.cross"));
    m_newTableTile = new Tile(QStringLiteral("New Table"), QStringLiteral("plus.rectangle.on.rectangle"));
    m_browseTile = new Tile(QStringLiteral("Browse Data"), QStringLiteral("tablecells"));
    for (QAbstractButton *tile : {m_schemaTile, m_newTableTile, m_browseTile})
        tiles->addWidget(tile);
    tiles->addStretch(1);
    column->addLayout(tiles);
    column->addStretch(1);

    connect(m_schemaTile, &QAbstractButton::clicked, this, &NothingOpenView::openSchema);
    connect(m_newTableTile, &QAbstractButton::clicked, this, &NothingOpenView::addTable);
    connect(m_browseTile, &QAbstractButton::clicked, this, &NothingOpenView::browseData);
    connect(&workspace, &ProjectWorkspace::schemaChanged, this, &NothingOpenView::refresh);
    connect(&workspace, &ProjectWorkspace::formsChanged, this, &NothingOpenView::refresh);
    connect(&workspace, &ProjectWorkspace::reportsChanged, this, &NothingOpenView::refresh);
    connect(&workspace, &ProjectWorkspace::settingsGenerationChanged, this, &NothingOpenView::refresh);
    // Both labels were created with empty text, so this first call fills them.
    refresh();
}

QString NothingOpenView::summary(qsizetype tables, qsizetype forms, qsizetype reports)
{
    const QString separator = QStringLiteral(" · ");
    return counted(tables, QStringLiteral("table")) + separator + counted(forms, QStringLiteral("form")) + separator
           + counted(reports, QStringLiteral("report"));
}

QString NothingOpenView::summaryText() const
{
    return m_summary->text();
}

QList<QAbstractButton *> NothingOpenView::tiles() const
{
    QList<QAbstractButton *> shown;
    for (QAbstractButton *tile : {m_schemaTile, m_newTableTile, m_browseTile}) {
        // isHidden() tells whether a tile was hidden explicitly. isVisible() would also be false
        // while the view itself is not on screen, and the list would then come out empty.
        if (!tile->isHidden())
            shown.append(tile);
    }
    return shown;
}

void NothingOpenView::refresh()
{
    m_name->setText(m_workspace.project().settings.name);
    m_summary->setText(summary(m_workspace.schema().tables.size(), m_workspace.forms().size(), m_workspace.reports().size()));
    // Tests the same table list as browseData(), so the tile is offered exactly when there is a
    // first table to open.
    m_browseTile->setHidden(m_workspace.schema().tables.isEmpty());
}

void NothingOpenView::openSchema()
{
    m_workspace.openTab(EditorTab::schema());
}

void NothingOpenView::addTable()
{
    // The caller passes just a position; the name comes back with the returned table and is used
    // for the console line.
    const Table table = m_workspace.addTable(m_workspace.freeCanvasPosition());
    m_workspace.openTab(EditorTab::schema());
    m_workspace.appendConsole(ConsoleMessage::Kind::information, QStringLiteral("Added “") + table.name + QStringLiteral("”."));
}

void NothingOpenView::browseData()
{
    // first() below needs a non-empty list. The tile is hidden in that case, but the method is
    // public and can be called without it.
    if (m_workspace.schema().tables.isEmpty())
        return;
    m_workspace.openTab(EditorTab::data(m_workspace.schema().tables.first().name));
}

void NothingOpenView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), LookColors::from(palette()).textBackground);
}

} // namespace brevastol

#include "moc_NothingOpenView.cpp"
