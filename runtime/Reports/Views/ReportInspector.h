#pragma once

#include "Reports/ReportDesigner.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QFormLayout;
class QVBoxLayout;

namespace brevastol {

// The report designer's right-hand pane: the report's paper, grouping, margins and
// sorts at the top, and below either the selected object's settings, the selected
// band's style, or a hint. Every control writes through the designer at once. The
// controls are made anew when what they offer changes (another selection, kind or
// list of choices); other changes only refresh their values, so typing is never
// interrupted.
class ReportInspector : public QWidget {
    Q_OBJECT
public:
    ReportInspector(ReportDesigner *designer, QStringList assetNames, QWidget *parent = nullptr);

    // Finds a control by its object name, for tests and for focus.
    template <typename Widget>
    Widget *control(const QString &name) const
    {
        return findChild<Widget *>(name);
    }

private:
    void rebuildIfNeeded();
    void rebuild();
    void refresh();
    QString shape() const;

    void addReportBlock(QVBoxLayout *layout);
    void addSortRows(QVBoxLayout *layout);
    void addBandBlock(QVBoxLayout *layout, qsizetype bandIndex);
    void addObjectBlock(QVBoxLayout *layout, const ReportDesigner::SelectedObject &selected);
    void addKindRows(QFormLayout *form, const ReportDesigner::SelectedObject &selected);
    void addCommonRows(QFormLayout *form, const ReportDesigner::SelectedObject &selected);
    QWidget *numberBox(const QString &label, const QString &name, std::function<double()> read,
                       std::function<void(double)> write);

    QPointer<ReportDesigner> m_designer;
    QStringList m_assetNames;
    QWidget *m_content = nullptr;
    QString m_shape;
    QList<std::function<void()>> m_refreshers;
};

} // namespace brevastol
