#include "workspace/WindowRequests.h"

#include <utility>

namespace brevastol {

namespace {

// Stores the value; true when it differs from the one it replaced.
template <typename T>
bool store(T &field, T value)
{
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

WindowRequests::WindowRequests(QObject *parent) : QObject(parent) {}

WindowRequests::~WindowRequests() = default;

void WindowRequests::setFieldEditorRequest(std::optional<FieldEditorRequest> fieldEditorRequest)
{
    if (store(m_fieldEditorRequest, std::move(fieldEditorRequest)))
        emit fieldEditorRequestChanged();
}

void WindowRequests::setIsQuickOpening(bool isQuickOpening)
{
    if (store(m_isQuickOpening, isQuickOpening))
        emit isQuickOpeningChanged();
}

void WindowRequests::setIsMovingIn(bool isMovingIn)
{
    if (store(m_isMovingIn, isMovingIn))
        emit isMovingInChanged();
}

void WindowRequests::setRelationshipOffer(std::optional<RelationshipOffer> relationshipOffer)
{
    if (store(m_relationshipOffer, std::move(relationshipOffer)))
        emit relationshipOfferChanged();
}

void WindowRequests::setBuildRequest(std::optional<BuildRequest> buildRequest)
{
    if (store(m_buildRequest, std::move(buildRequest)))
        emit buildRequestChanged();
}

void WindowRequests::setRevealFormObject(std::optional<QString> revealFormObject)
{
    if (store(m_revealFormObject, std::move(revealFormObject)))
        emit revealFormObjectChanged();
}

void WindowRequests::setSelectedTableID(std::optional<QString> selectedTableID)
{
    if (store(m_selectedTableID, std::move(selectedTableID)))
        emit selectedTableIDChanged();
}

void WindowRequests::setSelectedRelationshipID(std::optional<QString> selectedRelationshipID)
{
    if (store(m_selectedRelationshipID, std::move(selectedRelationshipID)))
        emit selectedRelationshipIDChanged();
}

void WindowRequests::setCanvasScale(double canvasScale)
{
    if (store(m_canvasScale, canvasScale))
        emit canvasScaleChanged();
}

} // namespace brevastol
