#pragma once

namespace brevastol {

// Building an application from a project. So far only the kinds of build exist.
class BuildPipeline {
public:
    // A test build runs inside the development environment; a release build is handed out.
    enum class Kind { test, release };
};

} // namespace brevastol
