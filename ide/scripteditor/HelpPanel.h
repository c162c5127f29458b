#pragma once

#include "ScriptTooling/ScriptHelp.h"

#include <QRect>
#include <QSize>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace brevastol {


// The small card under a word of a script that the pointer rests on: the kind's symbol and
// the title, a summary, and the facts, each with its own symbol. A frameless tool-tip
// window that lets the pointer through to the text; the code editor decides when it shows.
class HelpPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;
    // The gap between the word and the card, and the card's least distance to the sides.
    static constexpr int wordGap = 6;
    static constexpr int screenMargin = 8;

    static QString symbolName(ScriptHelp::Help::Kind kind);
    // Where the card goes for a word's rectangle in screen coordinates: under the word, or
    // above it when it would reach below the available area; from the word's left edge,
    // but kept 8 inside the area's sides (the left side wins when both cannot hold).
    static QRect placement(const QRect &word, const QSize &size, const QRect &available);

    explicit HelpPanel(QWidget *textView);

    // Fills, sizes, places and shows the card; nothing when the view is not shown. The
    // word's rectangle is in the view's coordinates.
    void show(const ScriptHelp::Help &help, QWidget *view, const QRect &word);
    void hidePanel();

    const ScriptHelp::Help &help() const { return m_help; }
    QLabel *symbolLabel() const { return m_symbol; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *summaryLabel() const { return m_summary; }
    QFrame *separator() const { return m_separator; }
    QWidget *factRows() const { return m_factRows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScriptHelp::Help m_help;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_summary = nullptr;
    QFrame *m_separator = nullptr;
    QWidget *m_factRows = nullptr;
    QVBoxLayout *m_factLayout = nullptr;
};

} // namespace brevastol
