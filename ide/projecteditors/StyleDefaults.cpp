/*
 * Lets the user choose the default style for captions and for each styleable kind of form object,
 * and shows how many objects there are and whether they follow. The constructor builds one row per
 * kind and files its widgets in maps under int(kind); refresh() finds them there and fills them
 * from the two documents. A choice goes to m_editing and changes no other widget directly: the
 * page is filled again when a document reports a change.
 */
#include "projecteditors/StyleDefaults.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorViewKit.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"
#include "projecteditors/StyleUsage.h"
#include "workspace/FormsDocument.h"
#include "workspace/StylesDocument.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using Style = LookFont::TextStyle;

// A row's ground: a faint shade, or the page under the captions row.
class Band : public QWidget {
public:
    enum class Ground { none, tint, underPage };
    Band(Ground ground, QWidget *parent) : QWidget(parent), m_ground(ground) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Paints nothing, so the parent's background shows through.
        if (m_ground == Ground::none)
            return;
        // Read from the palette at each paint, so the shade follows a change of colours.
        const LookColors colors = LookColors::from(palette());
        // darker(108) divides the brightness by 1.08, so 200 becomes 185; a dark look takes the
        // stronger 130.
        QColor fill = m_ground == Ground::tint ? colors.label : colors.windowBackground.darker(colors.isDark ? 130 : 108);
        // The tint is barely there: a black label colour at 0.035 turns white from 255 to about
        // 246.
        fill.setAlphaF(m_ground == Ground::tint ? 0.035f : 0.5f);
        QPainter(this).fillRect(rect(), fill);
    }

private:
    Ground m_ground;
};

// A kind's symbol and name, in a slot of fixed width.
QWidget *titled(const QString &symbol, const QString &title, int width, QWidget *parent)
{
    auto *box = new QWidget(parent);
    // The same width in each kind's row starts the column after it at the same place.
    box->setFixedWidth(width);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(7);
    auto *glyph = new QLabel(box);
    // The parent supplies the colour and the pixel ratio, so it must not be null.
    glyph->setPixmap(QPixmap::fromImage(SymbolImage::image(symbol, QSize(15, 15), ReportViewKit::color(parent, Tone::secondary),
                                                           parent->devicePixelRatioF())));
    // Wider than the 15 of the symbol, so the names begin at one position whatever the symbol's
    // shape.
    glyph->setFixedWidth(18);
    line->addWidget(glyph);
    line->addWidget(ReportViewKit::label(title, Style::body, Tone::primary, FontWeight::regular, box));
    line->addStretch(1);
    return box;
}

} // namespace

// The documents are not owned by the page and have to outlive it, as refresh() reads them on each
// change.
StyleDefaults::StyleDefaults(StylesDocument &styles, FormsDocument &forms, UndoHistory &undo, QWidget *parent)
    : QWidget(parent), m_editing(styles, forms, undo), m_styles(styles), m_forms(forms)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 20);
    stack->setSpacing(0);
    outer->addWidget(EditorViewKit::verticalScroll(page));

    QLabel *explanation = ReportViewKit::label(
        T(QStringLiteral("An object that has not been given a style of its own follows its kind's default — including "
                         "the ones you make tomorrow. Anything typed into the inspector still wins over both.")),
        Style::callout, Tone::secondary, FontWeight::regular, page);
    explanation->setWordWrap(true);
    auto *explained = new QWidget(page);
    auto *explainedMargins = new QVBoxLayout(explained);
    explainedMargins->setContentsMargins(16, 16, 16, 16);
    explainedMargins->addWidget(explanation);
    stack->addWidget(explained);

    auto *captionRow = new Band(Band::Ground::underPage, page);
    auto *captionLine = new QHBoxLayout(captionRow);
    captionLine->setContentsMargins(16, 7, 16, 7);
    captionLine->setSpacing(12);
    captionLine->addWidget(titled(QStringLiteral("text.alignleft"), T(QStringLiteral("Captions")), 200, captionRow));
    QLabel *everyForm = ReportViewKit::label(T(QStringLiteral("every form")), Style::caption, Tone::tertiary,
                                             FontWeight::regular, captionRow);
    everyForm->setFixedWidth(90);
    everyForm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    captionLine->addWidget(everyForm);
    m_caption = picker(captionRow);
    // `activated` comes only from the user, not from setCurrentIndex, so filling the list in
    // refresh() never writes a style back.
    connect(m_caption, &QComboBox::activated, this, [this](int index) {
        // Copied out before the edit, because a document change it causes runs refresh(), which
        // clears this very list.
        const QVariant id = m_caption->itemData(index);
        // "None" carries no id, so its data is invalid and becomes nullopt, which stands for no
        // style.
        m_editing.setCaptionStyle(id.isValid() ? std::optional(id.toUuid()) : std::nullopt);
    });
    captionLine->addWidget(m_caption);
    captionLine->addStretch(1);
    stack->addWidget(captionRow);

    const QList<FormObjectKind> kinds = FormObjectKind::styleableKinds();
    // Rows at even positions are tinted, starting with the first; the others stay bare.
    for (qsizetype position = 0; position < kinds.size(); ++position) {
        const FormObjectKind kind = kinds.at(position);
        auto *row = new Band(position % 2 == 0 ? Band::Ground::tint : Band::Ground::none, page);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 5, 16, 5);
        line->setSpacing(12);
        line->addWidget(titled(kind.symbol(), kind.displayName(), 190, row));
        auto *count = new QLabel(row);
        QFont digits = LookFont::style(Style::caption).qfont();
        count->setFont(digits);
        // A fixed width with the number set to the right keeps the pickers in one column, however
        // many digits there are.
        count->setFixedWidth(46);
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(count);
        // The four maps share this key. refresh() uses what they return without a null check, so a
        // kind it visits needs an entry in each.
        m_counts.insert(int(kind), count);
        QComboBox *choice = picker(row);
        // Captures the kind and the picker by value, as both are locals of this loop pass.
        connect(choice, &QComboBox::activated, this, [this, kind, choice](int index) {
            const QVariant id = choice->itemData(index);
            m_editing.setDefaultStyle(kind, id.isValid() ? std::optional(id.toUuid()) : std::nullopt);
        });
        line->addWidget(choice);
        m_pickers.insert(int(kind), choice);
        // Made without a title; refresh() sets its text and tooltip and decides whether it shows.
        QPushButton *handSet = EditorViewKit::linkButton(QStringLiteral("arrow.uturn.backward"), QString(),
                                                         LookColors::from(palette()).accent, row);
        handSet->setFont(LookFont::system(10).qfont());
        connect(handSet, &QPushButton::clicked, this, [this, kind] { m_editing.followStyle(kind); });
        line->addWidget(handSet);
        m_handSet.insert(int(kind), handSet);
        // A tool button used as a label, because it draws an icon beside its text. Without focus
        // or mouse events it cannot be pressed.
        auto *following = new QToolButton(row);
        following->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        following->setAutoRaise(true);
        following->setFocusPolicy(Qt::NoFocus);
        following->setAttribute(Qt::WA_TransparentForMouseEvents);
        following->setIcon(SymbolImage::icon(QStringLiteral("checkmark"), ReportViewKit::color(this, Tone::secondary)));
        following->setIconSize(QSize(10, 10));
        following->setText(T(QStringLiteral("all following")));
        following->setFont(LookFont::system(10).qfont());
        ReportViewKit::setTextColor(following, ReportViewKit::color(this, Tone::secondary));
        line->addWidget(following);
        m_following.insert(int(kind), following);
        line->addStretch(1);
        stack->addWidget(row);
    }
    stack->addStretch(1);

    // Both documents matter: the styles fill the pickers and the forms give the counts.
    connect(&styles, &WorkspaceDocument::changed, this, &StyleDefaults::refresh);
    connect(&forms, &WorkspaceDocument::changed, this, &StyleDefaults::refresh);
    // The first fill. It has to come after the loop, since it looks up the widgets stored there.
    refresh();
}

