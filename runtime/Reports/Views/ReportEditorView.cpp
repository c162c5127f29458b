/*
 * Assembles the report editor from a toolbar, the canvas beside the inspector, and an optional
 * footer, all working on one shared designer. The controls hold no report state of their own: they
 * call the designer, its signals lead to refreshToolbar, and that writes the current values back
 * into the toolbar and the footer's hint. The footer only reports the user's choice through
 * finished; storing the report is left to whoever listens.
 */
#include "Reports/Views/ReportEditorView.h"

#include "Reports/Views/ReportCanvas.h"
#include "Reports/Views/ReportInspector.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;

struct LayoutLook {
    QString label;
    QString symbol;
    QString help;
};

// Letter and labels return from inside the switch. Continuous breaks out of it to the last return,
// which also serves as the answer for a value outside the three cases.
LayoutLook look(ReportPageLayout::Kind kind)
{
    switch (kind) {
    case ReportPageLayout::letter:
        return {QStringLiteral("One page per record"), QStringLiteral("doc.richtext"),
                QStringLiteral("Every record gets a page of its own. The detail band is the letter.")};
    case ReportPageLayout::labels:
        return {QStringLiteral("Labels"), QStringLiteral("square.grid.3x3"),
                QStringLiteral("A grid of identical cells, one record in each. The detail band is one label.")};
    case ReportPageLayout::continuous: break;
    }
    return {QStringLiteral("Continuous"), QStringLiteral("list.bullet.rectangle"),
            QStringLiteral("Bands one below the other, as many records as fit on a page.")};
}

// The desktop's interface fonts draw their digits at one width, so figures that change
// as the zoom or paper changes do not jitter.
QFont captionDigits()
{
    return LookFont::style(LookFont::TextStyle::caption).qfont();
}

} // namespace

// The toolbar and the footer are built before the first refreshToolbar, which writes into their
// widgets. The designer must be set by then too, as makeToolbar connects to it.
ReportEditorView::ReportEditorView(ReportDesigner *designer, QStringList assetNames, bool hasFooter, QWidget *parent)
    : QWidget(parent), m_designer(designer)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeToolbar());
    column->addWidget(ReportViewKit::divider());

    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    auto *canvasArea = new QScrollArea;
    canvasArea->setObjectName(QStringLiteral("canvasArea"));
    canvasArea->setFrameShape(QFrame::NoFrame);
    canvasArea->setMinimumWidth(360);
    m_canvas = new ReportCanvas(designer);
    // The canvas fixes its own size from the sheet and the zoom, so this area must not be made
    // resizable like the inspector's; it only scrolls.
    canvasArea->setWidget(m_canvas);
    canvasArea->setBackgroundRole(QPalette::Dark);
    QPalette under = canvasArea->palette();
    // The shade ReportCanvas paints around its sheet, so that the area beyond a small canvas looks
    // like more of the same desk.
    under.setColor(QPalette::Dark, LookColors::from(palette()).windowBackground.darker(108));
    canvasArea->setPalette(under);
    split->addWidget(canvasArea);

    auto *inspectorArea = new QScrollArea;
    inspectorArea->setFrameShape(QFrame::NoFrame);
    // The inspector takes the width of its area, so it needs no horizontal scroll bar and scrolls
    // only downwards.
    inspectorArea->setWidgetResizable(true);
    inspectorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inspectorArea->setMinimumWidth(250);
    inspectorArea->setMaximumWidth(400);
    m_inspector = new ReportInspector(designer, std::move(assetNames));
    inspectorArea->setWidget(m_inspector);
    split->addWidget(inspectorArea);
    // When the window grows, the canvas takes the extra width and the inspector keeps its own,
    // between 250 and 400 as set above.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({700, 320});
    column->addWidget(split, 1);

    if (hasFooter) {
        column->addWidget(ReportViewKit::divider());
        column->addWidget(makeFooter());
    }
    connect(designer, &ReportDesigner::reportChanged, this, &ReportEditorView::refreshToolbar);
    connect(designer, &ReportDesigner::selectionChanged, this, &ReportEditorView::refreshToolbar);
    connect(designer, &ReportDesigner::zoomChanged, this, &ReportEditorView::refreshToolbar);
    refreshToolbar();
}

