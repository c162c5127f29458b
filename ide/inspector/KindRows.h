#pragma once

#include "inspector/InspectorGroup.h"
#include "inspector/InspectorLook.h"

#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

namespace brevastol {

// Small pieces the kind groups' bodies share. A body is a KindBody whose `show` puts the
// stored values into its controls; the group's refresh calls it again.
class KindBody : public QWidget {
public:
    using Tint = QColor (*)(const QWidget &);

    std::function<void()> show;

    // Colours a label in a colour of the palette, again whenever the palette changes
    // (the desktop turning dark).
    static void tint(QLabel *label, Tint tint)
    {
        apply(label, tint);
        for (QWidget *each = label->parentWidget(); each; each = each->parentWidget()) {
            if (auto *body = dynamic_cast<KindBody *>(each)) {
                body->m_tints.append({label, tint});
                return;
            }
        }
    }

    static InspectorGroup::View view(QString structure, std::function<KindBody *()> make)
    {
        InspectorGroup::View view;
        view.structure = std::move(structure);
        view.make = [make = std::move(make)]() -> QWidget * {
            KindBody *body = make();
            if (body->show)
                body->show();
            return body;
        };
        view.refresh = [](QWidget *made) {
            auto *body = static_cast<KindBody *>(made);
            if (body->show)
                body->show();
        };
        return view;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::PaletteChange)
            return;
        for (const auto &[label, tint] : m_tints) {
            if (label)
                apply(label, tint);
        }
    }

private:
    static void apply(QLabel *label, Tint tint)
    {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, tint(*label->parentWidget()));
        label->setPalette(palette);
    }

    QList<std::pair<QPointer<QLabel>, Tint>> m_tints;
};

namespace KindRows {

// A small wrapping text under the controls, in the tertiary colour.
inline QLabel *note(const QString &text, QWidget *parent, double points = 10)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(InspectorLook::font(*parent, points));
    KindBody::tint(label, &InspectorLook::tertiary);
    return label;
}

// Leaves a field the developer is typing in as it is.
inline void setText(QLineEdit *field, const QString &text)
{
    if (field->hasFocus() || field->text() == text)
        return;
    const QSignalBlocker blocker(field);
    field->setText(text);
}

// Fills a menu with titled, tagged entries and selects the tag; a tag no entry has
// selects nothing.
inline void setEntries(QComboBox *menu, const QList<std::pair<QString, QString>> &entries, const std::optional<QString> &selected)
{
    const QSignalBlocker blocker(menu);
    bool same = menu->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = menu->itemText(i) == entries[i].first && menu->itemData(i).toString() == entries[i].second;
    if (!same) {
        menu->clear();
        for (const auto &[title, tag] : entries)
            menu->addItem(title, tag);
    }
    menu->setCurrentIndex(selected ? menu->findData(*selected) : -1);
}

} // namespace KindRows

} // namespace brevastol
