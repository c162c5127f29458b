// The entries of an application's payload after its container has been opened: the input
// is a list of names and contents, each ended by a zero byte, handed to the reader exactly
// as the player hands it the opened container. (The container itself is sealed, so its
// bytes are fuzzed by ProtectedPayloadReader; this target reaches the name rules and every
// decoder behind them.) Whatever is accepted must keep its promises: forms, reports and
// searches under their own names, and only the nine languages among the translations.
#include "FuzzSupport.h"

#include "Data/Presets/SavedSearch.h"
#include "FormModel/FormDefinition.h"
#include "Player/ApplicationPayload.h"
#include "Reports/ReportDefinition.h"
#include "Scripting/Engine/ProtectedPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::Input input(data, size);
    QList<ProtectedPayload::Entry> entries;
    for (int count = 0; count < 64; ++count) {
        const QByteArray name = input.part();
        const QByteArray contents = input.part();
        if (name.isEmpty() && contents.isEmpty())
            break;
        entries.append(ProtectedPayload::Entry(QString::fromUtf8(name), contents));
    }
    ProjectSettings settings;
    settings.bundleIdentifier = QStringLiteral("org.example.fuzz");
    const ProtectedPayload container(entries);
    fuzz::run([&] {
        const ApplicationPayload payload = ApplicationPayload::read(settings, container);
        for (auto form = payload.forms.cbegin(); form != payload.forms.cend(); ++form)
            fuzz::expect(form.key() == form->name, "a form is kept under its own name");
        for (auto report = payload.reports.cbegin(); report != payload.reports.cend(); ++report)
            fuzz::expect(report.key() == report->name, "a report is kept under its own name");
        for (auto search = payload.searches.cbegin(); search != payload.searches.cend(); ++search)
            fuzz::expect(search.key() == search->name, "a search is kept under its own name");
        fuzz::expect(payload.translations.languages().size() <= 9, "only the nine languages are read");
    });
    return 0;
}
