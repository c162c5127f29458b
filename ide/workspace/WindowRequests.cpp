/*
 * Holds what the window is asked to show or select, one independent field per request. A setter
 * stores its value through storeValue and then signals if it differs from the old one; whoever
 * shows the request reads it from the getter. Nothing here clears a request once it is served.
 */
#include "workspace/WindowRequests.h"

#include "workspace/StoredValue.h"

#include <utility>

namespace brevastol {

WindowRequests::WindowRequests(QObject *parent) : QObject(parent) {}

WindowRequests::~WindowRequests() = default;

void WindowRequests::setFieldEditorRequest(std::optional<FieldEditorRequest> fieldEditorRequest)
{
    if (storeValue(m_fieldEditorRequest, std::move(fieldEditorRequest)))
        emit fieldEditorRequestChanged();
}

void WindowRequests::setIsQuickOpening(bool isQuickOpening)
{
    if (storeValue(m_isQuickOpening, isQuickOpening))
        emit isQuickOpeningChanged();
}

void WindowRequests::setIsMovingIn(bool isMovingIn)
{
    if (storeValue(m_isMovingIn, isMovingIn))
        emit isMovingInChanged();
}

void WindowRequests::setRelationshipOffer(std::optional<RelationshipOffer> relationshipOffer)
{
    if (storeValue(m_relationshipOffer, std::move(relationshipOffer)))
        emit relationshipOfferChanged();
}

void WindowRequests::setBuildRequest(std::optional<BuildRequest> buildRequest)
{
    if (storeValue(m_buildRequest, std::move(buildRequest)))
        emit buildRequestChanged();
}

// Asking for the same object twice in a row signals once. To have it announced again the field
// must be emptied in between, which is a change with its own signal.
void WindowRequests::setRevealFormObject(std::optional<QString> revealFormObject)
{
    if (storeValue(m_revealFormObject, std::move(revealFormObject)))
        emit revealFormObjectChanged();
}

// Leaves the selected relationship as it is; a caller that wants only one of the two selected
// empties the other itself.
void WindowRequests::setSelectedTableID(std::optional<QString> selectedTableID)
{
    if (storeValue(m_selectedTableID, std::move(selectedTableID)))
        emit selectedTableIDChanged();
}

void WindowRequests::setSelectedRelationshipID(std::optional<QString> selectedRelationshipID)
{
    if (storeValue(m_selectedRelationshipID, std::move(selectedRelationshipID)))
        emit selectedRelationshipIDChanged();
}

void WindowRequests::setCanvasScale(double canvasScale)
{
    // The comparison is exact, so even the smallest difference in zoom is announced.
    if (storeValue(m_canvasScale, canvasScale))
        emit canvasScaleChanged();
}

} // namespace brevastol
