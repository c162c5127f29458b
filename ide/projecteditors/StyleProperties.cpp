/*
 * Builds the property column for one style and keeps it in step with the workspace documents. The
 * constructor creates the rows once and stacks them behind a placeholder page; after that, data
 * runs in a loop. A control's signal goes to m_editing, which writes the style sheet, and a
 * changed signal from the styles, forms or reports document runs refresh, which reads the style
 * again and fills every control. Because refresh sets the same widgets whose signals write to the
 * sheet, it has to silence those that also signal on programmatic changes.
 */
#include "projecteditors/StyleProperties.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SoftSegments.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "projecteditors/StyleUsage.h"
#include "workspace/FormsDocument.h"
#include "workspace/ReportsDocument.h"
#include "workspace/StylesDocument.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using Style = LookFont::TextStyle;

// Shared by every property row, so that the Inherit/Set switches line up in one column.
constexpr int labelWidth = 52;
const QString inheritValue = QStringLiteral("inherit");
const QString setValue = QStringLiteral("set");

// A rounded ground under a group of rows, a shade of the text colour.
class Panel : public QWidget {
public:
    explicit Panel(QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(11, 11, 11, 11);
        stack->setSpacing(8);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving a Panel another kind
    // of layout would break it.
    QVBoxLayout *stack() const { return static_cast<QVBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = LookColors::from(palette()).label;
        // A faint tint of the label colour lets the ground follow the palette instead of fixing a
        // light or dark shade.
        fill.setAlphaF(0.035f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QLabel *sectionHeader(const QString &text, QWidget *parent)
{
    return ReportViewKit::label(text.toUpper(), Style::caption, Tone::secondary, FontWeight::semibold, parent);
}

QLabel *hint(const QString &text, QWidget *parent)
{
    QLabel *label = ReportViewKit::label(text, Style::caption2, Tone::tertiary, FontWeight::regular, parent);
    label->setWordWrap(true);
    return label;
}

// A number field whose arrows step within a range while a typed number is kept as typed:
// the style stores what the developer wrote, and the drawing copes with it.
class SteppedNumberField : public QDoubleSpinBox {
public:
    // The limits given here bind only the arrows. They are kept apart from the spin box's own
    // range, which would otherwise reject or correct a typed number.
    SteppedNumberField(double minimum, double maximum, QWidget *parent)
        : QDoubleSpinBox(parent), m_minimum(minimum), m_maximum(maximum)
    {
        // Wide enough that typing is not held to the stepping range: 200 can be entered in a field
        // that steps from 6 to 96. Input is still rounded to two decimals.
        setRange(-1e12, 1e12);
        setDecimals(2);
        setFixedWidth(62);
        setLocale(QLocale());
    }
    // Rounds first, then steps, then clamps. With limits 6 and 96, one step up from 12.5 gives
    // round(12.5) + 1 = 14, and one step down from a typed 200 gives 199, clamped to 96.
    void stepBy(int steps) override { setValue(std::clamp(std::round(value()) + steps, m_minimum, m_maximum)); }

protected:
    // The base class would judge by the wide range set above, so the arrows are decided from the
    // stepping limits. A typed 200 in a field ending at 96 can step down but not up; a typed 3 in
    // a field starting at 6 can only step up.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() > m_minimum)
            enabled |= StepDownEnabled;
        if (value() < m_maximum)
            enabled |= StepUpEnabled;
        return enabled;
    }

private:
    double m_minimum;
    double m_maximum;
};

// Callers get the base type; stepBy and stepEnabled are virtual, so the stepping rules still
// apply.
QDoubleSpinBox *numberField(double minimum, double maximum, QWidget *parent)
{
    return new SteppedNumberField(minimum, maximum, parent);
}

} // namespace

StyleProperties::StyleProperties(StylesDocument &styles, FormsDocument &forms, ReportsDocument &reports, QWidget *parent)
    : QWidget(parent), m_editing(styles), m_forms(forms), m_reports(reports)
{
    // The order in which pages are added matters: the placeholder becomes index 0 and the property
    // list index 1, and both refresh and showsPlaceholder rely on those numbers.
    m_pages = new QStackedLayout(this);

    // Nothing selected.
    auto *placeholder = new QWidget(this);
    auto *placeholderStack = new QVBoxLayout(placeholder);
    placeholderStack->setContentsMargins(0, 40, 0, 0);
    placeholderStack->setSpacing(6);
    auto *hand = new QLabel(placeholder);
    hand->setPixmap(QPixmap::fromImage(SymbolImage::image(QStringLiteral("hand.point.left"), QSize(20, 20),
                                                          ReportViewKit::color(this, Tone::tertiary),
                                                          devicePixelRatioF())));
    hand->setAlignment(Qt::AlignHCenter);
    placeholderStack->addWidget(hand);
    QLabel *select = ReportViewKit::label(T(QStringLiteral("Select a style.")), Style::callout, Tone::secondary,
                                          FontWeight::regular, placeholder);
    select->setAlignment(Qt::AlignHCenter);
    placeholderStack->addWidget(select);
    placeholderStack->addStretch(1);
    m_pages->addWidget(placeholder);

    auto *list = new QWidget(this);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Name and purpose.
    auto *nameSection = new QWidget(list);
    auto *nameStack = new QVBoxLayout(nameSection);
    nameStack->setContentsMargins(0, 0, 0, 0);
    nameStack->setSpacing(8);
    nameStack->addWidget(sectionHeader(T(QStringLiteral("Name")), nameSection));
    m_name = new QLineEdit(nameSection);
    m_name->setPlaceholderText(T(QStringLiteral("Name")));
    nameStack->addWidget(m_name);
    m_note = new QPlainTextEdit(nameSection);
    m_note->setPlaceholderText(T(QStringLiteral("What this style is for")));
    // Tab leaves the note for the next control instead of inserting a tab character.
    m_note->setTabChangesFocus(true);
    const int line = m_note->fontMetrics().lineSpacing();
    // Room for three lines of the current font, plus 12 pixels for the frame and margins.
    m_note->setFixedHeight(line * 3 + 12);
    nameStack->addWidget(m_note);
    nameStack->addWidget(hint(T(QStringLiteral("Renaming a style keeps every object wearing it — they point at its "
                                               "identity, not at its name.")),
                              nameSection));
    column->addWidget(nameSection);
    // textEdited fires only for the user's own edits, not for setText, so each keystroke is stored
    // and a refresh is not.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) { m_editing.setName(text); });
    // textChanged carries no text and fires for programmatic changes too, so the note is compared
    // with the stored one and written only when it differs. With no style to show, nothing is
    // written.
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        if (m_editing.style() && m_editing.style()->note != m_note->toPlainText())
            m_editing.setNote(m_note->toPlainText());
    });

