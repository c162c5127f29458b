/*
 * Builds the two-line rows, grouped sections and small notes that a master-detail pane is put
 * together from. `addRow` puts a `Row` widget over an item of the pane's list and draws it as not
 * chosen. A `Row` does not listen to the selection, so callers run `showChoice` after the choice
 * is set or changed. Colours are taken from the palette at each call and baked into pixmaps,
 * palettes and style sheets, so a later palette change reaches a row only through another
 * `showChoice`.
 */
#include "databrowser/ListDetailKit.h"

#include "Kit/LookColors.h"
#include "Kit/Views/EditorMasterDetail.h"
#include "Kit/Views/SymbolImage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace brevastol::ListDetailKit {

// Without a parent the colours come from the default palette, since there is no widget to ask.
QLabel *note(const QString &text, QWidget *parent, bool tertiary, bool smaller)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    if (smaller)
        font.setPointSizeF(font.pointSizeF() - 1);
    label->setFont(font);
    const LookColors colors = LookColors::from(parent ? parent->palette() : QPalette());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, tertiary ? colors.tertiaryLabel : colors.secondaryLabel);
    label->setPalette(palette);
    return label;
}

namespace {

// The list's style sheet reaches the labels inside its rows and would put their palette
// back, so the colour is a style sheet of their own.
void setTextColor(QLabel *label, const QColor &color)
{
    // The fourth number is the alpha on Qt's 0 to 255 scale, so a translucent label colour keeps
    // its translucency: black at alpha 128 becomes `color: rgba(0, 0, 0, 128);`.
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha()));
}

// One row of the master list, which draws itself again when it is chosen or no longer is.
class Row : public QWidget {
public:
    // The symbol labels are created without pixmaps; `showChosen` has to run once before the row
    // is measured or shown.
    Row(const QString &symbol, const QColor &symbolColor, const QString &title, const QString &note,
        const QString &trailingSymbol, const QString &trailingHelp, QWidget *parent)
        : QWidget(parent), m_symbol(symbol), m_symbolColor(symbolColor), m_trailingSymbol(trailingSymbol)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 3, 6, 3);
        layout->setSpacing(7);
        m_icon = new QLabel(this);
        m_icon->setFixedWidth(14);
        layout->addWidget(m_icon);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(0);
        m_title = new QLabel(title, this);
        lines->addWidget(m_title);
        // The qualified name is needed because the parameter `note` hides the function of that
        // name.
        m_note = ListDetailKit::note(note, this, true, true);
        m_note->setWordWrap(false);
        lines->addWidget(m_note);
        layout->addLayout(lines, 1);
        if (!trailingSymbol.isEmpty()) {
            m_trailing = new QLabel(this);
            m_trailing->setToolTip(trailingHelp);
            layout->addWidget(m_trailing);
        }
        // Clicks fall through to the list beneath, which then selects the item; a row that took
        // them itself would block the choice.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // On the chosen row's accent ground everything reads in the colour made for it; the
    // symbols' own colours (the accent among them) would vanish there.
    void showChosen(bool chosen, const LookColors &colors)
    {
        // Pixmaps are rendered in device pixels, so the ratio is read again at each redraw.
        const qreal ratio = devicePixelRatioF();
        m_icon->setPixmap(QPixmap::fromImage(
            SymbolImage::image(m_symbol, QSize(13, 13), chosen ? colors.onAccent : m_symbolColor, ratio)));
        setTextColor(m_title, chosen ? colors.onAccent : colors.label);
        setTextColor(m_note, chosen ? colors.onAccent : colors.tertiaryLabel);
        if (m_trailing) {
            m_trailing->setPixmap(QPixmap::fromImage(SymbolImage::image(
                m_trailingSymbol, QSize(11, 11), chosen ? colors.onAccent : colors.tertiaryLabel, ratio)));
        }
    }

private:
    QString m_symbol;
    QColor m_symbolColor;
    QString m_trailingSymbol;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_note = nullptr;
    // Stays null when the row was given no trailing symbol, which `showChosen` checks for.
    QLabel *m_trailing = nullptr;
};

} // namespace

QListWidgetItem *addRow(EditorMasterDetail &pane, const QVariant &id, const QString &symbol, const QColor &symbolColor,
                        const QString &title, const QString &note, const QString &trailingSymbol,
                        const QString &trailingHelp)
{
    QListWidget *list = pane.list();
    QListWidgetItem *item = pane.addRow(QString(), id);
    item->setToolTip(title);
    auto *row = new Row(symbol, symbolColor, title, note, trailingSymbol, trailingHelp, list);
    // Comes before the size hint is taken: the pixmaps set here give the symbol labels their size,
    // and a trailing symbol would otherwise be left out of the row's width.
    row->showChosen(false, LookColors::from(list->palette()));
    // The list sets the widget inside the row's padding.
    item->setSizeHint(row->sizeHint() + QSize(2 * EditorMasterDetail::rowPaddingX, 2 * EditorMasterDetail::rowPaddingY));
    // From here the list owns the row widget and deletes it along with the item.
    list->setItemWidget(item, row);
    return item;
}

void showChoice(EditorMasterDetail &pane)
{
    QListWidget *list = pane.list();
    const LookColors colors = LookColors::from(list->palette());
    for (int index = 0; index < list->count(); ++index) {
        QListWidgetItem *item = list->item(index);
        // Items with no widget, or with one of another kind, are passed over. `Row` declares no
        // `Q_OBJECT`, so `qobject_cast` is not available for it.
        if (auto *row = dynamic_cast<Row *>(list->itemWidget(item)))
            row->showChosen(item->isSelected(), colors);
    }
}

// The caller gets two handles: the returned form layout inside the group takes the fields, while
// `box` receives the outer holder, so that placing or hiding it moves group and footer together.
// `box` is written unconditionally and must not be null; a null `footer` means no footer label is
// created.
QFormLayout *section(QWidget *parent, const QString &title, QWidget **box, QLabel **footer)
{
    auto *holder = new QWidget(parent);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto *group = new QGroupBox(title, holder);
    auto *form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    outer->addWidget(group);
    if (footer) {
        *footer = note(QString(), holder, false, true);
        (*footer)->setContentsMargins(4, 0, 4, 0);
        outer->addWidget(*footer);
    }
    *box = holder;
    return form;
}

} // namespace brevastol::ListDetailKit
