#pragma once

#include <QJsonValue>
#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

namespace brevastol {

class FormEvent;
class JsonReader;

// The 27 kinds of objects a form holds, with what the system knows about each.
// Stored by its raw value, the case name; `allCases` is the declaration order.
class FormObjectKind {
public:
    enum Case : unsigned char {
        textField, passwordField, textArea, numberField, dateField, checkbox, popupMenu, recordField, label,
        image, button, list, box, tabs, radioGroup, segmented, progress, timer, separator, slider, stepper,
        searchField, fileWell, chart, card, sparkline, calendar
    };

    constexpr FormObjectKind(Case value = textField) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<FormObjectKind> allCases();
    // Exact, case-sensitive match of the raw values; any other text gives nothing.
    static std::optional<FormObjectKind> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    // The English name the development environment shows.
    QString displayName() const;
    QString symbol() const;
    // The frame size of a new object of this kind.
    QSizeF defaultSize() const;

    // The object holds a value in its window (a list: the chosen record; tabs: the selected page).
    bool hasValue() const;
    bool isBindable() const;
    bool takesRequired() const;
    bool takesCaption() const;
    bool takesPlaceholder() const;
    bool takesOwnText() const;
    bool takesSymbol() const;
    bool takesBorder() const;
    bool takesAlignment() const;
    bool readsRecords() const;
    // The object may name its table in the `listTable` setting.
    bool namesItsTable() const;
    // The object takes every click in its rectangle, so whatever lies under it cannot be reached.
    bool isOpaque() const;
    bool isContainer() const;

    // The events the kind offers, in the order of their script files.
    QList<FormEvent> events() const;

    // What the fill colour of a style does for an object of the kind: painted behind it,
    // the colour of the control itself, the start of a gradient face, or nothing.
    enum class FillMeaning : unsigned char { behind, fillsTheControl, gradient, ignored };
    FillMeaning fillMeaning() const;
    // Every kind but timer and separator follows a style.
    bool takesStyle() const;
    // The 25 kinds that take a style, in the order kind defaults are offered.
    static QList<FormObjectKind> styleableKinds();

    QJsonValue toJson() const { return rawValue(); }
    // Fails the reading for anything but one of the raw values.
    static FormObjectKind read(const JsonReader &reader);

private:
    Case m_case;
};

size_t qHash(FormObjectKind kind, size_t seed = 0);

} // namespace brevastol