    // Type.
    auto *type = new Panel(list);
    type->stack()->addWidget(sectionHeader(T(QStringLiteral("Type")), type));
    m_font = new QComboBox(type);
    m_font->setMaximumWidth(170);
    // Long family names are cut rather than widening the column.
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Together with the size policy this bases the width hint on about six characters, whatever
    // the longest family name is.
    m_font->setMinimumContentsLength(6);
    m_font->addItems(StylePropertiesEditing::fontFamilies());
    // activated reports only a choice made by the user, so selecting an index in code does not
    // store a font.
    connect(m_font, &QComboBox::activated, this, [this](int index) { m_editing.setFontName(m_font->itemText(index)); });
    type->stack()->addWidget(propertyRow(T(QStringLiteral("Font")), Attribute::fontName, m_font));

    auto *sizeBox = new QWidget(type);
    auto *sizeLine = new QHBoxLayout(sizeBox);
    sizeLine->setContentsMargins(0, 0, 0, 0);
    sizeLine->setSpacing(4);
    m_size = numberField(6, 96, sizeBox);
    sizeLine->addWidget(m_size);
    sizeLine->addWidget(ReportViewKit::label(T(QStringLiteral("pt")), Style::caption2, Tone::secondary,
                                             FontWeight::regular, sizeBox));
    // valueChanged fires while typing and also on setValue. Typing 120 into an emptied field
    // stores 1, then 12, then 120; refresh has to block the signal when it fills the field.
    connect(m_size, &QDoubleSpinBox::valueChanged, this, [this](double value) { m_editing.setFontSize(value); });
    // The box is passed rather than the field, so the "pt" unit is hidden together with the number
    // when the row is on Inherit.
    type->stack()->addWidget(propertyRow(T(QStringLiteral("Size")), Attribute::fontSize, sizeBox));

    m_weight = new QComboBox(type);
    m_weight->setMaximumWidth(120);
    // The order of these items must match the weights array below, and also the numeric values of
    // FontWeight, because refresh uses the stored weight directly as the index.
    for (const QString &weight : {QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("Semibold"),
                                  QStringLiteral("Bold")})
        m_weight->addItem(T(weight));
    connect(m_weight, &QComboBox::activated, this, [this](int index) {
        static const FontWeight weights[] = {FontWeight::regular, FontWeight::medium, FontWeight::semibold,
                                             FontWeight::bold};
        // Clamping keeps the array access in bounds for any index; -1, for example, would give
        // regular.
        m_editing.setFontWeight(weights[std::clamp(index, 0, 3)]);
    });
    type->stack()->addWidget(propertyRow(T(QStringLiteral("Weight")), Attribute::fontWeight, m_weight));

