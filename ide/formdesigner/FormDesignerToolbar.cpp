/*
 * Builds the row of menus and read-outs above the form canvas and keeps it in step with the
 * controller. The constructor creates the widgets once; after that, refresh runs on the
 * controller's changed signal and sets texts, colours and visibility from what the controller
 * reports. The menus stay empty until they are about to open and are then filled from the state at
 * that moment. Choosing an entry calls a controller command, and its effect comes back to the row
 * through changed, so the toolbar keeps no form data or selection of its own.
 */
#include "formdesigner/FormDesignerToolbar.h"

#include "FormModel/FormEvent.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "formdesigner/FormDesignerController.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace brevastol {

namespace {

// The fixed height leaves the line shorter than the row, 16 against 34, so it separates groups
// without looking like a border.
QFrame *shortDivider(QWidget *parent)
{
    QFrame *line = ReportViewKit::divider(Qt::Vertical, parent);
    line->setFixedHeight(16);
    return line;
}

} // namespace

// The widgets stand from left to right in the order they are added. Those that start out hidden
// are built here too, because refresh uses them without checking for null.
FormDesignerToolbar::FormDesignerToolbar(FormDesignerController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setFixedHeight(height);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);

    m_add = menuButton(QStringLiteral("plus.square.on.square"), QString());
    m_add->setText(T(QStringLiteral("Add Object")));
    connect(m_add->menu(), &QMenu::aboutToShow, this, [this] { fillAddMenu(m_add->menu()); });
    row->addWidget(m_add);

    // Kept as a member, unlike the dividers further right, because refresh hides it together with
    // the Arrange button; otherwise two lines would stand side by side.
    m_arrangeDivider = shortDivider(this);
    row->addWidget(m_arrangeDivider);
    m_arrange = menuButton(QStringLiteral("square.on.square.dashed"), QString());
    // The entries depend on how many objects are selected, so they are built when the menu opens
    // and not here.
    connect(m_arrange->menu(), &QMenu::aboutToShow, this, [this] { fillArrangeMenu(m_arrange->menu()); });
    row->addWidget(m_arrange);

    m_pageDivider = shortDivider(this);
    row->addWidget(m_pageDivider);
    m_page = menuButton(QStringLiteral("rectangle.topthird.inset.filled"),
                        T(QStringLiteral("Which page of a tab strip the canvas is showing")));
    connect(m_page->menu(), &QMenu::aboutToShow, this, [this] { fillPageMenu(m_page->menu()); });
    row->addWidget(m_page);
    // The problems button has no divider of its own: it belongs to the page group, and refresh
    // hides it when the form has no tab strips.
    m_problems = menuButton(QStringLiteral("exclamationmark.triangle"), QString());
    connect(m_problems->menu(), &QMenu::aboutToShow, this, [this] { fillProblemsMenu(m_problems->menu()); });
    row->addWidget(m_problems);

    row->addWidget(shortDivider(this));
    m_formScript = menuButton(QStringLiteral("curlybraces"), QString());
    m_formScript->setText(T(QStringLiteral("Form Script")));
    connect(m_formScript->menu(), &QMenu::aboutToShow, this, [this] { fillFormScriptMenu(m_formScript->menu()); });
    row->addWidget(m_formScript);

    row->addWidget(shortDivider(this));
    m_windowType = ReportViewKit::label(QString(), LookFont::TextStyle::caption, ReportViewKit::Tone::secondary,
                                        FontWeight::regular, this);
    row->addWidget(m_windowType);
    // The stretch takes the spare width, which pushes the size read-out and the way back to the
    // right edge.
    row->addStretch(1);

    m_previewIcon = new QLabel(this);
    row->addWidget(m_previewIcon);
    m_size = ReportViewKit::label(QString(), LookFont::TextStyle::caption, ReportViewKit::Tone::secondary,
                                  FontWeight::regular, this);
    row->addWidget(m_size);
    m_back = new QPushButton(T(QStringLiteral("Back to Design Size")), this);
    QFont small = m_back->font();
    // Scaled from the button's own font, so 10 points become 9.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_back->setFont(small);
    // The button does not hide itself: the controller ends the preview, changed follows, and
    // refresh then finds no preview size.
    connect(m_back, &QPushButton::clicked, &m_controller, &FormDesignerController::endPreview);
    row->addWidget(m_back);

    connect(&m_controller, &FormDesignerController::changed, this, &FormDesignerToolbar::refresh);
    // The signal reports later changes, so the first state has to be read by hand.
    refresh();
}

