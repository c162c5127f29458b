/*
 * Builds the capsule-shaped toolbar of the schema canvas and keeps it in step with the model.
 * Clicks call SchemaCanvasModel, except for arranging, which is only passed on through
 * arrangeRequested. The click handlers don't touch the widgets; the signals of the workspace and
 * the canvas lead to refresh(), which sets texts, enabled states and the filter's visibility and
 * then has refreshIcons() apply the colours. Object names carry meaning here: a button's name is
 * the symbol drawn on it, and the dividers are found by theirs.
 */
#include "schemadesigner/SchemaCanvasToolbar.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "navigator/ColorLabel.h"
#include "schemadesigner/SchemaCanvasModel.h"
#include "workspace/ProjectWorkspace.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace brevastol {

namespace {

constexpr int iconSide = 16;

// A plain widget one point wide, coloured by its background alone: autofill paints the palette's
// Window colour, which refreshIcons() sets to the separator colour. The object name is how it is
// found there.
QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedSize(1, 14);
    line->setObjectName(QStringLiteral("divider"));
    line->setAutoFillBackground(true);
    return line;
}

QString capitalised(const QString &label)
{
    // Only the first letter changes, "red" to "Red". This is for display; the filter itself is set
    // with the label as it stands.
    return label.isEmpty() ? label : label.left(1).toUpper() + label.mid(1);
}

} // namespace

SchemaCanvasToolbar::SchemaCanvasToolbar(SchemaCanvasModel &canvas, QWidget *parent) : QWidget(parent), m_canvas(canvas)
{
    // Leaves the corners outside the capsule see-through, since paintEvent() fills only the
    // rounded shape.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);

    m_add = button(QStringLiteral("plus"), QStringLiteral("New table"));
    connect(m_add, &QToolButton::clicked, this, [this] { m_canvas.addTable(); });
    m_delete = button(QStringLiteral("minus"), QString());
    connect(m_delete, &QToolButton::clicked, this, [this] { m_canvas.deleteSelectedTable(); });
    m_zoomOut = button(QStringLiteral("minus.magnifyingglass"), QString());
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { m_canvas.zoom(-SchemaCanvasModel::zoomStep); });
    m_zoom = new QLabel(this);
    // A fixed width keeps the buttons beside it in place when the text goes from "85%" to "100%".
    m_zoom->setFixedWidth(42);
    m_zoom->setAlignment(Qt::AlignCenter);
    m_zoom->setFont(LookFont::style(LookFont::TextStyle::caption).qfont());
    m_zoomIn = button(QStringLiteral("plus.magnifyingglass"), QString());
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { m_canvas.zoom(SchemaCanvasModel::zoomStep); });
    m_actualSize = button(QStringLiteral("1.magnifyingglass"), QStringLiteral("Actual size"));
    connect(m_actualSize, &QToolButton::clicked, this, [this] { m_canvas.showActualSize(); });
    m_arrange = button(QStringLiteral("rectangle.3.group"), QStringLiteral("Arrange the tables automatically"));
    connect(m_arrange, &QToolButton::clicked, this, &SchemaCanvasToolbar::arrangeRequested);
    // Kept in a member, unlike the other dividers, because it is hidden and shown together with
    // the filter button.
    m_filterDivider = divider(this);
    m_filter = button(QStringLiteral("line.3.horizontal.decrease.circle"), QString());
    // A click opens the menu at once; the button has no action of its own, so no clicked handler
    // is connected.
    m_filter->setPopupMode(QToolButton::InstantPopup);
    m_filter->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // Still empty here. rebuildFilterMenu() fills it when refresh() finds colour groups that
    // differ from the stored ones.
    m_filter->setMenu(new QMenu(m_filter));

    row->addWidget(m_add);
    row->addWidget(m_delete);
    row->addWidget(divider(this));
    row->addWidget(m_zoomOut);
    row->addWidget(m_zoom);
    row->addWidget(m_zoomIn);
    row->addWidget(divider(this));
    row->addWidget(m_actualSize);
    row->addWidget(m_arrange);
    row->addWidget(m_filterDivider);
    row->addWidget(m_filter);

    ProjectWorkspace &workspace = m_canvas.workspace();
    // These four signals cover what refresh() reads: the selection, the zoom, the tables' colours
    // and the filter. A further value shown on the toolbar needs its own signal here.
    connect(&workspace, &ProjectWorkspace::selectedTableIDChanged, this, &SchemaCanvasToolbar::refresh);
    connect(&workspace, &ProjectWorkspace::canvasScaleChanged, this, &SchemaCanvasToolbar::refresh);
    connect(&workspace, &ProjectWorkspace::schemaChanged, this, &SchemaCanvasToolbar::refresh);
    connect(&m_canvas, &SchemaCanvasModel::colorFilterChanged, this, &SchemaCanvasToolbar::refresh);
    refreshIcons();
    refresh();
}

