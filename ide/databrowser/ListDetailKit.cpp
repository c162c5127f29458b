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

QListWidgetItem *addRow(EditorMasterDetail &pane, const QVariant &id, const QString &symbol, const QColor &symbolColor,
                        const QString &title, const QString &note, const QString &trailingSymbol,
                        const QString &trailingHelp)
{
    QListWidget *list = pane.list();
    QListWidgetItem *item = pane.addRow(QString(), id);
    item->setToolTip(title);
    auto *row = new QWidget(list);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(7);
    auto *icon = new QLabel(row);
    icon->setFixedWidth(14);
    icon->setPixmap(QPixmap::fromImage(SymbolImage::image(symbol, QSize(13, 13), symbolColor, row->devicePixelRatioF())));
    layout->addWidget(icon);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    auto *titleLabel = new QLabel(title, row);
    lines->addWidget(titleLabel);
    QLabel *second = ListDetailKit::note(note, row, true, true);
    second->setWordWrap(false);
    lines->addWidget(second);
    layout->addLayout(lines, 1);
    if (!trailingSymbol.isEmpty()) {
        auto *trailing = new QLabel(row);
        const LookColors colors = LookColors::from(list->palette());
        trailing->setPixmap(
            QPixmap::fromImage(SymbolImage::image(trailingSymbol, QSize(11, 11), colors.tertiaryLabel, row->devicePixelRatioF())));
        trailing->setToolTip(trailingHelp);
        layout->addWidget(trailing);
    }
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    item->setSizeHint(row->sizeHint());
    list->setItemWidget(item, row);
    return item;
}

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
