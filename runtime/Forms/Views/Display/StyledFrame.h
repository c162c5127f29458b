#pragma once

#include "Forms/Controls/StyledText.h"

#include <QWidget>

namespace brevastol {

// Gives its content a resolved look: the style's font and text colour pass to the
// content (texts that set their own keep them), and the style's fill is painted behind
// it in a rounded rectangle. A style that decides no font gives the standard font; one
// that decides no text colour or fill leaves the content's own.
class StyledFrame : public QWidget {
    Q_OBJECT
public:
    explicit StyledFrame(QWidget *parent = nullptr);
    StyledFrame(StyledText styled, QWidget *content, QWidget *parent = nullptr);

    const StyledText &styledText() const { return m_styled; }
    void setStyledText(const StyledText &styled);

    // Laid out to fill the frame; the frame takes ownership.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void apply();

    StyledText m_styled{ObjectStyle(), std::nullopt};
    QWidget *m_content = nullptr;
};

} // namespace brevastol
