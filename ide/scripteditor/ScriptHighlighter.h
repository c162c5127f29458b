#pragma once

#include "Kit/LookColors.h"
#include "scripteditor/ScriptColouring.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QList>
#include <QSyntaxHighlighter>
#include <QTextEdit>

class QWidget;

namespace brevastol {

// Paints a script's colouring onto the code editor's document. The whole colouring is
// worked out once per change of the text (ScriptColouring) and each block only takes its
// slice, as layout formats: nothing lands on the undo stack and no change is announced.
// The error-line band is an extra selection of the view, so it spans the whole width.
class ScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit ScriptHighlighter(QTextDocument *document, ScriptColouring::Inputs inputs = {},
                               LookColors colors = LookColors::light());
    ~ScriptHighlighter() override;

    void setInputs(ScriptColouring::Inputs inputs);
    const ScriptColouring::Inputs &inputs() const { return m_inputs; }
    // The palette has changed: the strings' colour, among others, follows the appearance.
    void setColors(const LookColors &colors);
    const LookColors &colors() const { return m_colors; }
    // Takes the view's colours now and again whenever its palette changes.
    void followPalette(QWidget *view);

    // The colouring of the document's current text.
    const ScriptColouring::Colouring &colouring();
    // The band of the error line, for the view's extra selections; none without an error line.
    QList<QTextEdit::ExtraSelection> errorLineSelections();

    // The system's monospaced font at the editor's size.
    static QFont editorFont();

protected:
    void highlightBlock(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh(bool force);
    void repaintAll();
    // Repaints the blocks whose colours differ from those they were painted with.
    void repaintChanged();
    QByteArrayView layersOf(qsizetype start, qsizetype length) const;

    ScriptColouring::Inputs m_inputs;
    LookColors m_colors;
    QString m_text;
    ScriptColouring::Colouring m_colouring;
    QByteArray m_layers;
    bool m_painted = false;
    bool m_painting = false;
    QMetaObject::Connection m_following;
};

} // namespace brevastol
