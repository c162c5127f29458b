/*
 * Shows a database's key figures, its files on disk and a bar chart of rows per table, all read
 * from the source. The constructor builds the fixed frame, and refresh() writes the figures,
 * rebuilds the file rows when their list has changed and hands the row counts to TableBarsView.
 * Coming on screen asks the source for new counts, which reach the chart through a later
 * refresh(). TableBarsView derives its height from the number of tables and its bar lengths from
 * its own width, so the chart adapts to both without help from the pane.
 */
#include "Server/Views/DatabasePane.h"

#include "Data/AttachmentStore.h"
#include "Kit/Views/ReportViewKit.h"
#include "Server/ServerStatusSource.h"
#include "Server/Views/StatusViewKit.h"
#include "Support/BrevastolError.h"
#include "Support/DesktopHost.h"
#include "Support/Logbook.h"
#include "Support/RuntimeText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace {
using Style = LookFont::TextStyle;
using Tone = ReportViewKit::Tone;
namespace Figures = ServerStatusFigures;

// Paints just the ground of a card. The value and caption are child widgets, which Qt draws over
// it.
class FactCard : public QWidget {
public:
    explicit FactCard(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        StatusViewKit::paintCardGround(painter, QRectF(rect()), StatusViewKit::colors(this));
    }
};

// A path on one line, its middle left out where it does not fit; the whole path in its tip.
class MiddleElidedPath : public QLabel {
public:
    MiddleElidedPath(const QString &path, QWidget *parent) : QLabel(parent), m_path(path)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(path);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setMinimumWidth(60);
        // With the width ignored, the length of the text has no say in the layout. Otherwise a
        // long path would widen the pane, and each shortened text would change the size it was
        // fitted to.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Shortens the stored path and not the present text, so widening brings the middle back.
        // The first text is set here too, as the constructor sets none.
        setText(QFontMetricsF(font()).elidedText(m_path, Qt::ElideMiddle, width()));
    }

private:
    QString m_path;
};

void reveal(QWidget *window, const QString &path)
{
    // This runs from a button's click, and Qt does not support exceptions passing through its
    // event handling, so the error ends here: it is logged and shown to the user.
    try {
        desktopHost()->revealFile(path);
    } catch (const BrevastolError &error) {
        Logbook::shared().warning(error.message(), QStringLiteral("server"));
        QMessageBox::warning(window, QString(), error.message());
    }
}
} // namespace

DatabasePane::DatabasePane(ServerStatusSource &source, QWidget *parent) : ServerStatusPane(source, parent)
{
    QVBoxLayout *column = StatusViewKit::scrollingColumn(this, 18);
    // The widget that the column lays out, used as parent for what goes into it.
    QWidget *content = column->parentWidget();

    auto *facts = new QHBoxLayout;
    facts->setSpacing(14);
    // Value and caption of card i share index i in two lists, which refresh() fills by position,
    // so there must be a card for each fact it receives. The equal stretch gives the cards equal
    // shares of the width.
    for (int i = 0; i < 4; ++i) {
        auto *card = new FactCard(content);
        auto *stack = new QVBoxLayout(card);
        stack->setContentsMargins(12, 12, 12, 12);
        stack->setSpacing(1);
        QLabel *value = ReportViewKit::label(QString(), Style::title3, Tone::primary, FontWeight::semibold, card);
        QLabel *caption = ReportViewKit::label(QString(), Style::caption2, Tone::tertiary, FontWeight::regular, card);
        stack->addWidget(value);
        stack->addWidget(caption);
        facts->addWidget(card, 1);
        m_factValues.append(value);
        m_factCaptions.append(caption);
    }
    column->addLayout(facts);

    auto *files = new QVBoxLayout;
    files->setSpacing(8);
    files->addWidget(StatusViewKit::heading(T(QStringLiteral("FILES")), content));
    m_fileRows = new QVBoxLayout;
    m_fileRows->setSpacing(0);
    files->addLayout(m_fileRows);
    column->addLayout(files);

    // Heading and bars share this widget so that refresh() can hide both, and the space they take,
    // in one call.
    m_tables = new QWidget(content);
    auto *tables = new QVBoxLayout(m_tables);
    tables->setContentsMargins(0, 0, 0, 0);
    tables->setSpacing(6);
    tables->addWidget(StatusViewKit::heading(T(QStringLiteral("ROWS PER TABLE")), m_tables));
    m_bars = new TableBarsView(m_tables);
    tables->addWidget(m_bars);
    column->addWidget(m_tables);
    column->addStretch(1);
    // Comes last because it writes to the cards, the file rows and the chart.
    refresh();
}

