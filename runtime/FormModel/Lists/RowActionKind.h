#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

class JsonReader;

// What a row action of a list or calendar does.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class RowActionKind {
public:
    enum Case : unsigned char { new_, duplicate, delete_, refresh, find, sort, printRecords, importRecords, exportRecords, script };

    constexpr RowActionKind(Case value = new_) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<RowActionKind> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<RowActionKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    // The English title looked up in the interface language of the running application.
    QString defaultTitle() const;
    // A system symbol name; not translated.
    QString defaultSymbol() const;
    // Duplicate and delete act on the selected rows; every other kind works without a selection.
    bool needsSelection() const;
    // 0: record commands, 1: commands that open a window of the runtime, 2: script actions.
    int railGroup() const;
    bool isEditor() const { return railGroup() == 1; }

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static RowActionKind read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(RowActionKind value, size_t seed = 0);

} // namespace brevastol
