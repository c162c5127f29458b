/*
 * Makes comparable keys from field values and sorts row positions by them. A key's kind is settled
 * when it is made, and a text gets its collation bytes at the same time. sortedPositions then
 * compares two rows field by field, and the first field whose keys are unequal decides.
 */
#include "Forms/Model/ListSortKey.h"

#include "Data/FieldCodec.h"
#include "Support/StableMergeSort.h"
#include "Support/TextPieces.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace brevastol {

namespace {

// Case and width do not count, accents do, and runs of digits compare as numbers:
// "file 9" comes before "File 10". One collator per thread and locale.
icu::Collator *collator()
{
    // The map owns the collators, so a returned pointer stays valid while its thread lives. A
    // change of the default locale leads to another entry, and a collator that could not be made
    // is not remembered, so it is tried again next time.
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    const std::string tag = QLocale().bcp47Name().toStdString();
    auto found = collators.find(tag);
    if (found != collators.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.c_str(), status);
    if (U_FAILURE(status)) {
        // ICU calls do nothing when handed a failed status, so it is cleared before the root
        // locale is used.
        status = U_ZERO_ERROR;
        locale = icu::Locale::getRoot();
    }
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !made)
        return nullptr;
    made->setStrength(icu::Collator::SECONDARY);
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collators.emplace(tag, std::move(made)).first->second.get();
}

QByteArray collationKey(const QString &text)
{
    icu::Collator *shared = collator();
    // Without a collator the folded bytes still give an order, but digits then compare as
    // characters: "10" comes before "9".
    if (!shared)
        return text.toCaseFolded().toUtf8();
    const icu::UnicodeString source(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    uint8_t buffer[256];
    // ICU returns the full length even when the buffer is too small. A key of 300 bytes is
    // therefore made a second time, into an array of exactly that size.
    const int32_t length = shared->getSortKey(source, buffer, int32_t(sizeof buffer));
    if (length <= int32_t(sizeof buffer))
        return QByteArray(reinterpret_cast<const char *>(buffer), length);
    QByteArray key(length, Qt::Uninitialized);
    shared->getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), length);
    return key;
}

} // namespace

ListSortKey::ListSortKey(const QVariant &value, std::optional<FieldType>)
{
    if (!value.isValid() || FieldCodec::isNullObject(value))
        return;
    const int type = value.metaType().id();
    if (type == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
        // An invalid date leaves the key empty.
        if (moment.isValid()) {
            m_kind = date;
            m_number = double(moment.toMSecsSinceEpoch());
        }
        return;
    }
    if (type == QMetaType::Bool || isNumericVariant(value)) {
        m_kind = number;
        m_number = value.toDouble();
        return;
    }
    if (type == QMetaType::QString) {
        QString textValue = value.toString();
        if (!textValue.isEmpty())
            *this = makeText(textValue);
    }
}

ListSortKey ListSortKey::makeNumber(double value)
{
    ListSortKey key;
    key.m_kind = number;
    key.m_number = value;
    return key;
}

ListSortKey ListSortKey::makeText(const QString &value)
{
    ListSortKey key;
    if (value.isEmpty())
        return key;
    key.m_kind = text;
    key.m_text = value;
    key.m_collation = collationKey(value);
    return key;
}

bool ListSortKey::operator==(const ListSortKey &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case number:
    case date: return m_number == other.m_number;
    // Texts that differ only in case are unequal here, though operator< puts neither first.
    case text: return m_text == other.m_text;
    case empty: return true;
    }
    return false;
}

bool ListSortKey::operator<(const ListSortKey &other) const
{
    // The empty tests come before the kind test; otherwise an empty key and a number would count
    // as unordered instead of the number coming first.
    if (m_kind == empty)
        return false;
    if (other.m_kind == empty)
        return true;
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == text) {
        const qsizetype shorter = std::min(m_collation.size(), other.m_collation.size());
        const int order = std::memcmp(m_collation.constData(), other.m_collation.constData(), size_t(shorter));
        // When one key is the beginning of the other, the shorter comes first.
        return order < 0 || (order == 0 && m_collation.size() < other.m_collation.size());
    }
    return m_number < other.m_number;
}

// Returns old row numbers in their new order. Keys lie row by row: with 2 sort fields, field 1 of
// row 3 is at 3 * 2 + 1 = 7.
std::vector<qsizetype> ListSortKey::sortedPositions(qsizetype rowCount, const std::vector<ListSortKey> &keys,
                                                   const QList<bool> &descending)
{
    std::vector<qsizetype> positions(size_t(std::max<qsizetype>(rowCount, 0)));
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = qsizetype(i);
    const size_t fieldCount = size_t(descending.size());
    if (fieldCount == 0 || positions.size() < 2)
        return positions;
    static const ListSortKey missing;
    auto keyAt = [&](qsizetype row, size_t field) -> const ListSortKey & {
        const size_t index = size_t(row) * fieldCount + field;
        // A row with too few keys sorts as if the absent ones were empty.
        return index < keys.size() ? keys[index] : missing;
    };
    // No strict weak ordering (a number and a text come neither before nor after each
    // other), so std::sort and std::stable_sort would be undefined here.
    stableMergeSort(positions, [&](qsizetype a, qsizetype b) {
        for (size_t field = 0; field < fieldCount; ++field) {
            const ListSortKey &keyA = keyAt(a, field);
            const ListSortKey &keyB = keyAt(b, field);
            if (keyA == keyB)
                continue;
            // Descending swaps the operands, which also brings empty keys to the front.
            return descending.at(qsizetype(field)) ? keyB < keyA : keyA < keyB;
        }
        return false;
    });
    return positions;
}

} // namespace brevastol
