#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <utility>

class QLabel;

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

    // Drawn in the tertiary label colour.
    explicit FieldMarks(const Field &field, QWidget *parent = nullptr);

    // On a chosen row the marks take the row's highlighted text colour, as its symbol and
    // name do; the tertiary grey would all but vanish on the selection's ground.
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

private:
    QList<std::pair<QLabel *, QString>> m_symbols;
    QColor m_color;
};

} // namespace brevastol