QComboBox *StyleDefaults::picker(QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setFixedWidth(180);
    choice->setFont(LookFont::system(11).qfont());
    return choice;
}

void StyleDefaults::fillPicker(QComboBox *picker, const std::optional<QUuid> &chosen) const
{
    // Clearing and adding items moves the current index; blocked, so that no listener takes this
    // for a change of choice.
    const QSignalBlocker block(picker);
    picker->clear();
    picker->addItem(T(QStringLiteral("None")));
    // The separator takes index 1, so the styles start at 2: three of them sit at 2, 3 and 4.
    picker->insertSeparator(1);
    for (const ObjectStyle &style : m_styles.value().styles)
        picker->addItem(style.name, style.id);
    if (!chosen) {
        picker->setCurrentIndex(0);
        return;
    }
    // Searched by id, not by name, so renamed styles are still found and two with the same name
    // stay apart. A result of -1 means no entry has the id.
    const int index = picker->findData(*chosen);
    if (index >= 0) {
        picker->setCurrentIndex(index);
        return;
    }
    // A stored id that names no style any more: said so, until another choice replaces it.
    picker->addItem(T(QStringLiteral("Missing style")), *chosen);
    // Selects the entry just added at the end. With three styles the list then holds six entries,
    // counting "None" and the separator, and the index is 5. The id stays attached, so picking the
    // entry again stores the same id.
    picker->setCurrentIndex(picker->count() - 1);
}

void StyleDefaults::refresh()
{
    // Gathered once per refresh, so the counts and the status of the rows come from the same state
    // of the forms.
    const StyleUsage usage = StyleUsage::of(m_forms.value(), {});
    fillPicker(m_caption, m_editing.captionStyle());
    const QColor secondary = ReportViewKit::color(this, Tone::secondary);
    const QColor tertiary = ReportViewKit::color(this, Tone::tertiary);
    // Goes through the same list of kinds as the constructor, which is what makes the map lookups
    // succeed.
    for (FormObjectKind kind : FormObjectKind::styleableKinds()) {
        fillPicker(m_pickers.value(int(kind)), m_editing.defaultStyle(kind));
        const int objects = usage.objectCount(kind);
        QLabel *count = m_counts.value(int(kind));
        count->setText(StyleDefaultsEditing::countText(objects));
        // A count of zero is drawn fainter than the others.
        ReportViewKit::setTextColor(count, objects == 0 ? tertiary : secondary);
        count->setToolTip(StyleDefaultsEditing::countHelp(objects));
        const StyleDefaultsEditing::Status status = m_editing.status(kind, usage);
        QPushButton *handSet = m_handSet.value(int(kind));
        // This button and the "all following" mark depend on different values of one status, so at
        // most one shows. A hidden widget takes no room in the layout, so either appears right
        // after the picker.
        handSet->setVisible(status == StyleDefaultsEditing::Status::setByHand);
        handSet->setText(StyleDefaultsEditing::handSetTitle(usage.handSetCount(kind)));
        handSet->setToolTip(StyleDefaultsEditing::handSetHelp(usage.handSetCount(kind)));
        m_following.value(int(kind))->setVisible(status == StyleDefaultsEditing::Status::allFollowing);
    }
}

} // namespace brevastol

#include "moc_StyleDefaults.cpp"
