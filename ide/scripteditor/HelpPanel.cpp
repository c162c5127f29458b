/*
 * Shows a small floating card of help beside a word in a script: a symbol and title, a summary and
 * a list of facts. The constructor builds the fixed parts once; show fills them, rebuilds the fact
 * rows, measures the height and places the window with placement. The card takes no focus and no
 * mouse input, so typing can go on in the text view. It goes away through hidePanel, which also
 * runs when the application stops being active.
 */
#include "scripteditor/HelpPanel.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace brevastol {

namespace {

constexpr int textWidth = 296;

QColor tint(ScriptHelp::Help::Kind kind, const LookColors &colors)
{
    using Kind = ScriptHelp::Help::Kind;
    using Hue = LookColors::Hue;
    switch (kind) {
    case Kind::table: return colors.hue(Hue::blue);
    case Kind::field: return colors.hue(Hue::teal);
    case Kind::relationship: return colors.hue(Hue::purple);
    case Kind::formObject: return colors.hue(Hue::indigo);
    case Kind::variable: return colors.hue(Hue::green);
    case Kind::problem: return colors.hue(Hue::orange);
    }
    return colors.label;
}

// Passes on the widget's pixel ratio so the symbol is drawn for the density of its screen. A
// fractional side is rounded up: 12.5 becomes 13.
QPixmap symbolPixmap(const QString &name, double side, const QColor &color, FontWeight weight, const QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    const int pixels = int(std::ceil(side));
    QImage image = SymbolImage::image(name, QSize(pixels, pixels), color, ratio, weight);
    return QPixmap::fromImage(image);
}

QLabel *wrappingLabel(const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(font);
    label->setFixedWidth(textWidth);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

QString HelpPanel::symbolName(ScriptHelp::Help::Kind kind)
{
    return ScriptHelp::Help::symbolName(kind);
}

QRect HelpPanel::placement(const QRect &word, const QSize &size, const QRect &available)
{
    // Adds the height to the top because QRect::bottom is one less than that sum. The card goes
    // below the word if it fits; with an area ending at 900, a word ending at 850 and a card 120
    // high, it goes above.
    const int availableBottom = available.top() + available.height();
    int top = word.top() + word.height() + wordGap;
    if (top + size.height() > availableBottom)
        top = word.top() - wordGap - size.height();
    // Keeps the right edge inside the margin first, then the left. The left limit comes last and
    // so wins when the area is too narrow for both.
    int left = std::min(word.left(), available.left() + available.width() - size.width() - screenMargin);
    left = std::max(left, available.left() + screenMargin);
    return {QPoint(left, top), size};
}

HelpPanel::HelpPanel(QWidget *textView)
    : QWidget(textView, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(panelWidth);

    auto *content = new QVBoxLayout(this);
    content->setContentsMargins(11, 9, 11, 9);
    content->setSpacing(5);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(15, 15);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(LookFont::monospaced(12.5, FontWeight::semibold).qfont());
    // An ignored width hint keeps a long title from asking for more room than the fixed panel has.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_symbol, 0, Qt::AlignVCenter);
    header->addWidget(m_title, 1, Qt::AlignVCenter);
    content->addLayout(header);

    const LookColors colors = LookColors::from(palette());
    m_summary = wrappingLabel(LookFont::system(11).qfont(), colors.secondaryLabel, this);
    content->addWidget(m_summary);

    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFixedHeight(1);
    // HexArgb keeps the colour's alpha, which the default name format would drop.
    m_separator->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors.separator.name(QColor::HexArgb)));
    content->addWidget(m_separator);

    m_factRows = new QWidget(this);
    m_factLayout = new QVBoxLayout(m_factRows);
    m_factLayout->setContentsMargins(0, 0, 0, 0);
    m_factLayout->setSpacing(4);
    content->addWidget(m_factRows);

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            hidePanel();
    });
}

void HelpPanel::show(const ScriptHelp::Help &help, QWidget *view, const QRect &word)
{
    m_help = help;
    const LookColors colors = LookColors::from(palette());
    m_symbol->setPixmap(symbolPixmap(symbolName(help.kind), 13, tint(help.kind, colors), FontWeight::semibold, this));
    m_title->setText(help.title);
    m_summary->setText(help.summary);
    m_summary->setVisible(!help.summary.isEmpty());

    // Takes out the rows of the previous help. A layout item does not own its widget, so the two
    // are deleted separately.
    while (QLayoutItem *item = m_factLayout->takeAt(0)) {
        if (QWidget *row = item->widget())
            delete row;
        delete item;
    }
    for (const ScriptHelp::Help::Fact &fact : help.facts) {
        auto *row = new QWidget(m_factRows);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        auto *symbol = new QLabel(row);
        symbol->setFixedSize(12, 15);
        symbol->setAlignment(Qt::AlignCenter);
        symbol->setPixmap(symbolPixmap(fact.symbolName, 10, colors.tertiaryLabel, FontWeight::medium, this));
        auto *text = wrappingLabel(LookFont::system(11).qfont(), colors.label, row);
        text->setFixedWidth(textWidth);
        text->setText(fact.text);
        rowLayout->addWidget(symbol, 0, Qt::AlignTop);
        rowLayout->addWidget(text, 1, Qt::AlignTop);
        m_factLayout->addWidget(row);
    }
    m_separator->setVisible(!help.facts.isEmpty());
    m_factRows->setVisible(!help.facts.isEmpty());

    // Without a visible view there is no place on screen to anchor to. The content is already
    // updated, but the window's visibility is left as it was.
    if (!view || !view->isVisible())
        return;
    // The new texts change the height, so cached sizes are dropped first. Wrapped labels grow
    // taller as they get narrower, hence the height is asked for at panelWidth; 80 is used if the
    // layout reports none.
    layout()->invalidate();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(panelWidth)
                                                     : layout()->totalSizeHint().height();
    const QSize size(panelWidth, height > 0 ? height : 80);
    const QRect wordOnScreen(view->mapToGlobal(word.topLeft()), word.size());
    QScreen *screen = view->screen() ? view->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    setFixedHeight(size.height());
    setGeometry(placement(wordOnScreen, size, available));
    // Names the base class because show in this class is the method with the help arguments.
    QWidget::show();
    raise();
}

void HelpPanel::hidePanel()
{
    if (isVisible())
        hide();
}

void HelpPanel::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.fillRect(rect(), colors.controlBackground);
    painter.setPen(colors.separator);
    // A one-pixel outline reaches one pixel past the rectangle's right and bottom, so both are
    // pulled in by one to stay inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace brevastol

#include "moc_HelpPanel.cpp"
