#pragma once

#include "Forms/Controls/StyledText.h"

#include <QWidget>

namespace brevastol {

class ElidedText;
class RequiredMark;
class StyledFrame;

// The caption of an object: its text in the small secondary caption font on one line,
// cut with an ellipsis when too long, with the style sheet's caption style behind it,
// and the required mark 3 points after it when the object has to be filled in.
class CaptionLine : public QWidget {
    Q_OBJECT
public:
    CaptionLine(const QString &text, const ObjectStyle &captionStyle, QWidget *parent = nullptr);

    QString text() const;
    ElidedText *label() const { return m_label; }
    bool isRequired() const;
    void setRequired(bool required);
    RequiredMark *requiredMark() const { return m_mark; }
    // The caption text's baseline, from the line's top.
    double textBaseline() const;

private:
    StyledFrame *m_styled = nullptr;
    ElidedText *m_label = nullptr;
    RequiredMark *m_mark = nullptr;
};

} // namespace brevastol