    m_italic = new QCheckBox(type);
    // toggled also fires on setChecked, which is why refresh blocks this box before filling it.
    connect(m_italic, &QCheckBox::toggled, this, [this](bool on) { m_editing.setItalic(on); });
    type->stack()->addWidget(propertyRow(T(QStringLiteral("Italic")), Attribute::isItalic, m_italic));
    column->addWidget(type);

    // Colour.
    auto *color = new Panel(list);
    color->stack()->addWidget(sectionHeader(T(QStringLiteral("Color")), color));
    m_text = colorWell(Attribute::textColor);
    color->stack()->addWidget(propertyRow(T(QStringLiteral("Text")), Attribute::textColor, m_text));
    m_fill = colorWell(Attribute::backgroundColor);
    color->stack()->addWidget(propertyRow(T(QStringLiteral("Fill")), Attribute::backgroundColor, m_fill));
    m_corner = numberField(0, 40, color);
    connect(m_corner, &QDoubleSpinBox::valueChanged, this, [this](double value) { m_editing.setCornerRadius(value); });
    // The whole row is kept, not just its field, because refresh hides it with label and switch
    // while the style has no fill.
    m_cornerRow = propertyRow(T(QStringLiteral("Corner")), Attribute::cornerRadius, m_corner);
    color->stack()->addWidget(m_cornerRow);
    color->stack()->addWidget(hint(T(QStringLiteral("A color left on Inherit follows the appearance, so the same form "
                                                    "stays readable in light and in dark.")),
                                   color));
    column->addWidget(color);

    // Worn by.
    auto *worn = new Panel(list);
    worn->stack()->addWidget(sectionHeader(T(QStringLiteral("Worn by")), worn));
    m_warning = new QWidget(worn);
    auto *warningLine = new QHBoxLayout(m_warning);
    warningLine->setContentsMargins(0, 0, 0, 0);
    warningLine->setSpacing(5);
    const QColor orange = LookColors::from(palette()).hue(LookColors::Hue::orange);
    auto *triangle = new QLabel(m_warning);
    triangle->setPixmap(QPixmap::fromImage(
        SymbolImage::image(QStringLiteral("exclamationmark.triangle"), QSize(12, 12), orange, devicePixelRatioF())));
    warningLine->addWidget(triangle, 0, Qt::AlignTop);
    QLabel *warningText =
        ReportViewKit::label(T(QStringLiteral("This style decides nothing yet, so applying it changes nothing.")),
                             Style::caption, Tone::primary, FontWeight::regular, m_warning);
    // Replaces the colour that came with the tone, so the text matches the triangle.
    ReportViewKit::setTextColor(warningText, orange);
    warningText->setWordWrap(true);
    warningLine->addWidget(warningText, 1);
    worn->stack()->addWidget(m_warning);

    auto *countLine = new QHBoxLayout;
    countLine->setSpacing(6);
    m_count = new QLabel(worn);
    LookFont countFont = LookFont::system(22, FontWeight::semibold);
    QFont digits = countFont.qfont();
    m_count->setFont(digits);
    // The large number and the smaller text beside it sit on one baseline instead of being centred
    // on each other.
    countLine->addWidget(m_count, 0, Qt::AlignBaseline);
    m_usage = ReportViewKit::label(QString(), Style::callout, Tone::secondary, FontWeight::regular, worn);
    countLine->addWidget(m_usage, 0, Qt::AlignBaseline);
    countLine->addStretch(1);
    worn->stack()->addLayout(countLine);
    m_sentence = ReportViewKit::label(QString(), Style::caption, Tone::secondary, FontWeight::regular, worn);
    m_sentence->setWordWrap(true);
    worn->stack()->addWidget(m_sentence);

