#pragma once

#include "build/BuildPipeline.h"

#include <QUuid>

namespace brevastol {

// Asks the project window for the build sheet, opened on one kind of build. Every request
// has its own id, so asking twice for the same kind is two requests.
struct BuildRequest {
    QUuid id;
    BuildPipeline::Kind kind = BuildPipeline::Kind::test;
    // Handed to the sheet as it comes: the toolbar's build buttons start at once.
    bool autostart = false;

    static BuildRequest make(BuildPipeline::Kind kind, bool autostart);

    bool operator==(const BuildRequest &) const = default;
};

} // namespace brevastol
