#pragma once

#include "../shell/ShellTestSupport.h"

#include "CannedHttpServer.h"
#include "Scripting/Intelligence/IntelligenceTransport.h"
#include "Translations/ProjectTranslations.h"
#include "projecteditors/TranslationEditorModel.h"
#include "workspace/TranslationsDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brevastol::test {

using Language = RuntimeText::Language;
using Entry = ProjectTranslations::Entry;
using Provenance = ProjectTranslations::Provenance;

// A form about the table with a window title and `labels` labels: 1 + labels texts of that
// table's module, keyed forms/‹form›/label‹n›.text.
inline void addLabelForm(ProjectWorkspace &workspace, const QString &form, const QString &table, int labels)
{
    FormDefinition definition(form, form + QStringLiteral(" window"), WindowType::document, 620, 440, true);
    definition.boundTable = table;
    for (int index = 1; index <= labels; ++index) {
        const QString name = QStringLiteral("label") + QString::number(index);
        definition.objects.append(FormObject(name, name, FormObjectKind::label, 10, 10 + 24 * index, 200, 20, Anchors(),
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                             QStringLiteral("Label number ") + QString::number(index)));
    }
    QMap<QString, FormDefinition> forms = workspace.forms();
    forms.insert(form, definition);
    workspace.setForms(forms);
}

// Stores one entry in the project's translations, as a fill or the developer would.
inline void store(ProjectWorkspace &workspace, Language language, const QString &key, const Entry &entry)
{
    ProjectTranslations translations = workspace.project().translations;
    translations.set(entry, language, key);
    workspace.translationsDocument().set(translations);
}

// A chat answer of a model that speaks the OpenAI protocol, holding the strings as a JSON array.
inline QJsonObject chatAnswer(const QStringList &strings)
{
    const QString content = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(strings)).toJson());
    return {{QStringLiteral("choices"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                         {QStringLiteral("content"), content}}}}}}};
}

inline IntelligenceProvider loopbackModel(const CannedHttpServer &server)
{
    return IntelligenceProvider::openAICompatible(server.address() + QStringLiteral("/v1"), QStringLiteral("sk-test"),
                                                  QStringLiteral("gpt-test"));
}

} // namespace brevastol::test