QToolButton *SchemaCanvasToolbar::button(const QString &symbol, const QString &help)
{
    auto *made = new QToolButton(this);
    // Not just a label: refreshIcons() passes this name to SymbolImage, so renaming a button
    // changes its icon.
    made->setObjectName(symbol);
    made->setAutoRaise(true);
    made->setIconSize(QSize(iconSide, iconSide));
    made->setToolTip(help);
    // Keeps a click on the toolbar from taking the keyboard focus away from the widget that has
    // it.
    made->setFocusPolicy(Qt::NoFocus);
    return made;
}

QString SchemaCanvasToolbar::zoomText() const
{
    return m_zoom->text();
}

void SchemaCanvasToolbar::refresh()
{
    const ProjectWorkspace &workspace = m_canvas.workspace();
    const bool chosen = workspace.selectedTableID().has_value();
    m_delete->setEnabled(chosen);
    // The button stays visible when disabled, so its tooltip then says what has to be done first.
    m_delete->setToolTip(chosen ? QStringLiteral("Delete the chosen table") : QStringLiteral("Choose a table to delete it"));
    m_zoom->setText(SchemaCanvasModel::zoomLabel(workspace.canvasScale()));

    const QStringList groups = m_canvas.colorGroups();
    // While a filter is in force the menu stays, even when fewer than two groups are left:
    // its "All tables" is the only way back to the cards the filter hides.
    const bool filters = groups.size() >= 2 || m_canvas.colorFilter().has_value();
    m_filterDivider->setVisible(filters);
    m_filter->setVisible(filters);
    // The menu is rebuilt only when the groups differ, not on every change of zoom or selection.
    // The new list is stored first because rebuildFilterMenu() reads it from the member.
    if (groups != m_filterGroups) {
        m_filterGroups = groups;
        rebuildFilterMenu();
    }
    const std::optional<QString> &filter = m_canvas.colorFilter();
    m_filter->setToolTip(filter ? QStringLiteral("Showing the ") + *filter + QStringLiteral(" group \u2014 click for all tables")
                                : QStringLiteral("Show one color group, with what hangs off it"));
    refreshIcons();
    // Showing or hiding the filter changes the width the layout asks for, and the capsule is drawn
    // to the widget's size, so the widget has to follow.
    adjustSize();
}

void SchemaCanvasToolbar::rebuildFilterMenu()
{
    QMenu *menu = m_filter->menu();
    // Also deletes the old actions, which the menu owns, along with their connections.
    menu->clear();
    menu->addAction(QStringLiteral("All tables"), this, [this] { m_canvas.setColorFilter(std::nullopt); });
    menu->addSeparator();
    const LookColors colors = LookColors::from(palette());
    for (const QString &label : m_filterGroups) {
        const std::optional<LookColors::Hue> hue = colorHue(label);
        // The label is captured by value, since the loop's reference points into m_filterGroups,
        // which a later refresh() replaces. A label without a hue gets the accent colour.
        menu->addAction(SymbolImage::icon(QStringLiteral("circle.fill"), hue ? colors.hue(*hue) : colors.accent),
                        capitalised(label), this, [this, label] { m_canvas.setColorFilter(label); });
    }
}

void SchemaCanvasToolbar::refreshIcons()
{
    const LookColors colors = LookColors::from(palette());
    // The filter button is missing from this list because its symbol and colour depend on the
    // filter: outlined in the label colour without one, filled and in the group's colour with one.
    for (QToolButton *each : {m_add, m_delete, m_zoomOut, m_zoomIn, m_actualSize, m_arrange})
        each->setIcon(SymbolImage::icon(each->objectName(), colors.label));
    const std::optional<QString> &filter = m_canvas.colorFilter();
    QColor filterColor = colors.label;
    if (filter) {
        const std::optional<LookColors::Hue> hue = colorHue(*filter);
        filterColor = hue ? colors.hue(*hue) : colors.accent;
    }
    m_filter->setIcon(SymbolImage::icon(filter ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                                               : QStringLiteral("line.3.horizontal.decrease.circle"),
                                        filterColor));
    QPalette zoomPalette = m_zoom->palette();
    zoomPalette.setColor(QPalette::WindowText, colors.label);
    m_zoom->setPalette(zoomPalette);
    // Finds all the dividers by name, including the filter's while it is hidden, so it has the
    // right colour when it appears.
    for (QWidget *line : findChildren<QWidget *>(QStringLiteral("divider"))) {
        QPalette linePalette = line->palette();
        linePalette.setColor(QPalette::Window, colors.separator);
        line->setPalette(linePalette);
    }
}

void SchemaCanvasToolbar::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 1 wide and centred on the path. Moving the path in by half a point keeps the
    // whole stroke inside the widget: at a height of 36 the capsule is 35 high with a radius of
    // 17.5, which makes the ends half circles.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // A frosted look without blurring what lies below: the window colour, nearly opaque.
    QColor fill = colors.windowBackground;
    fill.setAlphaF(0.92f);
    painter.fillPath(shape, fill);
    // Drawn after the fill, which would otherwise cover the inner half of the border.
    painter.setPen(QPen(colors.separator, 1));
    painter.drawPath(shape);
}

void SchemaCanvasToolbar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // refreshIcons() sets palettes on the child widgets only, not on the toolbar itself, so this
    // does not call itself again.
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
}

} // namespace brevastol

#include "moc_SchemaCanvasToolbar.cpp"
