#pragma once

#include "Forms/Application/AuxiliaryWindows.h"

#include <QWidget>

class QLabel;

namespace brevastol {

// The about window's content, 340 points wide and as tall as it needs: the icon (or a
// rounded placeholder), the name, "Version ‹version›  ·  Build ‹build›" and the build
// date; the about text's paragraphs, selectable, with links that open in the browser or
// mail program; and the facts: the data model's version and the copyright line. Dragging
// its background moves the window.
class AboutWindowContent : public QWidget {
    Q_OBJECT
public:
    explicit AboutWindowContent(const AboutDetails &details, QWidget *parent = nullptr);

    // The about text's paragraphs as shown, in order.
    QList<QLabel *> paragraphLabels() const { return m_paragraphs; }
    // The version line under the name.
    static QString versionLine(const AboutDetails &details);

    static constexpr int contentWidth = 340;
    static constexpr int iconSide = 84;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *header(const AboutDetails &details);
    QWidget *aboutText(const QString &text);
    QWidget *facts(const AboutDetails &details);

    QList<QLabel *> m_paragraphs;
};

} // namespace brevastol
