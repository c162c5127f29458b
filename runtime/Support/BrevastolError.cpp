/*
 * Builds the English sentence once, at construction, and the translated one at each call of
 * message. description extends the translated sentence with the script location and the technical
 * detail.
 */
#include "Support/BrevastolError.h"

#include "Support/RuntimeText.h"

namespace brevastol {

BrevastolError::BrevastolError(QString englishFormat, QStringList arguments,
                               std::optional<QString> technicalDetail,
                               std::optional<QString> scriptFile, std::optional<int> scriptLine)
    : m_englishFormat(std::move(englishFormat))
    , m_arguments(std::move(arguments))
    , m_technicalDetail(std::move(technicalDetail))
    , m_scriptFile(std::move(scriptFile))
    , m_scriptLine(scriptLine)
{
    // Without arguments the sentence is taken as it stands, so a lone "%" is never read as a placeholder.
    m_englishMessage = m_arguments.isEmpty() ? m_englishFormat
                                             : RuntimeText::format(m_englishFormat, m_arguments);
    // what hands out a pointer into these bytes, so they are kept in the error itself.
    m_what = m_englishMessage.toUtf8();
}

QString BrevastolError::message() const
{
    // The format is looked up before the arguments go in, so one translation serves whatever the
    // arguments are.
    const QString translated = RuntimeText::text(m_englishFormat);
    return m_arguments.isEmpty() ? translated : RuntimeText::format(translated, m_arguments);
}

QString BrevastolError::description() const
{
    QString result = message();
    if (m_scriptFile) {
        result += QStringLiteral(" (") + *m_scriptFile;
        if (m_scriptLine)
            result += QLatin1Char(':') + QString::number(*m_scriptLine);
        result += QLatin1Char(')');
    }
    if (m_technicalDetail)
        result += QLatin1Char('\n') + *m_technicalDetail;
    return result;
}

bool BrevastolError::operator==(const BrevastolError &other) const
{
    // The finished sentence and its bytes follow from the format and arguments, so they need no
    // comparison.
    return m_englishFormat == other.m_englishFormat && m_arguments == other.m_arguments
        && m_technicalDetail == other.m_technicalDetail && m_scriptFile == other.m_scriptFile
        && m_scriptLine == other.m_scriptLine;
}

} // namespace brevastol
