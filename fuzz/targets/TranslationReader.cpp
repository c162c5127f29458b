// A project's translation file: the bytes of one ‹code›.json below "translations", read
// the way a project is opened (the whole folder at once), and the same bytes handed to
// the reader of a single entry. The first byte picks the language and the folder the
// file lies in. Whatever is read must write and read back the same.
#include "FuzzSupport.h"

#include "Support/RuntimeText.h"
#include "Translations/ProjectTranslations.h"
#include "Translations/TranslationFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    // One project folder for every input: the file is placed, read and taken away again.
    static QTemporaryDir project;
    fuzz::Input input(data, size);
    const QList<RuntimeText::Language> languages = RuntimeText::allCases();
    const RuntimeText::Language language = languages.at(qsizetype(input.choice(size_t(languages.size()))));
    static const QStringList folders = {QStringLiteral("application"), QStringLiteral("tables/Customers"),
                                        QStringLiteral("tables/%2F"), QString()};
    const QString folder = folders.at(qsizetype(input.choice(size_t(folders.size()))));
    const QByteArray bytes = input.rest();

    const QString place = QDir(project.filePath(TranslationFiles::folderName())).filePath(folder);
    QDir().mkpath(place);
    QFile file(QDir(place).filePath(RuntimeText::rawValue(language) + QStringLiteral(".json")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    file.close();
    fuzz::run([&] {
        const ProjectTranslations translations = TranslationFiles::read(project.path());
        for (const RuntimeText::Language other : translations.languages())
            fuzz::expect(other == language, "only the file's own language is read");
        for (auto table = translations.entries().constBegin(); table != translations.entries().constEnd(); ++table) {
            for (auto entry = table->constBegin(); entry != table->constEnd(); ++entry) {
                fuzz::expect(ProjectTranslations::Entry::fromJson(QJsonValue(entry->toJson())) == *entry,
                             "an entry read writes back and reads back the same");
                (void)ProjectTranslations::state(*entry, entry->source);
            }
        }
        (void)translations.scriptTexts(language, RuntimeText::Language::english);
    });
    file.remove();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        fuzz::run([&] {
            const ProjectTranslations::Entry entry = ProjectTranslations::Entry::fromJson(value);
            fuzz::expect(ProjectTranslations::Entry::fromJson(QJsonValue(entry.toJson())) == entry,
                         "an entry read writes back and reads back the same");
        });
    }
    return 0;
}