    auto *tilesBlock = new QVBoxLayout;
    tilesBlock->setSpacing(5);
    QLabel *defaultFor = ReportViewKit::label(T(QStringLiteral("Default for")).toUpper(), Style::caption2,
                                              Tone::tertiary, FontWeight::medium, worn);
    tilesBlock->addWidget(defaultFor);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(5);
    // refresh walks the same list and uses the tile it finds without a null check, so every
    // offered kind must get its tile here.
    for (FormObjectKind kind : StylePropertiesEditing::offeredKinds()) {
        auto *tile = new QToolButton(worn);
        tile->setFixedSize(24, 22);
        tile->setAutoRaise(true);
        tile->setCursor(Qt::PointingHandCursor);
        // The kind is captured by value, since the loop variable is gone by the time the tile is
        // clicked.
        connect(tile, &QToolButton::clicked, this, [this, kind] { m_editing.toggleDefault(kind); });
        m_tiles.insert(int(kind), tile);
        tiles->addWidget(tile);
    }
    tiles->addStretch(1);
    tilesBlock->addLayout(tiles);
    worn->stack()->addLayout(tilesBlock);
    column->addWidget(worn);
    column->addStretch(1);
    m_pages->addWidget(list);

    // Connected only after all widgets exist, because refresh uses them without null checks. Forms
    // and reports matter here for the usage count alone.
    connect(&styles, &WorkspaceDocument::changed, this, &StyleProperties::refresh);
    connect(&forms, &WorkspaceDocument::changed, this, &StyleProperties::refresh);
    connect(&reports, &WorkspaceDocument::changed, this, &StyleProperties::refresh);
    refresh();
}

// Builds label, Inherit/Set switch and control in one line and registers the last two under the
// same attribute key. refresh walks the switches and looks up each control by that key, so a row
// built any other way would not follow the style. The control is reparented to the row, so callers
// may create it under another parent.
QWidget *StyleProperties::propertyRow(const QString &label, Attribute attribute, QWidget *control)
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel *title = ReportViewKit::label(label, Style::caption, Tone::primary, FontWeight::regular, row);
    title->setFixedWidth(labelWidth);
    line->addWidget(title);
    auto *choice = new SoftSegments({T(QStringLiteral("Inherit")), T(QStringLiteral("Set"))}, {inheritValue, setValue},
                                    inheritValue, row);
    // Fixed at its natural width so that the switches do not stretch and the controls after them
    // start at the same place in each row.
    choice->setFixedWidth(choice->sizeHint().width());
    // Choosing Set stores the attribute's starting value at once, and choosing Inherit removes it;
    // the control itself is shown or hidden later by refresh.
    connect(choice, &SoftSegments::valueChosen, this,
            [this, attribute](const QString &value) { m_editing.setIsSet(attribute, value == setValue); });
    line->addWidget(choice);
    control->setParent(row);
    line->addWidget(control);
    line->addStretch(1);
    // Keeps a row on Inherit, whose control is hidden, from shrinking to the height of its label.
    row->setMinimumHeight(26);
    m_switches.insert(int(attribute), choice);
    m_controls.insert(int(attribute), control);
    return row;
}

QPushButton *StyleProperties::colorWell(Attribute attribute)
{
    auto *well = new QPushButton(this);
    well->setFixedSize(44, 22);
    well->setCursor(Qt::PointingHandCursor);
    connect(well, &QPushButton::clicked, this, [this, attribute] { pickColor(attribute); });
    return well;
}

// Handles both wells: textColor is edited as text, and any other attribute is treated as the fill.
// The dialog opens on the colour the well shows, which is the starting colour if nothing is
// stored.
void StyleProperties::pickColor(Attribute attribute)
{
    const bool isText = attribute == Attribute::textColor;
    const QColor current = isText ? m_editing.textColor() : m_editing.backgroundColor();
    const QColor picked = QColorDialog::getColor(current, this, isText ? T(QStringLiteral("Text")) : T(QStringLiteral("Fill")));
    // The dialog returns an invalid colour when it is cancelled; the style then stays as it was.
    if (!picked.isValid())
        return;
    if (isText)
        m_editing.setTextColor(picked);
    else
        m_editing.setBackgroundColor(picked);
}

// Draws the tile's whole face into an icon: accent ground when this style is the kind's default,
// faint label tint when it is not. It has to be called again whenever that state changes, as
// refresh does.
void StyleProperties::paintTile(QToolButton *tile, FormObjectKind kind, bool isOn) const
{
    const LookColors colors = LookColors::from(palette());
    const qreal ratio = devicePixelRatioF();
    // The image is allocated in device pixels but painted in logical ones. At a ratio of 2 it
    // holds 48 by 44 pixels, while the drawing below still works in 24 by 22.
    QImage image(QSize(24, 22) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = isOn ? colors.accent : colors.label;
    if (!isOn)
        fill.setAlphaF(0.06f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, 24, 22), 5, 5);
    // Centred on the tile: (24 - 11) / 2 = 6.5 from the left and (22 - 11) / 2 = 5.5 from the top.
    SymbolImage::paint(painter, QRectF(6.5, 5.5, 11, 11), kind.symbol(), isOn ? colors.onAccent : colors.secondaryLabel);
    // Painting must be finished before the image is turned into a pixmap.
    painter.end();
    tile->setIcon(QIcon(QPixmap::fromImage(image)));
    tile->setIconSize(QSize(24, 22));
    // Without border and padding the icon can fill the button, which has the same 24 by 22 size.
    tile->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
}

