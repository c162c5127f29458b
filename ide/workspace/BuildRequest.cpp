/*
 * Gives each build request a fresh UUID, so the defaulted comparison tells repeated requests
 * apart.
 */
#include "workspace/BuildRequest.h"

namespace brevastol {

BuildRequest BuildRequest::make(BuildPipeline::Kind kind, bool autostart)
{
    return {QUuid::createUuid(), kind, autostart};
}

} // namespace brevastol
