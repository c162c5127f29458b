#pragma once

#include "FormModel/Look/StyleSheet.h"
#include "Reports/Design/DragTracker.h"
#include "Reports/ReportDefinition.h"
#include "Schema/Schema.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

namespace brevastol {

// The state of the report designer and every edit it makes, without any widget: the
// report being edited, the selected band and object, the zoom and the drags under way.
// Each operation is one change of the report (or of the selection) that the canvas,
// toolbar and inspectors share; objects, bands and sorts are found by their ids, never
// by position, so a change aimed at something that has meanwhile gone is dropped.
// Main thread only.
class ReportDesigner : public QObject {
    Q_OBJECT
public:
    static constexpr double minimumZoom = 0.5;
    static constexpr double maximumZoom = 1.6;
    static constexpr double zoomStep = 0.15;
    // Bands lower than this are drawn this high; their stored height stays.
    static constexpr double minimumDrawnBandHeight = 18;
    static constexpr double gridStep = 5;

    // One band as the canvas shows it: its index in the report's bands.
    struct PlacedBand {
        qsizetype index = 0;
        ReportBand band;
        bool operator==(const PlacedBand &) const = default;
    };
    struct SelectedObject {
        ReportObject object;
        qsizetype bandIndex = 0;
        bool operator==(const SelectedObject &) const = default;
    };

    // The schema gives the field paths; the styles name the styles bands and objects may wear.
    ReportDesigner(ReportDefinition report, Schema schema, StyleSheet styles = StyleSheet::empty(),
                   QObject *parent = nullptr);

    const ReportDefinition &report() const { return m_report; }
    // Replaces the whole report, as an owner that reverts it would.
    void setReport(const ReportDefinition &report);
    const Schema &schema() const { return m_schema; }
    const StyleSheet &styles() const { return m_styles; }

    const std::optional<QString> &selectedID() const { return m_selectedID; }
    const std::optional<QString> &selectedBandID() const { return m_selectedBandID; }
    double zoom() const { return m_zoom; }
    const DragTracker &moveTracker() const { return m_moveTracker; }
    const std::optional<QSizeF> &resizeOrigin() const { return m_resizeOrigin; }

    // --- Derived values, worked out afresh each time

    QSizeF paperSize() const;
    double contentWidth() const;
    // The first band of each kind, in design order.
    QList<PlacedBand> bandsInOrder() const;
    // The margins and every shown band, each at least 18 high; never less than the paper.
    double drawnHeight() const;
    static double drawnHeight(const ReportBand &band);
    std::optional<BandKind> selectedBandKind() const;
    std::optional<qsizetype> selectedBandIndex() const;
    std::optional<SelectedObject> selectedObject() const;
    // "A4 · Landscape · 842 × 595 pt".
    QString paperSummary() const;
    // The zoom as a whole percentage, its fraction dropped: "114%".
    QString zoomText() const;

    // Field paths offered for grouping, sorting and bindings: the table's visible fields,
    // then those of every table one to-one step away as "step.field".
    QStringList paths() const;
    // The paths that lead to an integer, decimal or amount field.
    QStringList numericPaths() const;
    // The paths no sort uses yet.
    QStringList unsortedPaths() const;
    // The first visible text field of the report's table, else its first visible field,
    // else the empty text.
    QString firstTextField() const;

    // --- Selection

    void selectBand(const QString &bandID);
    void selectObject(const QString &objectID, qsizetype bandIndex);
    void clearSelection();

    // --- The canvas

    // Changes the object of that id in the band at that index, as it is now, and writes
    // the report back once. Nothing when the band or the object is gone.
    void update(const ReportObject &object, qsizetype bandIndex, const std::function<void(ReportObject &)> &change);
    // The whole translation since the drag began; the object never leaves the content
    // area to the left, right or top. No snapping until the drag ends.
    void move(const ReportObject &object, qsizetype bandIndex, QSizeF translation);
    // Snaps the object to the 5-point grid.
    void endMove(const ReportObject &object, qsizetype bandIndex);
    // From the size the object had when the drag began, on the 5-point grid, at least 12 × 8.
    void resize(const ReportObject &object, qsizetype bandIndex, QSizeF translation);
    void endResize();
    // A copy named "‹name›Copy" just below the object, selected.
    void duplicate(const ReportObject &object, qsizetype bandIndex);
    void remove(const ReportObject &object, qsizetype bandIndex);
    // 0 to 600 points.
    void setBandHeight(qsizetype bandIndex, double height);

    // --- The toolbar

    void setTitle(const QString &title);
    // Adds an object of that kind to the selected band, when the band allows it, and
    // selects it.
    void add(ReportObjectKind kind);
    // A label layout keeps only the detail bands, the first one a cell high.
    void setLayout(const ReportPageLayout &layout);
    // Continuous or one page per record: nothing but the layout changes.
    void setPageLayout(const ReportPageLayout &layout);
    void zoomIn();
    void zoomOut();
    void actualSize();

    // --- The report and band inspector

    void setPaper(PaperSize paper);
    void setOrientation(Orientation orientation);
    // The empty text ("Nothing") removes the grouping.
    void setGroupPath(const QString &path);
    // A negative margin is stored as 0.
    void setMargin(double PageMargins::*margin, double value);
    void addSort(const QString &path);
    // Flips the first sort with that id.
    void toggle(const ReportSort &sort);
    // Removes every sort with that id.
    void removeSort(const QString &sortID);
    void setBandStyle(qsizetype bandIndex, const std::optional<QUuid> &styleID);
    // Under the band's style picker: how many of its objects keep a style of their own.
    QString bandStyleNote(qsizetype bandIndex) const;
    // "3 object(s) · 20 pt".
    QString bandSummary(qsizetype bandIndex) const;

    // --- What the object preview shows

    // The one line a text object shows on the canvas.
    static QString caption(const ReportObject &object);
    // The caption of a chart's sample: its text, else what it shows.
    static QString chartCaption(const ReportObject &object);

signals:
    void reportChanged();
    void selectionChanged();
    void zoomChanged();

private:
    void write();
    ReportObject *find(qsizetype bandIndex, const QString &objectID);

    ReportDefinition m_report;
    Schema m_schema;
    StyleSheet m_styles;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_selectedBandID;
    DragTracker m_moveTracker{gridStep};
    std::optional<QSizeF> m_resizeOrigin;
    double m_zoom = 1.0;
};

} // namespace brevastol
