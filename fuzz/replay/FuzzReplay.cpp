// Replays inputs through a fuzz target without the fuzzer:
//
//   FuzzReplay ‹target› ‹file or folder›…
//
// Every file (a folder's files in name order) goes to the target once, as libFuzzer would
// hand it over. A finding ends the program as it ends a fuzz run (an abort with the
// target's report); the name of the input is printed before it is read, so the failing one
// is the last name shown.
#include "FuzzReplay.h"
#include "TestProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "Usage: FuzzReplay TARGET FILE-OR-FOLDER...\n");
        return 2;
    }
    const brevastol::test::TestProcess process;
    qputenv("TZ", "UTC");
    qputenv("LC_ALL", "C.UTF-8");
    QCoreApplication application(argc, argv);

    const FuzzReplayTarget *target = nullptr;
    for (const FuzzReplayTarget &each : fuzzReplayTargets()) {
        if (std::strcmp(each.name, argv[1]) == 0)
            target = &each;
    }
    if (!target) {
        std::fprintf(stderr, "No fuzz target named %s.\n", argv[1]);
        return 2;
    }

    QStringList inputs;
    for (int i = 2; i < argc; ++i) {
        const QString given = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(given).isDir()) {
            const QDir folder(given);
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                inputs.append(folder.filePath(name));
        } else {
            inputs.append(given);
        }
    }
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "No inputs for %s.\n", target->name);
        return 1;
    }
    for (const QString &path : std::as_const(inputs)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s cannot be read.\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::printf("%s %s\n", target->name, qPrintable(QFileInfo(path).fileName()));
        std::fflush(stdout);
        target->testOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("%s: %lld inputs replayed\n", target->name, static_cast<long long>(inputs.size()));
    return 0;
}
