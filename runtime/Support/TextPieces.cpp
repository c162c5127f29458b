/*
 * Splits text at grapheme boundaries and tests values by their stored type, in two independent
 * functions that keep no state.
 */
#include "Support/TextPieces.h"

#include <QTextBoundaryFinder>

namespace brevastol {

QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder starts at 0 and answers -1 past the last boundary, so an empty text gives an
    // empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

bool isNumericVariant(const QVariant &value)
{
    // The stored type alone decides: a text "12" is not numeric, though it converts.
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace brevastol
