#pragma once

#include "projecteditors/StylePreviewSamples.h"

#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;

namespace brevastol {

class BackgroundPresetsDocument;
class SchemaDocument;
class SoftSegments;
class StylesDocument;

// The right-hand column of the styles tab: the selected style worn by a few sample objects,
// drawn as the form designer draws them, on a backdrop the developer picks (the window
// background in light or dark, or one of the project's own backgrounds) and in that
// backdrop's appearance. It writes nothing but its own choice of backdrop.
class StylePreview : public QWidget {
    Q_OBJECT
public:
    StylePreview(StylesDocument &styles, BackgroundPresetsDocument &presets, SchemaDocument &schema,
                 QWidget *parent = nullptr);

    void setStyleID(const std::optional<QUuid> &id);
    int backgroundIndex() const { return m_backgroundIndex; }
    void setBackgroundIndex(int index);
    void refresh();

    SoftSegments *backdropPicker() const { return m_picker; }
    QWidget *area() const;
    // What the area shows now, for tests: the backdrop and the samples.
    StylePreviewSamples::Backdrop backdrop() const;
    QList<FormObject> samples() const;
    QLabel *essenceLabel() const { return m_essence; }
    QLabel *decisionsLabel() const { return m_decisions; }

private:
    StylesDocument &m_styles;
    BackgroundPresetsDocument &m_presets;
    SchemaDocument &m_schema;
    std::optional<QUuid> m_styleID;
    int m_backgroundIndex = 0;
    SoftSegments *m_picker = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_area = nullptr;
    QWidget *m_canvas = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_essence = nullptr;
    QLabel *m_decisions = nullptr;
};

} // namespace brevastol
