#pragma once

#include <QList>
#include <memory>
#include <optional>
#include <variant>

namespace brevastol {

class BrevastolRecord;

// One entry of a record's relationship cache: what one relationship led to when it
// was last followed. The cache holds these records strongly while the entry stays.
struct RelationshipCacheEntry {
    // The record a to-one step reached; null when it was looked up and there is none.
    struct ToOne {
        std::shared_ptr<BrevastolRecord> record;
        bool operator==(const ToOne &) const = default;
    };
    // The records a to-many step reached, in the order they were found.
    struct ToMany {
        QList<std::shared_ptr<BrevastolRecord>> records;
        bool operator==(const ToMany &) const = default;
    };

    std::variant<ToOne, ToMany> entry;

    static RelationshipCacheEntry toOne(std::shared_ptr<BrevastolRecord> record) { return {ToOne{std::move(record)}}; }
    static RelationshipCacheEntry toMany(QList<std::shared_ptr<BrevastolRecord>> records)
    {
        return {ToMany{std::move(records)}};
    }
    bool isToOne() const { return std::holds_alternative<ToOne>(entry); }

    // The cached answer of a to-one entry (a null record when there was none); nothing for
    // a to-many entry.
    std::optional<std::shared_ptr<BrevastolRecord>> toOneRecord() const
    {
        if (const auto *one = std::get_if<ToOne>(&entry))
            return one->record;
        return std::nullopt;
    }
    // The cached records of a to-many entry; nothing for a to-one entry.
    std::optional<QList<std::shared_ptr<BrevastolRecord>>> toManyRecords() const
    {
        if (const auto *many = std::get_if<ToMany>(&entry))
            return many->records;
        return std::nullopt;
    }

    bool operator==(const RelationshipCacheEntry &) const = default;
};

} // namespace brevastol