// The form holds its window type as a plain number. One outside the four cases falls out of the
// switch and gives an empty string, which leaves the label blank.
QString FormDesignerToolbar::windowTypeText(int windowType)
{
    switch (WindowType::Case(windowType)) {
    case WindowType::document: return T(QStringLiteral("Document window"));
    case WindowType::modal: return T(QStringLiteral("Modal dialog"));
    case WindowType::palette: return T(QStringLiteral("Palette"));
    case WindowType::sheet: return T(QStringLiteral("Sheet"));
    }
    return {};
}

QToolButton *FormDesignerToolbar::menuButton(const QString &symbol, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    // The button has no action of its own, so a plain click opens the menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(SymbolImage::icon(symbol));
    button->setIconSize(QSize(15, 15));
    button->setToolTip(toolTip);
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it with
    // itself. The fill methods clear and refill this same menu.
    button->setMenu(new QMenu(button));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// Brings everything that depends on state up to date in one pass. It also has to work while there
// is no form: the pointer is then null, and the type, problem and size parts fall back to empty.
void FormDesignerToolbar::refresh()
{
    const FormDefinition *form = m_controller.form();
    const qsizetype selected = m_controller.selectionList().size();
    // Aligning or matching needs a second object to go by, so the group appears from two selected
    // objects on.
    const bool arranging = selected >= 2;
    m_arrangeDivider->setVisible(arranging);
    m_arrange->setVisible(arranging);
    if (arranging) {
        // The placeholder takes the count: three selected objects read "Arrange 3".
        m_arrange->setText(T(QStringLiteral("Arrange %@"), QString::number(selected)));
        m_arrange->setToolTip(T(QStringLiteral("Align, space out or resize the %@ selected objects"), QString::number(selected)));
    }

    const bool paged = !m_controller.tabStrips().isEmpty();
    m_pageDivider->setVisible(paged);
    m_page->setVisible(paged);
    m_page->setText(m_controller.editedPageTitle());
    const QStringList problems = form ? form->pageProblems() : QStringList();
    m_problems->setVisible(paged && !problems.isEmpty());
    // With no problems the old icon, count and tool tip are left in place, since the button is
    // hidden; they are replaced in the same pass that shows it again.
    if (!problems.isEmpty()) {
        const QColor orange = LookColors::from(palette()).hue(LookColors::Hue::orange);
        m_problems->setIcon(SymbolImage::icon(QStringLiteral("exclamationmark.triangle"), orange));
        m_problems->setText(QString::number(problems.size()));
        ReportViewKit::setTextColor(m_problems, orange);
        m_problems->setToolTip(problems.join(QLatin1Char('\n')));
    }

    m_windowType->setText(form ? windowTypeText(form->windowType) : QString());

    const std::optional<QSizeF> preview = m_controller.previewSize();
    // The cast cuts the fraction off and does not round, so a width of 640.8 reads 640.
    const auto whole = [](double value) { return QString::number(qint64(value)); };
    if (preview) {
        // Drawn for the screen's pixel ratio to stay sharp: at a ratio of 2 the 12 by 12 symbol
        // has 24 by 24 pixels.
        m_previewIcon->setPixmap(SymbolImage::icon(QStringLiteral("arrow.up.left.and.arrow.down.right"),
                                                   ReportViewKit::color(this, ReportViewKit::Tone::accent))
                                     .pixmap(QSize(12, 12), devicePixelRatioF()));
        m_size->setText(whole(preview->width()) + QStringLiteral(" × ") + whole(preview->height())
                        + T(QStringLiteral(" — previewing")));
        ReportViewKit::setTextColor(m_size, ReportViewKit::color(this, ReportViewKit::Tone::accent));
    } else if (form) {
        m_size->setText(whole(form->width) + QStringLiteral(" × ") + whole(form->height));
        // The colour is set back explicitly, because the same label keeps the accent colour from
        // an earlier preview.
        ReportViewKit::setTextColor(m_size, ReportViewKit::color(this, ReportViewKit::Tone::secondary));
    } else {
        m_size->clear();
    }
    m_previewIcon->setVisible(preview.has_value());
    m_back->setVisible(preview.has_value());
}

// Clearing first matters here as in the other fill methods: the menu object is reused, and the
// entries would otherwise pile up from one opening to the next.
void FormDesignerToolbar::fillAddMenu(QMenu *menu)
{
    menu->clear();
    for (const FormObjectKind kind : FormObjectKind::allCases()) {
        menu->addAction(SymbolImage::icon(kind.symbol()), kind.displayName(),
                        [this, kind] { m_controller.addObject(kind); });
    }
}

void FormDesignerToolbar::fillArrangeMenu(QMenu *menu)
{
    menu->clear();
    for (const ObjectArrangement::Alignment alignment : ObjectArrangement::Alignment::allCases()) {
        menu->addAction(SymbolImage::icon(alignment.symbol()), T(alignment.displayName()),
                        [this, alignment] { m_controller.align(alignment); });
    }
    menu->addSeparator();
    // Two objects have a single gap between them and so nothing to even out; spacing needs three.
    // The entries are disabled, not left out, so the menu keeps its shape.
    const bool spacing = m_controller.selectionList().size() >= 3;
    for (const ObjectArrangement::Distribution distribution : ObjectArrangement::Distribution::allCases()) {
        QAction *action = menu->addAction(SymbolImage::icon(distribution.symbol()), T(distribution.displayName()),
                                          [this, distribution] { m_controller.distribute(distribution); });
        action->setEnabled(spacing);
    }
    menu->addSeparator();
    QMenu *columns = menu->addMenu(T(QStringLiteral("Into Columns")));
    // The number is captured by value, as the action runs long after the loop has ended.
    for (const qint64 perColumn : FormDesignerController::columnChoices()) {
        columns->addAction(T(QStringLiteral("%@ per column"), QString::number(perColumn)),
                           [this, perColumn] { m_controller.arrangeInColumns(perColumn); });
    }
    columns->addSeparator();
    columns->addAction(T(QStringLiteral("One column")), [this] { m_controller.arrangeInOneColumn(); });
    menu->addSeparator();
    // The flags are width first, then height; Same Size sets both.
    menu->addAction(T(QStringLiteral("Same Width")), [this] { m_controller.matchSizes(true, false); });
    menu->addAction(T(QStringLiteral("Same Height")), [this] { m_controller.matchSizes(false, true); });
    menu->addAction(T(QStringLiteral("Same Size")), [this] { m_controller.matchSizes(true, true); });
}

void FormDesignerToolbar::fillPageMenu(QMenu *menu)
{
    menu->clear();
    for (const FormObject &strip : m_controller.tabStrips()) {
        menu->addSection(strip.name);
        // A strip without a page list adds its heading and no entries.
        for (const TabPage &page : strip.settings.pages.value_or(QList<TabPage>{})) {
            // A page Details on a strip Tabs gets the key Tabs/Details, which keeps equal page
            // names on two strips apart. The key must be built the way the controller writes its
            // edited page, or no entry gets the check mark.
            const QString key = strip.name + QLatin1Char('/') + page.name;
            const bool edited = m_controller.editedPage() == key;
            menu->addAction(SymbolImage::icon(edited ? QStringLiteral("checkmark") : QStringLiteral("square.dashed")),
                            page.title, [this, key] { m_controller.setEditedPage(key); });
        }
    }
}

void FormDesignerToolbar::fillProblemsMenu(QMenu *menu)
{
    menu->clear();
    // The problems are read again at opening. They are there to be read, not chosen, so the
    // entries are disabled.
    if (const FormDefinition *form = m_controller.form()) {
        for (const QString &problem : form->pageProblems())
            menu->addAction(problem)->setEnabled(false);
    }
}

void FormDesignerToolbar::fillFormScriptMenu(QMenu *menu)
{
    menu->clear();
    // The filled symbol marks events that already have code. The event's raw value is shown as it
    // stands, without going through T.
    for (const FormEvent event : FormEvent::formEvents()) {
        const bool hasCode = m_controller.formScriptHasCode(event);
        menu->addAction(SymbolImage::icon(hasCode ? QStringLiteral("curlybraces.square.fill")
                                                  : QStringLiteral("curlybraces.square")),
                        event.rawValue(), [this, event] { m_controller.openFormScript(event); });
    }
}

} // namespace brevastol
