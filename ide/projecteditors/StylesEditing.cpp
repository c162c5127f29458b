/*
 * Holds the selection and the style list's logic apart from the widgets. Each edit goes through
 * change, which copies the sheet, alters the copy and hands it to the document. The adding,
 * duplicating and deleting methods then move the selection, after the write, so whatever the write
 * sets off still sees the old one.
 */
#include "projecteditors/StylesEditing.h"

#include "Support/RuntimeText.h"
#include "workspace/StylesDocument.h"

#include <QStringList>
#include <algorithm>

namespace brevastol {

namespace {

QStringList namesOf(const StyleSheet &sheet)
{
    QStringList names;
    names.reserve(sheet.styles.size());
    for (const ObjectStyle &style : sheet.styles)
        names.append(style.name);
    return names;
}

} // namespace

StylesEditing::StylesEditing(StylesDocument &styles) : m_styles(styles) {}

const StyleSheet &StylesEditing::sheet() const
{
    return m_styles.value();
}

void StylesEditing::change(const std::function<void(StyleSheet &)> &edit)
{
    // The edit works on a copy, so the document's own value stays as it was until set receives the
    // finished sheet.
    StyleSheet sheet = m_styles.value();
    edit(sheet);
    m_styles.set(std::move(sheet));
}

void StylesEditing::selectFirstStyleIfNone()
{
    if (!m_selected && !sheet().styles.isEmpty())
        m_selected = sheet().styles.first().id;
}

void StylesEditing::addUsualSet()
{
    // The suggested list must not be empty, since its first style becomes the selection. The
    // assignment replaces every style already in the sheet.
    const QList<ObjectStyle> usual = StyleSheet::suggestedStyles();
    change([&usual](StyleSheet &sheet) { sheet.styles = usual; });
    m_selected = usual.first().id;
}

void StylesEditing::addNewStyle()
{
    ObjectStyle style(QUuid::createUuid(), ObjectStyle::uniqueName(QStringLiteral("Style"), namesOf(sheet())), QString());
    const QUuid id = style.id;
    change([&style](StyleSheet &sheet) { sheet.styles.append(style); });
    m_selected = id;
}

void StylesEditing::duplicateSelectedStyle()
{
    // The selection may name a style that is gone; then there is no source and nothing is written.
    const std::optional<ObjectStyle> source = sheet().style(m_selected);
    if (!source)
        return;
    ObjectStyle copy = *source;
    copy.id = QUuid::createUuid();
    copy.name = ObjectStyle::uniqueName(source->name, namesOf(sheet()));
    // The copy goes to the end of the list, not beside its source.
    change([&copy](StyleSheet &sheet) { sheet.styles.append(copy); });
    m_selected = copy.id;
}

void StylesEditing::deleteSelectedStyle()
{
    if (!m_selected)
        return;
    const QUuid id = *m_selected;
    const QList<ObjectStyle> &styles = sheet().styles;
    const auto found = std::find_if(styles.cbegin(), styles.cend(), [&id](const ObjectStyle &s) { return s.id == id; });
    // Measured before the removal, while the style still has a place. An id that is not found
    // counts as 0, so the first style is selected afterwards.
    const qsizetype position = found == styles.cend() ? 0 : qsizetype(found - styles.cbegin());
    change([&id](StyleSheet &sheet) { sheet.remove(id); });
    const QList<ObjectStyle> &left = sheet().styles;
    if (left.isEmpty())
        m_selected.reset();
    else
        m_selected = left.at(std::min(position, left.size() - 1)).id;
}

QList<StylesEditing::Row> StylesEditing::rows() const
{
    QList<Row> rows;
    const StyleSheet &sheet = this->sheet();
    rows.reserve(sheet.styles.size());
    for (const ObjectStyle &style : sheet.styles) {
        rows.append({style, style.name.isEmpty() ? T(QStringLiteral("Unnamed")) : style.name, style.essence(),
                     int(sheet.kinds(style.id).size())});
    }
    return rows;
}

QString StylesEditing::badgeHelp(int kinds)
{
    return kinds == 1 ? T(QStringLiteral("The default for %@ kind of object"), kinds)
                      : T(QStringLiteral("The default for %@ kinds of object"), kinds);
}

ObjectStyle StylesEditing::rowNameStyle(const ObjectStyle &style)
{
    ObjectStyle shown = style;
    shown.fontSize = std::min(style.fontSize.value_or(13), 15.0);
    shown.backgroundColor.reset();
    return shown;
}

double StylesEditing::swatchCornerRadius(const ObjectStyle &style)
{
    // The upper limit is half the side of the 26 point swatch, where the corners meet in a circle.
    return std::clamp(style.cornerRadius.value_or(6), 0.0, 13.0);
}

} // namespace brevastol
