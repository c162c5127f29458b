#pragma once

#include "build/ApplicationIcon.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace brevastol {

class IconWellModel;

// One well of the application icon block: the icon one product will be built with,
// which takes a picture dropped on it or chosen with "Choose…", its caption, and
// "Standard" while the product has a picture of its own.
class ProductIconWell : public QWidget {
    Q_OBJECT
public:
    ProductIconWell(IconWellModel &model, ApplicationIcon kind, const QString &title, QWidget *parent = nullptr);

    ApplicationIcon kind() const { return m_kind; }
    // The 96-point icon that takes drops.
    QWidget *iconArea() const { return m_icon; }
    QToolButton *chooseButton() const { return m_choose; }
    QToolButton *standardButton() const { return m_standard; }

    // Asks for a picture file, then uses it; a cancelled dialog changes nothing.
    void choosePicture();

    void refresh();

private:
    IconWellModel &m_model;
    ApplicationIcon m_kind;
    QWidget *m_icon = nullptr;
    QToolButton *m_choose = nullptr;
    QToolButton *m_standard = nullptr;
};

} // namespace brevastol
