/*
 * Turns cell values into comparable keys and sorts rows by one or more of them. A key holds a kind
 * with either a number or a text, and a text also carries collation bytes, computed once so that
 * comparing needs no further collator call. Sorting then replaces the keys by compact ones, in
 * which texts are ranks, and orders row positions rather than the rows themselves.
 */
#include "FormModel/Lists/ListSortKey.h"

#include "Data/FieldCodec.h"
#include "Support/StableMergeSort.h"
#include "Support/TextPieces.h"

#include <QDateTime>
#include <QHash>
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
    // Being per thread, the map needs no lock. The default locale is looked up on each call, so a
    // change of locale picks another collator.
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    const std::string tag = QLocale().bcp47Name().toStdString();
    auto found = collators.find(tag);
    if (found != collators.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(tag.c_str(), status);
    if (U_FAILURE(status)) {
        // The failure must be cleared first, because ICU calls do nothing when handed a status
        // that already reports an error.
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
    if (!shared)
        return text.toCaseFolded().toUtf8();
    const icu::UnicodeString source(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
    uint8_t buffer[256];
    // ICU returns the full length needed even when the buffer is too small, so longer keys are
    // fetched by a second call into an array of exactly that size.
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
    // Returning early leaves the key at its defaults, as do an invalid date, an empty text and
    // value types not handled below. The kind follows from the value itself; the field type is not
    // used.
    if (!value.isValid() || FieldCodec::isNullObject(value))
        return;
    const int type = value.metaType().id();
    if (type == QMetaType::QDateTime) {
        const QDateTime moment = value.toDateTime();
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
    // Equality goes by exact spelling while order goes by collation, so "file" and "File" are
    // unequal yet neither comes before the other.
    case text: return m_text == other.m_text;
    case empty: return true;
    }
    return false;
}

bool ListSortKey::collationLess(const ListSortKey &a, const ListSortKey &b)
{
    // When one key is the beginning of the other, the shorter comes first.
    const qsizetype shorter = std::min(a.m_collation.size(), b.m_collation.size());
    const int order = std::memcmp(a.m_collation.constData(), b.m_collation.constData(), size_t(shorter));
    return order < 0 || (order == 0 && a.m_collation.size() < b.m_collation.size());
}

bool ListSortKey::operator<(const ListSortKey &other) const
{
    // Empty keys come after all others and are not ordered among themselves, so this test has to
    // precede the one for the other side.
    if (m_kind == empty)
        return false;
    if (other.m_kind == empty)
        return true;
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == text)
        return collationLess(*this, other);
    return m_number < other.m_number;
}

std::vector<qsizetype> ListSortKey::sortedPositions(qsizetype rowCount, const std::vector<ListSortKey> &keys,
                                                   const QList<bool> &descending)
{
    // The result lists former row numbers in sorted order, not the rank of each row. A negative
    // row count is treated as 0.
    std::vector<qsizetype> positions(size_t(std::max<qsizetype>(rowCount, 0)));
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = qsizetype(i);
    const size_t fieldCount = size_t(descending.size());
    if (fieldCount == 0 || positions.size() < 2)
        return positions;

    // A sort compares each row about log n times. The keys are first reduced to small
    // fixed-size values side by side, so a comparison reads one short stretch of memory
    // instead of following each text's collation and characters elsewhere on the heap;
    // with many rows those scattered reads, not the comparisons, were what grew.
    std::vector<CompactKey> compact(positions.size() * fieldCount);
    static const ListSortKey missing;
    for (size_t field = 0; field < fieldCount; ++field) {
        // Texts become their rank in collation order (equal collations share a rank) and
        // the number of their exact spelling, which equality needs.
        QHash<QString, quint32> spellings;
        std::vector<const ListSortKey *> distinct;
        for (size_t row = 0; row < positions.size(); ++row) {
            const size_t index = row * fieldCount + field;
            // Keys lie row by row: with 3 sort fields, field 1 of row 2 is at index 7. Where the
            // list is too short, a default key stands in.
            const ListSortKey &key = index < keys.size() ? keys[index] : missing;
            CompactKey &made = compact[index];
            made.kind = key.m_kind;
            if (key.m_kind != text) {
                made.value = key.m_number;
                continue;
            }
            const auto found = spellings.constFind(key.m_text);
            if (found != spellings.constEnd()) {
                made.spelling = *found;
                continue;
            }
            made.spelling = quint32(distinct.size());
            spellings.insert(key.m_text, made.spelling);
            // Just the first key of each spelling is kept, as a pointer into `keys`, which is not
            // changed during the sort.
            distinct.push_back(&key);
        }
        if (distinct.empty())
            continue;
        std::vector<quint32> byCollation(distinct.size());
        for (size_t i = 0; i < byCollation.size(); ++i)
            byCollation[i] = quint32(i);
        const auto collatesBefore = [&](quint32 a, quint32 b) { return collationLess(*distinct[a], *distinct[b]); };
        // std::sort is allowed here because only texts are compared, and the byte order of their
        // collations is a strict weak ordering.
        std::sort(byCollation.begin(), byCollation.end(), collatesBefore);
        std::vector<double> rank(distinct.size());
        double current = 0;
        for (size_t i = 0; i < byCollation.size(); ++i) {
            // After sorting, a neighbour either collates later or equally. For "b", "A" and "a"
            // the ranks become 1, 0 and 0.
            if (i > 0 && collatesBefore(byCollation[i - 1], byCollation[i]))
                current += 1;
            rank[byCollation[i]] = current;
        }
        // Ranks are known only once every row's text has been collected, hence a second pass.
        // Until then a text's compact key holds just its spelling number.
        for (size_t row = 0; row < positions.size(); ++row) {
            CompactKey &made = compact[row * fieldCount + field];
            if (made.kind == text)
                made.value = rank[made.spelling];
        }
    }
    std::vector<unsigned char> reversed(fieldCount);
    for (size_t field = 0; field < fieldCount; ++field)
        reversed[field] = descending.at(qsizetype(field));

    // No strict weak ordering (a number and a text come neither before nor after each
    // other), so std::sort and std::stable_sort would be undefined here.
    stableMergeSort(positions, [&](qsizetype a, qsizetype b) {
        const CompactKey *keyA = &compact[size_t(a) * fieldCount];
        const CompactKey *keyB = &compact[size_t(b) * fieldCount];
        for (size_t field = 0; field < fieldCount; ++field) {
            // The first field that differs decides, and later fields are read only after equal
            // ones.
            if (keyA[field] == keyB[field])
                continue;
            // Descending swaps the operands instead of negating the result. Negation would make
            // two keys that have no order each come before the other, and such rows would lose
            // their original order.
            return reversed[field] ? keyB[field] < keyA[field] : keyA[field] < keyB[field];
        }
        return false;
    });
    return positions;
}

} // namespace brevastol
