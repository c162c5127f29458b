// An SQL dump as an import reads it: the text in its detected encoding, then every statement.
#include "FuzzSupport.h"

#include "Transfer/Formats/DelimitedText.h"
#include "Transfer/Formats/SQLDump.h"

// Decodes the bytes once, splits the text into statements and problems, then checks both lists;
// text that yields neither passes without a check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    const QByteArray bytes = fuzz::bytes(data, size);
    fuzz::run([&] {
        const QString text = DelimitedText::decode(bytes, TransferEncoding::detected(bytes));
        const SQLDump::Reading reading = SQLDump::read(text);
        for (const SQLDump::Statement &statement : reading.statements) {
            // A statement naming no columns may carry any number of values; one naming 2 must
            // carry exactly 2, so pairing them by index stays within both lists.
            fuzz::expect(statement.columns.isEmpty() || statement.columns.size() == statement.values.size(),
                         "a statement with named columns has a value for each");
            // Lines count from 1, so a 0 fails here.
            fuzz::expect(statement.line >= 1, "a statement starts on a line of the file");
        }
        for (const SQLDump::Problem &problem : reading.problems)
            fuzz::expect(problem.line >= 1 && !problem.message.isEmpty(), "a problem names its line and what is wrong");
    });
    return 0;
}
