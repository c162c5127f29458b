#pragma once

#include "Data/Presets/TransferOptions.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QFormLayout;

namespace brevastol {

// The reading or writing settings both transfer dialogs show alike: the format, the
// encoding (for formats that have one), the separator and whether the first row names
// the columns (for delimited text). Choices are reported; the dialog's model decides.
class TransferFormatControls : public QObject {
    Q_OBJECT
public:
    // Adds its four rows to the form.
    TransferFormatControls(QFormLayout *form, QWidget *parent);

    // Shows the options without telling anyone; hidden rows keep their values.
    void display(const TransferOptions &options);

    QComboBox *formatBox() const { return m_format; }
    QComboBox *encodingBox() const { return m_encoding; }
    QComboBox *delimiterBox() const { return m_delimiter; }
    QCheckBox *headerBox() const { return m_header; }

signals:
    void formatChosen(TransferFormat format);
    void encodingChosen(TransferEncoding encoding);
    void delimiterChosen(const QString &delimiter);
    void headerRowChosen(bool hasHeaderRow);

private:
    QFormLayout *m_form;
    QComboBox *m_format;
    QComboBox *m_encoding;
    QComboBox *m_delimiter;
    QCheckBox *m_header;
};

} // namespace brevastol
