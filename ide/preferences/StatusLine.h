#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace brevastol {

// A symbol and a wrapping text beside it, both in one colour: the readiness line, the
// privacy note.
class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &text, const QColor &color);
    QString symbol() const { return m_symbol; }
    QString text() const;
    QColor color() const { return m_color; }

private:
    void paintSymbol();

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QString m_symbol;
    QColor m_color;
};

} // namespace brevastol
