/*
 * Fills a form with the shared format settings and translates between combo box positions and
 * option values. User choices leave as signals, while display writes options into the controls and
 * picks the rows that apply to the format. The controls keep no options of their own, so the owner
 * has to call display for a changed format to alter the visible rows.
 */
#include "Transfer/Views/TransferFormatControls.h"

#include "Support/RuntimeText.h"
#include "Transfer/TransferDialogChoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>

namespace brevastol {

TransferFormatControls::TransferFormatControls(QFormLayout *form, QWidget *parent) : QObject(parent), m_form(form)
{
    // Items are added in the order of allCases, so a box index can be used directly as an index
    // into that list, here and in display. The encodings work the same way.
    m_format = new QComboBox(parent);
    for (const TransferFormat format : TransferFormat::allCases())
        m_format->addItem(format.displayName());
    m_encoding = new QComboBox(parent);
    for (const TransferEncoding encoding : TransferEncoding::allCases())
        m_encoding->addItem(encoding.displayName());
    m_delimiter = new QComboBox(parent);
    // The separator itself is stored as item data, since the visible title is translated.
    for (const TransferDialogChoices::Delimiter &choice : TransferDialogChoices::delimiters())
        m_delimiter->addItem(T(choice.title), choice.value);
    m_header = new QCheckBox(T(QStringLiteral("First row names the columns")), parent);
    form->addRow(QStringLiteral("Format"), m_format);
    form->addRow(QStringLiteral("Encoding"), m_encoding);
    form->addRow(QStringLiteral("Separated by"), m_delimiter);
    form->addRow(QString(), m_header);

    connect(m_format, &QComboBox::activated, this,
            [this](int index) { emit formatChosen(TransferFormat::allCases().at(index)); });
    connect(m_encoding, &QComboBox::activated, this,
            [this](int index) { emit encodingChosen(TransferEncoding::allCases().at(index)); });
    connect(m_delimiter, &QComboBox::activated, this,
            [this](int index) { emit delimiterChosen(m_delimiter->itemData(index).toString()); });
    // Unlike `activated`, which only a user's choice emits, `toggled` also fires on setChecked, so
    // display has to block it.
    connect(m_header, &QCheckBox::toggled, this, &TransferFormatControls::headerRowChosen);
}

void TransferFormatControls::display(const TransferOptions &options)
{
    const QSignalBlocker formatBlocker(m_format);
    const QSignalBlocker encodingBlocker(m_encoding);
    const QSignalBlocker delimiterBlocker(m_delimiter);
    const QSignalBlocker headerBlocker(m_header);
    m_format->setCurrentIndex(int(TransferFormat::allCases().indexOf(options.format)));
    m_encoding->setCurrentIndex(int(TransferEncoding::allCases().indexOf(options.encoding)));
    // A separator none of the four choices stands for is kept and shows no choice.
    const std::optional<qsizetype> delimiter = TransferDialogChoices::delimiterIndex(options.delimiter);
    m_delimiter->setCurrentIndex(delimiter ? int(*delimiter) : -1);
    m_header->setChecked(options.hasHeaderRow);
    // Hides the label together with its control, so no orphaned label stays behind.
    m_form->setRowVisible(m_encoding, options.format.allowsEncodingChoice());
    m_form->setRowVisible(m_delimiter, options.format.isDelimited());
    m_form->setRowVisible(m_header, options.format.isDelimited());
}

} // namespace brevastol

#include "moc_TransferFormatControls.cpp"
