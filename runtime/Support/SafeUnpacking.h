#pragma once

#include "Support/BrevastolError.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace brevastol {

// Unpacks a zip archive that came from outside (an update from a server, an example
// shipped with the program) into a folder, refusing before anything is written every
// entry that could land outside it: an absolute path, "..", a hard link, a link whose
// target leads outside, or anything but files, folders and links. Links are checked once
// more as the file system resolves them. Set-user-id, set-group-id and sticky bits are
// dropped. The caller says in its own words what went wrong.
struct SafeUnpacking {
    struct Sentences {
        // The archive could not be read or written; the reason (it may be empty) goes with it.
        std::function<BrevastolError(const QString &reason)> damaged;
        // The entry at that path would land outside the folder.
        std::function<BrevastolError(const QString &path)> leadsOutside;
        // The entry at that path is neither a file, a folder nor a link.
        std::function<BrevastolError(const QString &path)> unsupported;
    };

    // Throws one of the sentences' errors; the folder is made when missing.
    static void unpack(const QByteArray &archive, const QString &folder, const Sentences &sentences);
};

} // namespace brevastol
