#pragma once

// An empty project held in memory, for benchmarks of the development environment.
#include "Data/Presets/SavedSearch.h"
#include "Project/BrevastolProject.h"

namespace brevastol::bench {

inline BrevastolProject emptyProject()
{
    ProjectSettings settings;
    settings.name = QStringLiteral("Bench");
    settings.bundleIdentifier = QStringLiteral("com.example.bench");
    return BrevastolProject(QStringLiteral("/nonexistent/Bench.brevastol"), settings, Schema(), {}, {}, {}, {}, {}, {},
                            MenuBar::standard(), StyleSheet::empty(), {});
}

} // namespace brevastol::bench
