/*
 * Frames an editor's content between a header and a footer and wires the footer's buttons and keys
 * to the caller's callbacks. With a primary title the footer holds Cancel and the primary button,
 * otherwise Done alone. Return and Enter click the default button and Escape clicks Cancel, so
 * keys and mouse reach the callbacks by the same path. The texts and the primary button's state
 * can be changed later through the setters. The default button is set at construction and again in
 * showEvent(), once the shell sits in its dialog.
 */
#include "Kit/Views/EditorShell.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/EditorSymbolTile.h"
#include "Kit/Views/ElidedText.h"
#include "Support/RuntimeText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// A bar on the window's material; the header's carries the tint along its bottom edge.
class Bar : public QWidget {
public:
    // Without a tint the bar paints the material alone, as the footer does.
    explicit Bar(std::optional<QColor> tint) : m_tint(std::move(tint)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), EditorShell::material(palette()));
        if (m_tint) {
            QColor line = *m_tint;
            // Replaces any alpha the tint had. The strip is painted after the material, so it
            // blends with it.
            line.setAlphaF(float(EditorShell::tintBarStrength));
            painter.fillRect(QRect(0, height() - EditorShell::tintBarHeight, width(), EditorShell::tintBarHeight), line);
        }
    }

private:
    std::optional<QColor> m_tint;
};

QColor secondary(const QWidget *widget)
{
    return LookColors::from(widget->palette()).secondaryLabel;
}

} // namespace

EditorShell::EditorShell(const QString &symbol, const QString &title, const QString &subtitle, const QColor &tint,
                         const QString &footer, const std::optional<QString> &primaryTitle, bool isPrimaryEnabled,
                         std::function<void()> primaryAction, std::function<void()> dismiss, QWidget *preview,
                         QWidget *content, QWidget *accessory, QWidget *parent)
    : QWidget(parent), m_tint(tint)
{
    // Header: tile, title, subtitle, room, accessory.
    m_header = new Bar(tint);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(sidePadding, headerPadding, sidePadding, headerPadding);
    header->setSpacing(headerSpacing);
    header->addWidget(new EditorSymbolTile(symbol, tint), 0, Qt::AlignVCenter);
    m_title = new QLabel(title);
    // Markup in a title is shown as typed instead of being interpreted.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(LookFont::style(LookFont::TextStyle::headline).qfont());
    // The title is never squeezed below its text; the subtitle gives way instead.
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    m_subtitle = new ElidedText(subtitle);
    m_subtitle->setFont(LookFont::style(LookFont::TextStyle::caption).qfont());
    m_subtitle->setColor(secondary(this));
    // Ignoring the width hint keeps a long subtitle from widening the shell. Its stretch of 1
    // gives it the room left over, which also pushes the accessory to the far end.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    header->addWidget(m_subtitle, 1, Qt::AlignVCenter);
    header->addSpacing(12);
    if (accessory)
        header->addWidget(accessory, 0, Qt::AlignVCenter);

    // Footer: explanation, room, buttons.
    m_footerBar = new Bar(std::nullopt);
    auto *footerRow = new QHBoxLayout(m_footerBar);
    footerRow->setContentsMargins(sidePadding, footerPadding, sidePadding, footerPadding);
    footerRow->setSpacing(footerSpacing);
    m_footer = new ElidedText(footer);
    m_footer->setFont(LookFont::style(LookFont::TextStyle::callout).qfont());
    m_footer->setColor(secondary(this));
    m_footer->setMaximumLines(footerLines);
    // As with the subtitle, a long explanation does not widen the shell, and the buttons keep
    // their width; the height still follows the text's hint.
    m_footer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    footerRow->addWidget(m_footer, 1, Qt::AlignVCenter);
    footerRow->addSpacing(12);
    // Wraps a callback as a slot that holds its own copy. An empty callback makes the click do
    // nothing, where calling it directly would throw.
    const auto run = [](const std::function<void()> &action) {
        return [action] {
            if (action)
                action();
        };
    };
    // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut.
    auto *returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    auto *enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    QPushButton *defaultButton = nullptr;
    if (primaryTitle) {
        m_cancel = new QPushButton(T(QStringLiteral("Cancel")));
        connect(m_cancel, &QPushButton::clicked, this, run(dismiss));
        auto *escapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // The key acts only while the focus is in the shell or one of its children.
        escapeKey->setContext(Qt::WidgetWithChildrenShortcut);
        // Goes through the button, so Escape runs the same dismiss callback as a click on Cancel.
        connect(escapeKey, &QShortcut::activated, m_cancel, &QPushButton::click);
        m_primary = new QPushButton(*primaryTitle);
        m_primary->setEnabled(isPrimaryEnabled);
        connect(m_primary, &QPushButton::clicked, this, run(primaryAction));
        footerRow->addWidget(m_cancel, 0, Qt::AlignVCenter);
        footerRow->addWidget(m_primary, 0, Qt::AlignVCenter);
        defaultButton = m_primary;
    } else {
        m_done = new QPushButton(T(QStringLiteral("Done")));
        connect(m_done, &QPushButton::clicked, this, run(dismiss));
        footerRow->addWidget(m_done, 0, Qt::AlignVCenter);
        defaultButton = m_done;
    }
    // No dialog may be around the shell at this point, which is why showEvent() sets this again.
    defaultButton->setDefault(true);
    for (QShortcut *key : {returnKey, enterKey}) {
        key->setContext(Qt::WidgetWithChildrenShortcut);
        // A dimmed default button ignores Return.
        connect(key, &QShortcut::activated, defaultButton, [defaultButton] {
            if (defaultButton->isEnabled())
                defaultButton->click();
        });
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // The preview sits directly under the header, above the first divider, and gets no stretch.
    if (preview)
        column->addWidget(preview);
    column->addWidget(new EditorDivider(Qt::Horizontal));
    // An empty widget stands in for missing content, so the stretch below still holds the footer
    // at the bottom.
    if (!content)
        content = new QWidget;
    column->addWidget(content, 1);
    column->addWidget(new EditorDivider(Qt::Horizontal));
    column->addWidget(m_footerBar);
}

// Averages the window and paper colours channel by channel, rounding down: 236 and 255 give 245.
// The result is opaque, as no alpha is passed on. The bars here and the master column of
// EditorMasterDetail share it, so they match.
QColor EditorShell::material(const QPalette &palette)
{
    const LookColors colors = LookColors::from(palette);
    const QColor window = colors.windowBackground.toRgb();
    const QColor paper = colors.textBackground.toRgb();
    return QColor((window.red() + paper.red()) / 2, (window.green() + paper.green()) / 2,
                  (window.blue() + paper.blue()) / 2);
}

void EditorShell::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

void EditorShell::setFooter(const QString &footer)
{
    m_footer->setText(footer);
}

void EditorShell::setPrimaryEnabled(bool enabled)
{
    // In the form with only a Done button there is nothing to dim, and the call has no effect.
    if (m_primary)
        m_primary->setEnabled(enabled);
}

void EditorShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The buttons were made before the shell sat in its dialog, so the dialog does not know
    // its default yet and, as it appears, would take the first button it finds ("Cancel").
    // Named again now, the primary button (or "Done") is the one drawn as the default.
    QPushButton *button = m_primary ? m_primary : m_done;
    // Setting the flag to the value it already has does nothing in Qt, so it is turned off first;
    // only then does turning it on reach the dialog.
    button->setDefault(false);
    button->setDefault(true);
}

} // namespace brevastol

#include "moc_EditorShell.cpp"
