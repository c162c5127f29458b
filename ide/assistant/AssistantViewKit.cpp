/*
 * Builds small widgets and labels in the look of the application. Most texts are made by
 * ReportViewKit::label and then given a text format and wrapping, and colours come from a palette
 * or from the caller. SymbolLabel joins a wrapped text with a symbol drawn in the same colour, and
 * privacyLabel keeps one of these in step with the AI settings through signals. The failure
 * helpers turn an exception into a sentence and show a sentence in an alert.
 */
#include "assistant/AssistantViewKit.h"

#include "Forms/Application/ApplicationDialogs.h"
#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/BrevastolError.h"
#include "preferences/AISettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace brevastol::AssistantViewKit {

namespace {

// Used for both the symbol's label and its pixmap, so the two sizes stay equal.
constexpr int symbolSide = 14;

// Scales the alpha the colour already has instead of replacing it: a colour at 0.4 with a factor
// of 0.25 ends at 0.1.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

Panel::Panel(Fill fill, double radius, QWidget *parent) : QWidget(parent), m_fill(fill), m_radius(radius) {}

void Panel::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the line on whole
    // pixels and keeps it inside the widget. At a width of 100 the path runs from 0.5 to 99.5.
    const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (m_fill) {
    case Fill::faint:
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors.quaternaryLabel, 0.25));
        break;
    case Fill::warning:
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors.hue(LookColors::Hue::orange), 0.08));
        break;
    case Fill::paper:
        painter.setPen(QPen(colors.quaternaryLabel, 1));
        painter.setBrush(colors.textBackground);
        break;
    }
    painter.drawRoundedRect(inside, m_radius, m_radius);
}

QColor orange(const QWidget *widget)
{
    // Without a widget the default palette is used, so null is allowed here.
    return LookColors::from(widget ? widget->palette() : QPalette()).hue(LookColors::Hue::orange);
}

QLabel *wrapped(const QString &text, LookFont::TextStyle style, Tone tone, FontWeight weight, QWidget *parent)
{
    QLabel *label = ReportViewKit::label(text, style, tone, weight, parent);
    // A QLabel otherwise guesses the format, and text that looks like HTML would lose its tags.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel *starred(const QString &text, LookFont::TextStyle style, Tone tone, QWidget *parent)
{
    QString html;
    // Splitting puts the phrases between stars at odd indexes: "a **b** c" gives "a ", "b" and "
    // c", and index 1 turns bold. "a ** b" gives two parts; index 1 is the last one, has no
    // closing pair, and gets its stars back.
    const QStringList parts = text.split(QStringLiteral("**"));
    for (qsizetype index = 0; index < parts.size(); ++index) {
        // Escaped part by part, so the only tags in the result are the bold ones added below.
        const QString part = parts.at(index).toHtmlEscaped();
        // Odd parts stand between a pair of stars; a lone star pair at the end stays as typed.
        const bool isBold = index % 2 == 1 && index + 1 < parts.size();
        html += isBold ? QStringLiteral("<b>") + part + QStringLiteral("</b>")
                       : (index % 2 == 1 ? QStringLiteral("**") : QString()) + part;
    }
    QLabel *label = ReportViewKit::label(html, style, tone, FontWeight::regular, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

void paint(QLabel *label, const QColor &color)
{
    ReportViewKit::setTextColor(label, color);
}

QPushButton *link(const QString &title, const QString &symbol, QColor color, QWidget *parent)
{
    // An invalid colour, the default argument, means that the caller named none.
    if (!color.isValid())
        color = ReportViewKit::color(parent, Tone::accent);
    auto *button = new QPushButton(title, parent);
    if (!symbol.isEmpty())
        button->setIcon(SymbolImage::icon(symbol, color));
    button->setFlat(true);
    // Push buttons in a dialog are auto-default, and a focused link would take Return away from
    // the dialog's own default button.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
    return button;
}

SymbolLabel::SymbolLabel(LookFont::TextStyle style, FontWeight weight, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(symbolSide, symbolSide);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    // The text label must exist before the symbol's height is set, because the line height comes
    // from its font.
    m_text = wrapped(QString(), style, Tone::primary, weight, this);
    row->addWidget(m_text, 1);
    // The symbol sits on the first line of the text.
    const int lineHeight = m_text->fontMetrics().height();
    // A line height of 20 gives a top margin of 3 and a height of 20. A line height of 12 would
    // give a negative margin, so the margin stops at 0 and the height stays at 14.
    m_symbol->setContentsMargins(0, std::max(0, (lineHeight - symbolSide) / 2), 0, 0);
    m_symbol->setFixedHeight(std::max(lineHeight, symbolSide));
}

void SymbolLabel::setContent(const QString &symbol, const QString &text, const QColor &color)
{
    m_symbolName = symbol;
    m_color = color;
    m_text->setText(text);
    paint(m_text, color);
    // The colour is drawn into the pixmap, so changing it means calling setContent again.
    m_symbol->setPixmap(
        QPixmap::fromImage(SymbolImage::image(symbol, QSize(symbolSide, symbolSide), color, devicePixelRatioF())));
}

QString SymbolLabel::text() const
{
    return m_text->text();
}

void showFailure(ApplicationDialogs *dialogs, const QString &failure)
{
    if (!dialogs)
        return;
    AlertRequest alert;
    alert.style = AlertRequest::Style::warning;
    alert.message = QStringLiteral("That did not work");
    alert.informativeText = failure;
    alert.buttons = {QStringLiteral("All right")};
    // Escape answers with the one button there is, at index 0.
    alert.escapeButton = 0;
    dialogs->runAlert(alert);
}

QString failureSentence(const std::exception &error)
{
    // The cast is made on a pointer, so another kind of error gives null here instead of throwing.
    if (const auto *own = dynamic_cast<const BrevastolError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

SymbolLabel *privacyLabel(AISettings &settings, QWidget *parent)
{
    auto *label = new SymbolLabel(LookFont::TextStyle::callout, FontWeight::regular, parent);
    label->setObjectName(QStringLiteral("privacyLabel"));
    // The label is the context of both connections below, so they end when it is destroyed and the
    // lambda cannot run on a dead label.
    const auto refresh = [label, &settings] {
        if (settings.provider() == AISettings::Provider::apple)
            label->setContent(QStringLiteral("lock.laptopcomputer"), settings.privacyNote(),
                              ReportViewKit::color(label, Tone::secondary));
        else
            label->setContent(QStringLiteral("network"), settings.privacyNote(), orange(label));
    };
    // The label starts out empty, and the signals only report later changes, so the first content
    // is set by hand.
    refresh();
    QObject::connect(&settings, &AISettings::providerChanged, label, refresh);
    // The note names the address of a server of the developer's own.
    QObject::connect(&settings, &AISettings::endpointChanged, label, refresh);
    return label;
}

} // namespace brevastol::AssistantViewKit

#include "moc_AssistantViewKit.cpp"
