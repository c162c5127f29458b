#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace brevastol {

// One section of a settings page in the grouped style: a small header, a rounded group
// holding the rows (a title on the left, the control on the right), and a footer of
// explanations below it in the caption font.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString &header, QWidget *parent = nullptr);

    // A row with a title; returns the row, so a caller can hide it.
    QWidget *addRow(const QString &title, QWidget *field);
    QWidget *addRow(const QString &title, QLayout *fields);
    // A row that is one control (a toggle, a button pushed to the trailing edge).
    QWidget *addRow(QWidget *whole);
    // A wrapping footer text; `markdown` reads it as inline Markdown (bold, links).
    QLabel *addFooterText(const QString &text, bool markdown = false);
    // Across the footer's width, or at its leading edge at the width it asks for (a link).
    void addFooterWidget(QWidget *widget, Qt::Alignment alignment = {});
    // A wrapping text in the footer's look, for rows and footers alike.
    static QLabel *captionText(const QString &text, QWidget *parent = nullptr);

private:
    QWidget *m_group = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QVBoxLayout *m_footer = nullptr;
};

} // namespace brevastol