bool StyleProperties::showsPlaceholder() const
{
    return m_pages->currentIndex() == 0;
}

// Changing the selection does not touch any document, so no changed signal would follow and the
// refresh is made here.
void StyleProperties::setStyleID(const std::optional<QUuid> &id)
{
    m_editing.setStyleID(id);
    refresh();
}

// Fills the controls from the stored style without writing back. The signal blockers are
// essential: an inherited size is shown as 13, and if setValue(13) were allowed to signal,
// setFontSize would store 13 and turn Inherit into Set. With no style, only the page is switched
// and the hidden controls keep their old contents.
void StyleProperties::refresh()
{
    const std::optional<ObjectStyle> style = m_editing.style();
    m_pages->setCurrentIndex(style ? 1 : 0);
    if (!style)
        return;
    // Setting equal text again would move the cursor to the end while the user is typing in the
    // middle of the name.
    if (m_name->text() != style->name) {
        const QSignalBlocker block(m_name);
        m_name->setText(style->name);
    }
    // setPlainText resets the cursor and the undo history, so it runs only when the stored note
    // really differs.
    if (m_note->toPlainText() != style->note) {
        const QSignalBlocker block(m_note);
        m_note->setPlainText(style->note);
    }
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        const bool set = StylePropertiesEditing::isSet(*style, Attribute(it.key()));
        it.value()->setValue(set ? setValue : inheritValue);
        // Only the control is hidden; the label and switch stay, so the attribute can be set
        // again.
        m_controls.value(it.key())->setVisible(set);
    }
    {
        const QSignalBlocker block(m_font);
        // A family that is not installed stays stored; the menu then shows no choice.
        m_font->setCurrentIndex(m_font->findText(m_editing.fontName(), Qt::MatchExactly));
    }
    // While the user types, the field is left alone if its value already agrees. Setting 12 again
    // over a half-typed "12." would rewrite the text as a full two-decimal number under the
    // cursor.
    if (!m_size->hasFocus() || m_size->value() != m_editing.fontSize()) {
        const QSignalBlocker block(m_size);
        m_size->setValue(m_editing.fontSize());
    }
    {
        const QSignalBlocker block(m_weight);
        // Uses the enum value as the item index, which works only while FontWeight counts from 0
        // in the order regular, medium, semibold, bold.
        m_weight->setCurrentIndex(int(m_editing.fontWeight()));
    }
    {
        const QSignalBlocker block(m_italic);
        m_italic->setChecked(m_editing.isItalic());
    }
    // name() yields the colour as #RRGGBB, without alpha. The half-transparent grey border keeps a
    // well visible when its colour is close to the ground behind it.
    const auto paintWell = [](QPushButton *well, const QColor &color) {
        well->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid rgba(128,128,128,0.45); "
                                           "border-radius: 5px; }")
                                .arg(color.name()));
    };
    paintWell(m_text, m_editing.textColor());
    paintWell(m_fill, m_editing.backgroundColor());
    // The corner radius is offered only while a fill is set. Hiding the row leaves a stored radius
    // untouched.
    m_cornerRow->setVisible(style->backgroundColor.has_value());
    {
        const QSignalBlocker block(m_corner);
        m_corner->setValue(m_editing.cornerRadius());
    }

    m_warning->setVisible(style->decisions() == 0);
    // Counted anew from the current forms and reports on every refresh, so no cached number can go
    // stale.
    const int count = m_editing.usageCount(StyleUsage::of(m_forms.value(), m_reports.value()));
    m_count->setText(QString::number(count));
    m_usage->setText(StylePropertiesEditing::usageNoun(count));
    m_sentence->setText(m_editing.defaultSentence());
    // Face and tooltip both depend on whether the style is the default for the kind, so they are
    // renewed together.
    for (FormObjectKind kind : StylePropertiesEditing::offeredKinds()) {
        const bool on = m_editing.isDefault(kind);
        QToolButton *tile = m_tiles.value(int(kind));
        paintTile(tile, kind, on);
        tile->setToolTip(StylePropertiesEditing::tileHelp(kind, on));
    }
}

} // namespace brevastol

#include "moc_StyleProperties.cpp"
