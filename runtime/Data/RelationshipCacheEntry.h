#pragma once

#include <QList>
#include <algorithm>
#include <memory>
#include <optional>
#include <variant>

namespace brevastol {

class BrevastolRecord;

// One entry of a record's relationship cache: what one relationship led to when it
// was last followed. The cache holds its records weakly: an order and its customer each
// caching the other would otherwise keep both (and their session) alive for good. An
// entry whose records are gone answers nothing, and the relationship is followed again.
struct RelationshipCacheEntry {
    // The record a to-one step reached; none when it was looked up and there is none.
    struct ToOne {
        std::weak_ptr<BrevastolRecord> record;
        bool found = false;
    };
    // The records a to-many step reached, in the order they were found.
    struct ToMany {
        QList<std::weak_ptr<BrevastolRecord>> records;
    };

    // Spelled out: the alternatives' own defaults are not known yet where the variant is.
    std::variant<ToOne, ToMany> entry{ToOne{}};

    static RelationshipCacheEntry toOne(const std::shared_ptr<BrevastolRecord> &record)
    {
        return {ToOne{record, record != nullptr}};
    }
    static RelationshipCacheEntry toMany(const QList<std::shared_ptr<BrevastolRecord>> &records)
    {
        ToMany many;
        many.records.reserve(records.size());
        for (const auto &record : records)
            many.records.append(record);
        return {std::move(many)};
    }
    bool isToOne() const { return std::holds_alternative<ToOne>(entry); }

    // The cached answer of a to-one entry (a null record when there was none); nothing for
    // a to-many entry or when the record it reached is gone.
    std::optional<std::shared_ptr<BrevastolRecord>> toOneRecord() const
    {
        const auto *one = std::get_if<ToOne>(&entry);
        if (!one)
            return std::nullopt;
        if (!one->found)
            return std::shared_ptr<BrevastolRecord>();
        if (auto record = one->record.lock())
            return record;
        return std::nullopt;
    }
    // The cached records of a to-many entry; nothing for a to-one entry or when any of
    // its records is gone.
    std::optional<QList<std::shared_ptr<BrevastolRecord>>> toManyRecords() const
    {
        const auto *many = std::get_if<ToMany>(&entry);
        if (!many)
            return std::nullopt;
        QList<std::shared_ptr<BrevastolRecord>> records;
        records.reserve(many->records.size());
        for (const auto &weak : many->records) {
            auto record = weak.lock();
            if (!record)
                return std::nullopt;
            records.append(std::move(record));
        }
        return records;
    }

    // Entries are equal when they lead to the same records (gone ones compare by identity).
    bool operator==(const RelationshipCacheEntry &other) const
    {
        const auto same = [](const std::weak_ptr<BrevastolRecord> &a, const std::weak_ptr<BrevastolRecord> &b) {
            return !a.owner_before(b) && !b.owner_before(a);
        };
        if (const auto *one = std::get_if<ToOne>(&entry)) {
            const auto *otherOne = std::get_if<ToOne>(&other.entry);
            return otherOne && one->found == otherOne->found && same(one->record, otherOne->record);
        }
        const auto &many = std::get<ToMany>(entry);
        const auto *otherMany = std::get_if<ToMany>(&other.entry);
        return otherMany && many.records.size() == otherMany->records.size()
            && std::equal(many.records.cbegin(), many.records.cend(), otherMany->records.cbegin(), same);
    }
};

} // namespace brevastol
