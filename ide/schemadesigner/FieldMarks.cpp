/*
 * Shows a field's rules as a row of small tinted symbols with tooltips. The constructor takes the
 * marks from marks(), which can also be called without a widget, and setColor() paints them.
 */
#include "schemadesigner/FieldMarks.h"

#include "Kit/LookColors.h"
#include "Kit/Views/SymbolImage.h"
#include "Schema/Field.h"

#include <QHBoxLayout>
#include <QLabel>

namespace brevastol {

QList<FieldMarks::Mark> FieldMarks::marks(const Field &field)
{
    // The order is fixed, so a field that is required and indexed gives asterisk, then key.
    QList<Mark> marks;
    if (field.required)
        marks.append({QStringLiteral("asterisk"), QStringLiteral("Required")});
    if (field.unique)
        marks.append({QStringLiteral("diamond"), QStringLiteral("Unique")});
    if (field.indexed)
        marks.append({QStringLiteral("key"), QStringLiteral("Indexed")});
    if (field.isComputed())
        marks.append({QStringLiteral("function"), QStringLiteral("Works itself out")});
    return marks;
}

FieldMarks::FieldMarks(const Field &field, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(spacing));
    // Read only once: a field whose rules change needs a new widget.
    for (const Mark &mark : marks(field)) {
        auto *symbol = new QLabel(this);
        symbol->setToolTip(mark.help);
        symbol->setAlignment(Qt::AlignVCenter);
        row->addWidget(symbol);
        m_symbols.append({symbol, mark.symbol});
    }
    setColor(LookColors::from(palette()).tertiaryLabel);
}

void FieldMarks::setColor(const QColor &color)
{
    // Repeating the current colour costs nothing, so callers may set it on every refresh.
    if (color == m_color)
        return;
    m_color = color;
    for (const auto &[label, symbol] : m_symbols)
        label->setPixmap(QPixmap::fromImage(
            SymbolImage::image(symbol, QSize(int(symbolSize), int(symbolSize)), color, devicePixelRatioF())));
}

} // namespace brevastol

#include "moc_FieldMarks.cpp"
