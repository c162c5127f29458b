/*
 * Draws one group as a clickable header over a body that is built on demand. The expansion state
 * is not kept here but read from InspectorSettings: a click only changes the setting, and the
 * signal that follows makes the section redraw itself. A new group, a changed expansion and a
 * changed font or palette all end in showExpansion, which passes the accessory and the body
 * through follow. There it is decided whether controls are built, refreshed, replaced or merely
 * hidden.
 */
#include "inspector/InspectorSectionView.h"

#include "Kit/Views/SymbolImage.h"
#include "inspector/InspectorLook.h"
#include "inspector/InspectorSettings.h"
#include "Support/RuntimeText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int dotSize = 6;
constexpr int chevronSize = 10;

// The whole label of the title takes clicks: its pieces let the pointer through.
class TitleButton : public QAbstractButton {
public:
    explicit TitleButton(QWidget *parent) : QAbstractButton(parent)
    {
        // Focus comes by the Tab key but not by a click, so clicking the title does not pull the
        // focus out of a field being typed in.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(InspectorLook::accent(*this), 1));
        // The inset of half a pixel puts the one-pixel outline fully inside the widget, where it
        // is not clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
};

class Dot : public QWidget {
public:
    explicit Dot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(dotSize, dotSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QColor colour;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(rect()));
    }
};

// Takes the pointer by reference and clears it, so the owner sees at once that nothing is made.
// The deletion waits for the event loop because the widget may still be handling the event that
// led here.
void retire(QWidget *&widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

} // namespace

InspectorSectionView::InspectorSectionView(InspectorGroup group, bool isTinted, QWidget *parent)
    : QWidget(parent), m_group(std::move(group)), m_isTinted(isTinted)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 8, 12, 8);
    m_layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    m_titleButton = new TitleButton(this);
    auto *label = new QHBoxLayout(m_titleButton);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(6);
    m_dot = new Dot(m_titleButton);
    m_title = new QLabel(m_titleButton);
    m_essence = new QLabel(m_titleButton);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_essence->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_essence->setTextFormat(Qt::PlainText);
    m_title->setTextFormat(Qt::PlainText);
    // The essence gives way first when the column is narrow.
    m_essence->setMinimumWidth(0);
    // With Ignored the layout disregards the text's own width, so a long essence cannot widen the
    // section; the stretch of 1 below gives it whatever the title leaves over.
    m_essence->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->addWidget(m_dot, 0, Qt::AlignVCenter);
    label->addWidget(m_title);
    label->addWidget(m_essence, 1);
    header->addWidget(m_titleButton, 1);
    header->addSpacing(4);
    m_accessorySlot = new QWidget(this);
    auto *accessoryLayout = new QHBoxLayout(m_accessorySlot);
    accessoryLayout->setContentsMargins(0, 0, 0, 0);
    header->addWidget(m_accessorySlot);
    m_chevron = new QToolButton(this);
    m_chevron->setAutoRaise(true);
    m_chevron->setFocusPolicy(Qt::NoFocus);
    m_chevron->setIconSize(QSize(chevronSize, chevronSize));
    m_chevron->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; }"));
    header->addWidget(m_chevron);
    m_layout->addLayout(header);

    connect(m_titleButton, &QAbstractButton::clicked, this, &InspectorSectionView::toggle);
    connect(m_chevron, &QToolButton::clicked, this, &InspectorSectionView::toggle);
    // Every section hears every change and picks out its own id, read when the signal arrives, so
    // the connection stays right after setGroup brings another id. Passing this as the context
    // ends the connection with the section, which the shared settings outlive.
    connect(&InspectorSettings::shared(), &InspectorSettings::expansionChanged, this, [this](const QString &id) {
        if (id == m_group.id)
            showExpansion();
    });
    showHeader();
    showExpansion();
}

void InspectorSectionView::setGroup(InspectorGroup group)
{
    // Compared before the move below overwrites the old id. Two groups may use the same structure
    // text, so without retiring the views here follow could hand the old group's controls to the
    // new group's refresh.
    const bool sameID = group.id == m_group.id;
    m_group = std::move(group);
    if (!sameID) {
        // Another group in this place: its own expansion and its own views.
        retire(m_accessory);
        retire(m_content);
    }
    showHeader();
    showExpansion();
}

void InspectorSectionView::setTinted(bool tinted)
{
    if (tinted == m_isTinted)
        return;
    m_isTinted = tinted;
    update();
}