void DatabasePane::showEvent(QShowEvent *event)
{
    ServerStatusPane::showEvent(event);
    // Counted each time the pane comes on screen; the refresh that follows draws them.
    if (ServerStatusSource *source = this->source())
        source->refreshTableRows();
}

void DatabasePane::refresh()
{
    ServerStatusSource *source = this->source();
    if (!source)
        return;
    const QString database = source->databasePath();
    // The size counts the database file and its attachment store together.
    const qint64 onDisk = Figures::fileSize(database) + Figures::fileSize(AttachmentStore::path(database));
    const QList<Figures::Fact> facts =
        Figures::databaseFacts(onDisk, source->tableCount(), Figures::totalRows(source->tableRows()),
                               source->isEncrypted(), source->schemaVersion());
    for (qsizetype i = 0; i < facts.size(); ++i) {
        m_factValues[i]->setText(facts[i].value);
        m_factCaptions[i]->setText(facts[i].label);
    }

    const QList<Figures::FileRow> rows = Figures::databaseFiles(database, source->logFolderPath());
    // Leaving an unchanged list alone keeps the widgets alive across refreshes, so a selected path
    // or a pressed button is not lost.
    if (rows != m_shownFiles) {
        m_shownFiles = rows;
        // Deleting a layout item does not delete its widget, so the two are disposed of
        // separately. The widget is hidden at once, or it would stay visible until the event loop
        // gets to it, and is deleted later in case one of its own events is still being handled.
        while (QLayoutItem *item = m_fileRows->takeAt(0)) {
            if (QWidget *row = item->widget()) {
                row->hide();
                row->deleteLater();
            }
            delete item;
        }
        for (const Figures::FileRow &file : rows) {
            auto *row = new QWidget(this);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 6, 0, 6);
            line->setSpacing(10);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(1);
            auto *title = new QHBoxLayout;
            title->setSpacing(6);
            title->addWidget(ReportViewKit::label(file.label, Style::body, Tone::primary, FontWeight::medium, row));
            if (file.size) {
                title->addWidget(ReportViewKit::label(Figures::byteCountText(*file.size), Style::caption, Tone::secondary,
                                                      FontWeight::regular, row));
            }
            title->addStretch(1);
            texts->addLayout(title);
            auto *path = new MiddleElidedPath(file.path, row);
            path->setFont(StatusViewKit::monospaced(Style::caption));
            ReportViewKit::setTextColor(path, ReportViewKit::color(this, Tone::secondary));
            texts->addWidget(path);
            line->addLayout(texts, 1);
            line->addSpacing(8);
            auto *show = new QPushButton(T(QStringLiteral("Show in File Manager")), row);
            QFont small = show->font();
            small.setPointSizeF(small.pointSizeF() * 0.9);
            show->setFont(small);
            // The path is copied into the handler because the loop's variable is gone by the time
            // of a click.
            connect(show, &QPushButton::clicked, this, [this, path = file.path] { reveal(window(), path); });
            line->addWidget(show, 0, Qt::AlignVCenter);
            m_fileRows->addWidget(row);
            // Adding the row moved it from the pane to the widget this layout belongs to. The
            // divider asks for its parent after that, so it lands in the same place.
            m_fileRows->addWidget(ReportViewKit::divider(Qt::Horizontal, row->parentWidget()));
        }
    }

    m_tables->setVisible(!source->tableRows().isEmpty());
    m_bars->setRows(source->tableRows());
}

