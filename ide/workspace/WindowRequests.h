#pragma once

#include "workspace/BuildRequest.h"
#include "workspace/FieldEditorRequest.h"
#include "workspace/RelationshipOffer.h"

#include <QObject>
#include <QString>
#include <optional>

namespace brevastol {

// What the project window is asked to show beside the editors: the sheets (quick open,
// moving a project in, the field editor, a relationship offer, a build) and what the schema
// canvas and the form designer are to select, with the canvas's zoom.
//
// A write of a value equal to the stored one stores it without a signal, except for the
// fields without equality. Main thread only.
class WindowRequests : public QObject {
    Q_OBJECT
public:
    explicit WindowRequests(QObject *parent = nullptr);
    ~WindowRequests() override;

    const std::optional<FieldEditorRequest> &fieldEditorRequest() const { return m_fieldEditorRequest; }
    void setFieldEditorRequest(std::optional<FieldEditorRequest> fieldEditorRequest);
    bool isQuickOpening() const { return m_isQuickOpening; }
    void setIsQuickOpening(bool isQuickOpening);
    bool isMovingIn() const { return m_isMovingIn; }
    void setIsMovingIn(bool isMovingIn);
    const std::optional<RelationshipOffer> &relationshipOffer() const { return m_relationshipOffer; }
    void setRelationshipOffer(std::optional<RelationshipOffer> relationshipOffer);
    const std::optional<BuildRequest> &buildRequest() const { return m_buildRequest; }
    void setBuildRequest(std::optional<BuildRequest> buildRequest);
    const std::optional<QString> &revealFormObject() const { return m_revealFormObject; }
    void setRevealFormObject(std::optional<QString> revealFormObject);
    const std::optional<QString> &selectedTableID() const { return m_selectedTableID; }
    void setSelectedTableID(std::optional<QString> selectedTableID);
    const std::optional<QString> &selectedRelationshipID() const { return m_selectedRelationshipID; }
    void setSelectedRelationshipID(std::optional<QString> selectedRelationshipID);
    double canvasScale() const { return m_canvasScale; }
    void setCanvasScale(double canvasScale);

signals:
    void fieldEditorRequestChanged();
    void isQuickOpeningChanged();
    void isMovingInChanged();
    void relationshipOfferChanged();
    void buildRequestChanged();
    void revealFormObjectChanged();
    void selectedTableIDChanged();
    void selectedRelationshipIDChanged();
    void canvasScaleChanged();

private:
    std::optional<FieldEditorRequest> m_fieldEditorRequest;
    bool m_isQuickOpening = false;
    bool m_isMovingIn = false;
    std::optional<RelationshipOffer> m_relationshipOffer;
    std::optional<BuildRequest> m_buildRequest;
    std::optional<QString> m_revealFormObject;
    std::optional<QString> m_selectedTableID;
    std::optional<QString> m_selectedRelationshipID;
    double m_canvasScale = 1.0;
};

} // namespace brevastol
