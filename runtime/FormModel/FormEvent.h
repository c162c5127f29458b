#pragma once

#include "FormModel/FormObjectKind.h"

#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

// The 25 events that scripts answer: eight of the form itself and those its objects offer.
// A script of an event that `canVeto` refuses by returning false.
class FormEvent {
public:
    enum Case : unsigned char {
        onOpen, onClose, onRecordLoaded, onBeforeSave, onSaved, onActivated, onDeactivated, onResized,
        onGettingFocus, onValidate, onChanged, onLosingFocus, onClick, onDoubleClick, onDropped, onSelectionChange,
        onRowDoubleClick, onRowsChanged, onCellChanged, onTimer, onAppointmentClick, onAppointmentDoubleClick,
        onAppointmentMoved, onNewAppointment, onDateRangeChanged
    };

    constexpr FormEvent(Case value = onOpen) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<FormEvent> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<FormEvent> fromRawValue(const QString &rawValue);
    // The form's own events, onOpen to onResized.
    static QList<FormEvent> formEvents();
    // The kind's main event; nothing for a kind that offers none.
    static std::optional<FormEvent> primary(FormObjectKind kind);

    QString rawValue() const;
    QString displayName() const { return rawValue(); }
    // The sentence the development environment shows for the event.
    QString explanation() const;
    bool canVeto() const;
    // What a new script file for this event starts with; the object defaults to "form".
    QString starterCode(const std::optional<QString> &objectName = std::nullopt) const;

private:
    Case m_case;
};

size_t qHash(FormEvent event, size_t seed = 0);

} // namespace brevastol
