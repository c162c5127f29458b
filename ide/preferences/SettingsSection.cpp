/*
 * Lays out a settings section as one column: an optional header, a painted group and a footer.
 * Rows go into the layout inside the group and footer texts into the layout below it, each in the
 * order they are added. Widgets handed in become children of the section or its group and are
 * deleted with it.
 */
#include "preferences/SettingsSection.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int rowHeight = 30;
// A minimum shared by all row titles, so that the controls of different rows start at the same
// place; a title that needs more room pushes its own control further right.
constexpr int titleWidth = 140;

// The rounded group behind the rows; it stands out a little from the page in either appearance.
class GroupBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colours are worked out from the palette at each paint, so nothing has to be refreshed
    // when the appearance changes. A pen one unit wide is drawn centred on its path; the inset of
    // 0.5 keeps the whole line inside the widget, where half of it would otherwise be clipped.
    void paintEvent(QPaintEvent *) override
    {
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colors.separator, 1));
        painter.setBrush(colors.controlBackground);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

SettingsSection::SettingsSection(const QString &header, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // An empty header makes no label at all, so neither its height nor the spacing of 6 is left
    // above the group.
    if (!header.isEmpty()) {
        QLabel *title = ReportViewKit::label(header, LookFont::TextStyle::headline, ReportViewKit::Tone::primary,
                                             FontWeight::semibold, this);
        title->setContentsMargins(4, 0, 0, 0);
        column->addWidget(title);
    }
    m_group = new GroupBackground(this);
    m_rows = new QVBoxLayout(m_group);
    m_rows->setContentsMargins(12, 6, 12, 6);
    m_rows->setSpacing(4);
    column->addWidget(m_group);
    m_footer = new QVBoxLayout;
    m_footer->setContentsMargins(4, 2, 4, 0);
    m_footer->setSpacing(8);
    column->addLayout(m_footer);
}

// Wraps the field in a layout and hands it to the overload below, so both kinds of row are built
// in one place. The stretch of 1 lets the field fill the space beside the title.
QWidget *SettingsSection::addRow(const QString &title, QWidget *field)
{
    auto *fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(field, 1);
    return addRow(title, fields);
}

// The layout passed in must not belong to another widget or layout, as the row takes it over.
// Hiding the returned row hides title and controls together, and the group closes the gap.
QWidget *SettingsSection::addRow(const QString &title, QLayout *fields)
{
    auto *row = new QWidget(m_group);
    row->setMinimumHeight(rowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel *label = ReportViewKit::label(title, LookFont::TextStyle::body, ReportViewKit::Tone::primary,
                                         FontWeight::regular, row);
    label->setMinimumWidth(titleWidth);
    line->addWidget(label);
    line->addLayout(fields, 1);
    m_rows->addWidget(row);
    return row;
}

// The control itself becomes the row and is returned as such. A minimum height the caller set
// earlier is overwritten here.
QWidget *SettingsSection::addRow(QWidget *whole)
{
    whole->setParent(m_group);
    whole->setMinimumHeight(rowHeight);
    m_rows->addWidget(whole);
    return whole;
}

QLabel *SettingsSection::captionText(const QString &text, QWidget *parent)
{
    QLabel *label = ReportViewKit::label(text, LookFont::TextStyle::caption, ReportViewKit::Tone::secondary,
                                         FontWeight::regular, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *SettingsSection::addFooterText(const QString &text, bool markdown)
{
    QLabel *label = captionText(text, this);
    // The format is set either way because a QLabel left to itself guesses: a plain text
    // containing "<b>" could be read as markup instead of being shown as written.
    if (markdown)
        label->setTextFormat(Qt::MarkdownText);
    else
        label->setTextFormat(Qt::PlainText);
    m_footer->addWidget(label);
    return label;
}

void SettingsSection::addFooterWidget(QWidget *widget, Qt::Alignment alignment)
{
    widget->setParent(this);
    m_footer->addWidget(widget, 0, alignment);
}

} // namespace brevastol

#include "moc_SettingsSection.cpp"
