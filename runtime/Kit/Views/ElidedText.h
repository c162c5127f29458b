#pragma once

#include <QWidget>

namespace brevastol {

// A text in the widget's font and text colour that keeps to a number of lines and ends
// in an ellipsis where it runs out of room. Its height is what those lines need; it
// never asks for more width than the text takes on one line.
class ElidedText : public QWidget {
    Q_OBJECT
public:
    explicit ElidedText(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    Qt::Alignment alignment() const { return m_alignment; }
    // Horizontal alignment of each line; the lines stand vertically centred.
    void setAlignment(Qt::Alignment alignment);
    // A colour of its own instead of the palette's text colour.
    void setColor(const QColor &color);

    // The lines as drawn at the current width, the last one cut with an ellipsis.
    QStringList shownLines() const;
    bool isElided() const;
    double firstBaseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesFor(int width) const;
    int heightForLines(int lines) const;

    QString m_text;
    int m_maximumLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    QColor m_color;
};

} // namespace brevastol
