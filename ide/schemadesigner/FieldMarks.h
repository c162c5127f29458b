#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace brevastol {

struct Field;

// A row of tiny symbols telling a field's rules at a glance: required, unique, indexed,
// worked out by itself. The table cards and the field editor's list show it.
class FieldMarks : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        QString symbol;
        QString help;
        bool operator==(const Mark &) const = default;
    };
    static constexpr double symbolSize = 8;
    static constexpr double spacing = 3;

    // The marks of a field in their fixed order: asterisk, diamond, key, function.
    static QList<Mark> marks(const Field &field);

    explicit FieldMarks(const Field &field, QWidget *parent = nullptr);
};

} // namespace brevastol
