#include "FuzzSupport.h"

#include "Support/BrevastolError.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace brevastol::fuzz {

void run(const std::function<void()> &read)
{
    try {
        read();
    } catch (const BrevastolError &error) {
        // Formed as it would be shown, so a sentence whose arguments do not fit is caught too.
        const QString shown = error.description();
        if (error.englishMessage().trimmed().isEmpty() || shown.trimmed().isEmpty()) {
            std::fprintf(stderr, "A BrevastolError without a sentence (format \"%s\").\n",
                         qPrintable(error.englishFormat()));
            std::abort();
        }
    } catch (const std::exception &other) {
        std::fprintf(stderr, "An exception other than BrevastolError escaped the reader: %s\n", other.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "An exception of an unknown type escaped the reader.\n");
        std::abort();
    }
}

void expect(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "Property broken: %s\n", what);
        std::abort();
    }
}

} // namespace brevastol::fuzz

// The same surroundings as the tests: UTC, a plain locale, and an application object for
// code that asks for one.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication application(*argc, *argv);
    return 0;
}