// Creates the controls and their connections but leaves the title, paper summary, layout button
// and zoom text empty; refreshToolbar fills them in.
QWidget *ReportEditorView::makeToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setFixedHeight(40);
    bar->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);

    auto *symbol = new QLabel;
    symbol->setPixmap(SymbolImage::icon(QStringLiteral("doc.text"), ReportViewKit::color(this, Tone::accent)).pixmap(16, 16));
    row->addWidget(symbol);

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setPlaceholderText(T(QStringLiteral("Title")));
    m_title->setFixedWidth(190);
    // textEdited fires for typing but not for setText, so the title written by refreshToolbar does
    // not come back to the designer as an edit.
    connect(m_title, &QLineEdit::textEdited, m_designer, &ReportDesigner::setTitle);
    row->addWidget(m_title);

    m_paper = ReportViewKit::label(QString(), LookFont::TextStyle::caption, Tone::secondary);
    m_paper->setObjectName(QStringLiteral("paperSummary"));
    m_paper->setFont(captionDigits());
    row->addWidget(m_paper);

    m_layout = new QToolButton;
    m_layout->setObjectName(QStringLiteral("layoutMenu"));
    m_layout->setAutoRaise(true);
    m_layout->setPopupMode(QToolButton::InstantPopup);
    m_layout->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_layout->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto *layouts = new QMenu(m_layout);
    // A local pointer for the menu lambdas to capture, so that they do not depend on this view.
    // The designer is also their context object, so the connections end with it.
    ReportDesigner *designer = m_designer;
    layouts->addAction(T(QStringLiteral("Continuous")), designer, [designer] {
        designer->setPageLayout(ReportPageLayout::makeContinuous());
    });
    layouts->addAction(T(QStringLiteral("One Page per Record")), designer, [designer] {
        designer->setPageLayout(ReportPageLayout::makeLetter());
    });
    layouts->addSeparator();
    // A disabled entry serves as the heading for the label sheets that follow.
    layouts->addAction(T(QStringLiteral("Labels")))->setEnabled(false);
    for (const auto &[name, grid] : LabelGrid::presets()) {
        // A copy of the preset for the lambda to keep, since the action is triggered long after
        // this loop has ended.
        const LabelGrid sheet = grid;
        layouts->addAction(name, designer, [designer, sheet] { designer->setLayout(ReportPageLayout::makeLabels(sheet)); });
    }
    m_layout->setMenu(layouts);
    row->addWidget(m_layout);
    row->addStretch(1);

    m_add = new QToolButton;
    m_add->setObjectName(QStringLiteral("addMenu"));
    m_add->setAutoRaise(true);
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_add->setText(T(QStringLiteral("Add")));
    m_add->setIcon(SymbolImage::icon(QStringLiteral("plus")));
    auto *kinds = new QMenu(m_add);
    // One entry for each kind of object. The kind is stored twice: the lambda uses it to add the
    // object, and the action's data lets refreshToolbar work out whether the selected band allows
    // it.
    for (const ReportObjectKind kind : ReportObjectKind::allCases()) {
        QAction *action = kinds->addAction(SymbolImage::icon(kind.symbol()), kind.displayName(), designer,
                                           [designer, kind] { designer->add(kind); });
        action->setObjectName(kind.rawValue());
        action->setData(int(kind));
    }
    m_add->setMenu(kinds);
    row->addWidget(m_add);
    row->addWidget(ReportViewKit::divider(Qt::Vertical));

    QToolButton *out = ReportViewKit::symbolButton(QStringLiteral("minus.magnifyingglass"), QString());
    out->setObjectName(QStringLiteral("zoomOut"));
    connect(out, &QToolButton::clicked, designer, &ReportDesigner::zoomOut);
    row->addWidget(out);
    m_zoom = ReportViewKit::label(QString(), LookFont::TextStyle::caption);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setFont(captionDigits());
    // A fixed width with centered text keeps the zoom buttons in place while the figure between
    // them changes, say from 75% to 100%.
    m_zoom->setFixedWidth(40);
    m_zoom->setAlignment(Qt::AlignCenter);
    row->addWidget(m_zoom);
    QToolButton *in = ReportViewKit::symbolButton(QStringLiteral("plus.magnifyingglass"), QString());
    in->setObjectName(QStringLiteral("zoomIn"));
    connect(in, &QToolButton::clicked, designer, &ReportDesigner::zoomIn);
    row->addWidget(in);
    QToolButton *actual = ReportViewKit::symbolButton(QStringLiteral("1.magnifyingglass"), T(QStringLiteral("Actual size")));
    actual->setObjectName(QStringLiteral("actualSize"));
    connect(actual, &QToolButton::clicked, designer, &ReportDesigner::actualSize);
    row->addWidget(actual);
    return bar;
}

// Called only when the view was asked for a footer. ReportEditorSheet finds the save button by its
// object name, so the name must stay the same in both places.
QWidget *ReportEditorView::makeFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 12, 12, 12);
    m_hint = ReportViewKit::label(QString(), LookFont::TextStyle::caption, Tone::secondary);
    m_hint->setObjectName(QStringLiteral("hint"));
    row->addWidget(m_hint);
    row->addStretch(1);
    auto *cancel = new QPushButton(T(QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Return always saves, whichever button had the focus last.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { emit finished(false); });
    row->addWidget(cancel);
    auto *save = new QPushButton(T(QStringLiteral("Save")));
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] { emit finished(true); });
    row->addWidget(save);
    return footer;
}

// Runs after every change of the report, the selection or the zoom, and once at the end of
// construction. It rewrites everything instead of tracking what changed, so it must not call back
// into the designer's setters.
void ReportEditorView::refreshToolbar()
{
    const ReportDefinition &report = m_designer->report();
    // Written only when it differs, because setText moves the cursor to the end. While the user
    // types in the middle of a title, the designer already holds the same text and the cursor
    // stays.
    if (m_title->text() != report.title)
        m_title->setText(report.title);
    m_paper->setText(m_designer->paperSummary());
    const LayoutLook current = look(report.pageLayout().kind());
    m_layout->setText(current.label);
    m_layout->setIcon(SymbolImage::icon(current.symbol));
    m_layout->setToolTip(current.help);

    const std::optional<BandKind> band = m_designer->selectedBandKind();
    // An object needs a band to go into, so without a selected band the button and all its entries
    // are off. With one, each entry is turned on or off by whether its kind is allowed in that
    // band.
    m_add->setEnabled(band.has_value());
    for (QAction *action : m_add->menu()->actions())
        action->setEnabled(band && ReportObjectKind(ReportObjectKind::Case(action->data().toInt())).isAllowed(*band));
    m_zoom->setText(m_designer->zoomText());
    // The hint label exists only with a footer; an editor without one skips this step.
    if (m_hint) {
        m_hint->setText(band ? band->displayName() : QStringLiteral("Choose a band, then add something to it"));
    }
}

} // namespace brevastol

#include "moc_ReportEditorView.cpp"
