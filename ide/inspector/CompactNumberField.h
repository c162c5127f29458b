#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace brevastol {

// A small labelled field for one number (a position, a size): the label in small type,
// then the number, right-aligned, as a whole number in the widget's locale. The field
// keeps the value it was given, so 12.6 shows as 13 and stays 12.6 until the developer
// commits other text; committed text is read in the same locale, and text that is no
// number puts the shown number back. It takes the width its container gives it.
class CompactNumberField : public QWidget {
    Q_OBJECT
public:
    CompactNumberField(const QString &label, double value = 0, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Sets the value; the text follows unless the developer is typing in the field.
    void setValue(double value);
    QString text() const;
    QLineEdit *lineEdit() const { return m_field; }

    // The number as the field shows it in a locale.
    static QString shown(double value, const QLocale &locale);

signals:
    // The developer committed text that reads as another number.
    void valueEdited(double value);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void commit();
    void showValue();

    double m_value = 0;
    QLabel *m_label = nullptr;
    QLineEdit *m_field = nullptr;
};

} // namespace brevastol
