#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace brevastol {

class IconWellModel;
class ProductIconWell;
class ProjectWorkspace;

// The application icon block of the project settings: a well for each product (the
// single-user application, the client, the server), the single-user icon at the sizes
// the desktop shows it, the switch that sets pictures into the rounded icon shape, and
// one line of advice when a picture is unfit.
class ApplicationIconWell : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationIconWell(ProjectWorkspace &workspace, QWidget *parent = nullptr);

    IconWellModel &model() const { return *m_model; }
    // Single-user, client, server.
    const QList<ProductIconWell *> &wells() const { return m_wells; }
    QCheckBox *shapeSwitch() const { return m_shape; }
    // Shown while nothing is chosen, in place of the switch and its note.
    QLabel *nothingChosenNote() const { return m_nothingChosen; }
    QLabel *problemLabel() const { return m_problem; }

private:
    void refresh();

    IconWellModel *m_model = nullptr;
    QList<ProductIconWell *> m_wells;
    QList<QLabel *> m_previews;
    QLabel *m_nothingChosen = nullptr;
    QWidget *m_shapeBlock = nullptr;
    QCheckBox *m_shape = nullptr;
    QWidget *m_problemRow = nullptr;
    QLabel *m_problemSymbol = nullptr;
    QLabel *m_problem = nullptr;
    qint64 m_previewKey = -1;
};

} // namespace brevastol