bool InspectorSectionView::isExpanded() const
{
    return InspectorSettings::shared().isExpanded(m_group.id, m_group.defaultExpanded);
}

// Changes no widget itself: setExpanded emits expansionChanged, and that brings this section, and
// others with the same id, to showExpansion.
void InspectorSectionView::toggle()
{
    InspectorSettings::shared().toggleExpanded(m_group.id, m_group.defaultExpanded);
}

void InspectorSectionView::showHeader()
{
    m_titleButton->setObjectName(QStringLiteral("inspectorGroup.") + m_group.id);
    m_titleButton->setAccessibleName(m_group.title);
    m_titleButton->setToolTip(m_group.help.value_or(QString()));
    // Dot is local to this source file, so the header holds a plain QWidget; the cast is valid
    // because the constructor puts nothing but a Dot here.
    static_cast<Dot *>(m_dot)->colour = m_group.accent;
    m_dot->update();

    QFont title = InspectorLook::font(*this, 10, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_title->setFont(title);
    m_title->setText(m_group.title.toUpper());
    QPalette titlePalette = m_title->palette();
    // Inside the button the labels draw in its text role.
    titlePalette.setColor(QPalette::WindowText, InspectorLook::secondary(*this));
    titlePalette.setColor(QPalette::ButtonText, InspectorLook::secondary(*this));
    m_title->setPalette(titlePalette);

    m_essence->setFont(InspectorLook::numberFont(*this, 10));
    m_essence->setText(m_group.essence);
    m_essence->setToolTip(m_group.essence);
    QPalette essencePalette = m_essence->palette();
    essencePalette.setColor(QPalette::WindowText, InspectorLook::tertiary(*this));
    essencePalette.setColor(QPalette::ButtonText, InspectorLook::tertiary(*this));
    m_essence->setPalette(essencePalette);
}

// Also runs when the expansion is unchanged, since this is where a refreshed group reaches its
// existing controls.
void InspectorSectionView::showExpansion()
{
    const bool expanded = isExpanded();
    m_essence->setVisible(!expanded && !m_group.essence.isEmpty());

    QImage chevron = SymbolImage::image(QStringLiteral("chevron.right"), QSize(chevronSize, chevronSize),
                                        InspectorLook::tertiary(*this), devicePixelRatioF(), FontWeight::semibold);
    // A quarter turn makes the right-pointing chevron point down.
    if (expanded)
        chevron = chevron.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
    m_chevron->setIcon(QIcon(QPixmap::fromImage(chevron)));
    m_chevron->setToolTip(expanded ? T(QStringLiteral("Collapse")) : T(QStringLiteral("Expand")));

    follow(m_accessory, m_accessoryStructure, m_group.accessory, expanded,
           [this](QWidget *made) { m_accessorySlot->layout()->addWidget(made); });
    // Must come after follow, which may just have made or retired the accessory. Hiding an empty
    // slot keeps the header from reserving room for it.
    m_accessorySlot->setVisible(expanded && m_accessory);
    follow(m_content, m_contentStructure, m_group.content, expanded, [this](QWidget *made) {
        made->setParent(this);
        m_layout->addWidget(made);
    });
}

// Brings one view into line with the group. Controls made for "rows:3" are refreshed while the
// structure stays "rows:3", even when collapsed, so they are current when shown again. At "rows:4"
// they are retired and built anew, collapsed or not. If nothing was made yet, a collapsed group
// builds nothing.
void InspectorSectionView::follow(QWidget *&made, QString &madeStructure, const InspectorGroup::View &view, bool shown,
                                  const std::function<void(QWidget *)> &place)
{
    if (view.isEmpty()) {
        retire(made);
        return;
    }
    if (made && madeStructure == view.structure) {
        if (view.refresh)
            view.refresh(made);
    } else if (made || shown) {
        // Built only once the group is first shown expanded.
        retire(made);
        made = view.make();
        madeStructure = view.structure;
        // make may return null; made then stays null, and the next call for a shown group tries
        // again.
        if (made)
            place(made);
    }
    // Comes after place, because giving a widget a new parent hides it.
    if (made)
        made->setVisible(shown);
}

void InspectorSectionView::paintEvent(QPaintEvent *)
{
    if (!m_isTinted)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), InspectorLook::quaternaryFill(*this, 0.35));
}

void InspectorSectionView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The labels and the chevron hold fonts, colours and an image computed earlier from this
    // widget, so they do not follow a new theme by themselves.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        showHeader();
        showExpansion();
    }
}

} // namespace brevastol

#include "moc_InspectorSectionView.cpp"