QStringList DatabasePane::factTexts() const
{
    QStringList texts;
    for (qsizetype i = 0; i < m_factValues.size(); ++i)
        texts << m_factValues[i]->text() << m_factCaptions[i]->text();
    return texts;
}

bool DatabasePane::showsTableChart() const
{
    // Asks whether the chart would show if the pane did, so the answer also holds while the pane
    // is off screen, where isVisible() would be false.
    return m_tables->isVisibleTo(this);
}

// MARK: Rows per table

TableBarsView::TableBarsView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TableBarsView::setRows(const QList<ServerTransport::TableRows> &rows)
{
    if (rows == m_rows)
        return;
    // The height depends only on how many rows there are. New counts for the same number of tables
    // need a repaint but no new layout.
    const bool heightChanges = rows.size() != m_rows.size();
    m_rows = rows;
    if (heightChanges)
        updateGeometry();
    update();
}

double TableBarsView::rowHeight() const
{
    // At least 14 points and rounded up to a whole number: a font 15.3 points high gives rows of
    // 16.
    return std::ceil(std::max(14.0, QFontMetricsF(StatusViewKit::font(LookFont::TextStyle::callout)).height()));
}

double TableBarsView::barAreaWidth() const
{
    // What is left after 130 for the name, 80 for the count and two gaps of 10. A width of 400
    // leaves 170; below 230 the result is held at 0 and does not turn negative. paintEvent()
    // places its columns by the same numbers, so they must be changed together.
    return std::max(0.0, double(width()) - 130 - 80 - 2 * 10);
}

QList<Figures::TableBar> TableBarsView::bars() const
{
    return Figures::tableBars(m_rows, barAreaWidth());
}

QSize TableBarsView::sizeHint() const
{
    const double rows = double(m_rows.size());
    // There is one gap of 6 fewer than there are rows: 3 rows of 16 need 48 + 12 = 60. The lower
    // bound keeps an empty list at 0 instead of -6.
    return QSize(400, int(std::ceil(rows * rowHeight() + std::max(0.0, rows - 1) * 6)));
}

QSize TableBarsView::minimumSizeHint() const
{
    return QSize(260, sizeHint().height());
}

void TableBarsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors colors = StatusViewKit::colors(this);
    const QFont callout = StatusViewKit::font(LookFont::TextStyle::callout);
    const QFontMetricsF metrics(callout);
    painter.setFont(callout);
    const double height = rowHeight();
    const double area = barAreaWidth();
    double y = 0;
    for (const Figures::TableBar &bar : bars()) {
        painter.setPen(colors.label);
        painter.drawText(QRectF(0, y, 130, height), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(bar.table, Qt::ElideRight, 130));
        // Starts after the name column and its gap, and is centred in the row: a track 8 high in a
        // row of 16 begins 4 below the top. At width 400 it runs from 140 to 310, and the count
        // column begins at 320.
        const QRectF track(140, y + (height - 8) / 2, area, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.quaternaryLabel);
        painter.drawRoundedRect(track, 4, 4);
        painter.setBrush(StatusViewKit::tint());
        // The bar's width was worked out by bars() for the same area as the track, so the two
        // share one scale.
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(bar.width, 8)), 4, 4);
        painter.setPen(colors.secondaryLabel);
        painter.drawText(QRectF(width() - 80, y, 80, height), Qt::AlignRight | Qt::AlignVCenter,
                         Figures::integerText(bar.rows));
        // The gap has to match the one in sizeHint(), or the last row would not end at the
        // widget's lower edge.
        y += height + 6;
    }
}

} // namespace brevastol

#include "moc_DatabasePane.cpp"
