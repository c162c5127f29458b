/*
 * Paints a push button by hand and binds it to a form object. FormButton holds the look and
 * derives colours, size and states from it; ButtonControl wraps one, gives it the object's title
 * and shortcuts when built, and passes a new look in refresh(). Mouse, keyboard and shortcut
 * activation all arrive at the button's clicked signal, which dispatches the object's onClick
 * event.
 */
#include "Forms/Views/Controls/ButtonControl.h"

#include "Forms/Controls/ButtonRole.h"
#include "Kit/LookColors.h"
#include "FormModel/Look/FormBackground.h"
#include "Forms/Controls/StyledText.h"
#include "Forms/Views/FormWindows/FormObjectView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

namespace brevastol {

namespace {

constexpr double focusRingWidth = 2;

// Moves each channel the given share of the way to the other colour and keeps the first colour's
// alpha. White mixed 0.18 toward black gives 0.82 in each channel. Both are converted to RGB
// first, since a colour may be stored in another model.
QColor mixed(const QColor &color, const QColor &toward, double amount)
{
    const QColor a = color.toRgb();
    const QColor b = toward.toRgb();
    const auto mix = [amount](float x, float y) { return float(x + (y - x) * amount); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            a.alphaF());
}

} // namespace

// MARK: The face

FormButton::FormButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void FormButton::setLook(ButtonAppearance::Emphasis emphasis, std::optional<QColor> tint,
                         ButtonAppearance::ControlSize controlSize, std::optional<QColor> foreground)
{
    m_emphasis = emphasis;
    m_tint = std::move(tint);
    m_controlSize = controlSize;
    m_foreground = std::move(foreground);
    update();
}

// The tint counts only for a prominent button; the other emphases keep the control background.
QColor FormButton::faceColor() const
{
    const LookColors colors = LookColors::from(palette());
    if (m_emphasis == ButtonAppearance::Emphasis::prominent)
        return m_tint.value_or(colors.accent);
    return colors.controlBackground;
}

// An explicit foreground wins over every emphasis. Otherwise a prominent title is judged against
// the resting face, not the hovered or pressed one, so it does not switch between black and white
// during a click.
QColor FormButton::titleColor() const
{
    const LookColors colors = LookColors::from(palette());
    if (m_foreground)
        return *m_foreground;
    switch (m_emphasis) {
    case ButtonAppearance::Emphasis::prominent:
        // A light tint (white, for a colour text that could not be read) takes dark text.
        return FormBackground::brightness(faceColor()) > 0.7 ? QColor(Qt::black) : QColor(Qt::white);
    case ButtonAppearance::Emphasis::destructive: return colors.hue(LookColors::Hue::red);
    case ButtonAppearance::Emphasis::normal: break;
    }
    return colors.label;
}

QSize FormButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int padding = m_controlSize == ButtonAppearance::ControlSize::large ? 16 : 12;
    const int height = m_controlSize == ButtonAppearance::ControlSize::large ? 30 : 24;
    // The fixed height is a minimum that a large font can exceed: a font height of 20 needs 28,
    // more than the regular 24. The side padding here is 4 wider than the one used for painting,
    // which leaves the title some slack before it is elided.
    return {metrics.horizontalAdvance(text()) + 2 * padding, std::max(height, metrics.height() + 8)};
}

void FormButton::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // Half a pixel in from each side, the one-pixel outline falls on whole pixels and stays inside
    // the widget. A 24 high button gets a face 23 high.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = ButtonAppearance::cornerRadius(face.height());
    const bool filled = m_emphasis == ButtonAppearance::Emphasis::prominent;

    QColor fill = faceColor();
    // Pressed is tested before hovering because the pointer is usually over the button during a
    // press. A filled face darkens when pressed and lightens under the pointer; a plain one moves
    // toward the label colour, more strongly when pressed.
    if (isDown())
        fill = mixed(fill, filled ? QColor(Qt::black) : colors.label, filled ? 0.18 : 0.12);
    else if (m_hovering && isEnabled())
        fill = mixed(fill, filled ? QColor(Qt::white) : colors.label, filled ? 0.1 : 0.04);
    painter.setBrush(fill);
    // The filled outline is derived from the fill after mixing, so it follows the hover and
    // pressed shades.
    painter.setPen(filled ? QPen(mixed(fill, Qt::black, 0.15), 1) : QPen(colors.separator, 1));
    painter.drawRoundedRect(face, radius, radius);

    if (hasFocus()) {
        // A pen is centred on its path, so insetting by half its width puts the ring's outer edge
        // on the face's edge. The radius shrinks by the same amount to keep the corners parallel.
        const double half = focusRingWidth / 2;
        QColor ring = colors.accent;
        ring.setAlphaF(0.6f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, focusRingWidth));
        painter.drawRoundedRect(face.adjusted(half, half, -half, -half), radius - half, radius - half);
    }

    const int padding = m_controlSize == ButtonAppearance::ControlSize::large ? 12 : 8;
    const QRectF textArea = QRectF(rect()).adjusted(padding, 0, -padding, 0);
    painter.setPen(titleColor());
    painter.setFont(font());
    const QString title = fontMetrics().elidedText(text(), Qt::ElideRight, int(textArea.width()));
    painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, title);
}

void FormButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FormButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// MARK: The object

ButtonControl::ButtonControl(FormObjectView &view) : FormControl(view)
{
    const FormObject &object = view.object();
    m_button = new FormButton;
    // An object without a text shows its name; a text that is set but empty stays empty.
    m_button->setText(object.text.value_or(object.name));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, [this] { this->view().dispatch(FormEvent::onClick); });

    const ButtonRole role(object.settings);
    if (const std::optional<QKeySequence> key = role.shortcut()) {
        QList<QKeySequence> keys{*key};
        // Qt treats Enter on the keypad as a key of its own, so the default button takes it
        // besides the shortcut of its role.
        if (role.role == ButtonRole::Role::defaultButton)
            keys.append(QKeySequence(Qt::Key_Enter));
        for (const QKeySequence &sequence : keys) {
            auto *shortcut = new QShortcut(sequence, m_button);
            // The keys work from anywhere in the window, not only while the button has focus.
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, m_button, [this] {
                // Going through click() gives a shortcut the same path as the mouse. The
                // visibility test is needed because click() itself checks only whether the button
                // is enabled.
                if (m_button->isEnabled() && m_button->isVisible())
                    m_button->click();
            });
        }
    }
}

void ButtonControl::refresh()
{
    const FormObject &object = view().object();
    const ObjectStyle style = view().style();
    // Being the default button overrides the emphasis from the style; tint, size and foreground
    // still apply.
    const bool isDefault = object.settings.isDefaultButton.value_or(false);
    const ButtonAppearance::Emphasis emphasis =
        isDefault ? ButtonAppearance::Emphasis::prominent : ButtonAppearance::emphasis(style);
    m_button->setLook(emphasis, ButtonAppearance::tint(style), ButtonAppearance::controlSize(object.height),
                      StyledText(style, object.kind).foreground());
}

QWidget *ButtonControl::focusTarget()
{
    // The inner button takes the keyboard focus and draws the ring, so focus must go to it and not
    // to this wrapper.
    return m_button;
}

} // namespace brevastol

#include "moc_ButtonControl.cpp"
