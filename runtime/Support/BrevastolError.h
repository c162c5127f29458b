#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace brevastol {

// The runtime's one error value. It keeps the English sentence as written (a
// format with one %@ per argument) and its arguments, so the sentence is
// translated when it is shown, not when it is thrown.
class BrevastolError : public std::exception {
public:
    explicit BrevastolError(QString englishFormat, QStringList arguments = {},
                            std::optional<QString> technicalDetail = std::nullopt,
                            std::optional<QString> scriptFile = std::nullopt,
                            std::optional<int> scriptLine = std::nullopt);

    const QString &englishMessage() const { return m_englishMessage; }
    const QString &englishFormat() const { return m_englishFormat; }
    const QStringList &arguments() const { return m_arguments; }
    const std::optional<QString> &technicalDetail() const { return m_technicalDetail; }
    const std::optional<QString> &scriptFile() const { return m_scriptFile; }
    const std::optional<int> &scriptLine() const { return m_scriptLine; }
    void setScriptFile(std::optional<QString> file) { m_scriptFile = std::move(file); }
    void setScriptLine(std::optional<int> line) { m_scriptLine = line; }

    // The sentence in the current interface language.
    QString message() const;
    // message, then the script location and the technical detail.
    QString description() const;
    QString localizedDescription() const { return description(); }

    // The English sentence, for code that only knows std::exception.
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const BrevastolError &other) const;

private:
    QString m_englishMessage;
    QString m_englishFormat;
    QStringList m_arguments;
    std::optional<QString> m_technicalDetail;
    std::optional<QString> m_scriptFile;
    std::optional<int> m_scriptLine;
    QByteArray m_what;
};

} // namespace brevastol
