// Another program's export as the analysis before an import reads it: a FileMaker XML
// export or a JSON array of objects. The first byte picks the reader. Whatever the file
// holds, the proposal names every included column once, with a field name of its own.
#include "FuzzSupport.h"

#include "Transfer/Import/SourceAnalysis.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::Input input(data, size);
    const bool fileMaker = input.choice(2) == 0;
    const QByteArray bytes = input.rest();
    fuzz::run([&] {
        const SourceAnalysis::Result result = fileMaker ? SourceAnalysis::fromFileMaker(bytes)
                                                        : SourceAnalysis::fromJSON(bytes, QStringLiteral("import.json"));
        QSet<QString> names;
        for (const SourceAnalysis::Column &column : result.columns) {
            fuzz::expect(!column.field.name.isEmpty(), "every proposed field has a name");
            fuzz::expect(!names.contains(column.field.name.toLower()), "proposed field names differ");
            names.insert(column.field.name.toLower());
        }
        (void)result.storedPreview();
        (void)result.problems();
    });
    return 0;
}
