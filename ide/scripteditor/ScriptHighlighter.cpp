/*
 * Holds one byte of colouring for each UTF-16 unit of the text and paints the blocks from those
 * bytes. refresh() works the bytes out, highlightBlock() turns one block's slice into formats and
 * leaves a copy of the slice on the block, and repaintChanged() compares these copies with the new
 * bytes to find the blocks left behind. m_text tells which text the bytes belong to, and m_painted
 * whether the whole document has caught up with them.
 */
#include "scripteditor/ScriptHighlighter.h"

#include <QEvent>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

namespace brevastol {

namespace {

// The layers a block was last painted with: a block whose layers a change left alone
// keeps its formats, so a keystroke repaints only what it recoloured.
class PaintedLayers : public QTextBlockUserData {
public:
    QByteArray layers;
};

} // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument *document, ScriptColouring::Inputs inputs, LookColors colors)
    : QSyntaxHighlighter(document), m_inputs(std::move(inputs)), m_colors(std::move(colors))
{
    // After the highlighter's own reaction to the change, which repaints the edited blocks:
    // every other block whose colours the change moved (a comment opened, a table name now
    // known) is repainted too.
    m_following = connect(document, &QTextDocument::contentsChanged, this, [this] {
        // Repainting blocks makes the document announce a change of its own, which must not start
        // another repaint from here.
        if (m_painting)
            return;
        // highlightBlock() may already have refreshed the colouring for this text, and then this
        // call does nothing; m_painted still tells that other blocks are waiting.
        refresh(false);
        if (!m_painted)
            repaintChanged();
    });
}

ScriptHighlighter::~ScriptHighlighter()
{
    // The base's destructor takes the formats off the document, which announces a change
    // that this part of the object can no longer answer.
    disconnect(m_following);
}

void ScriptHighlighter::setInputs(ScriptColouring::Inputs inputs)
{
    if (inputs == m_inputs)
        return;
    m_inputs = std::move(inputs);
    // The text has not changed, so without force refresh() would keep the colouring of the old
    // inputs.
    refresh(true);
    repaintAll();
}

void ScriptHighlighter::setColors(const LookColors &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    // The bytes stand for roles, not colours, so they stay valid; for the same reason
    // repaintChanged() would find no difference, and all blocks are painted again.
    repaintAll();
}

void ScriptHighlighter::followPalette(QWidget *view)
{
    setColors(LookColors::from(view->palette()));
    view->installEventFilter(this);
}

bool ScriptHighlighter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        if (auto *view = qobject_cast<QWidget *>(watched))
            setColors(LookColors::from(view->palette()));
    }
    return QSyntaxHighlighter::eventFilter(watched, event);
}

const ScriptColouring::Colouring &ScriptHighlighter::colouring()
{
    // Brings the colouring up to date even when the change signal has not been handled yet. The
    // returned reference is to a member that a later refresh overwrites.
    refresh(false);
    return m_colouring;
}

QList<QTextEdit::ExtraSelection> ScriptHighlighter::errorLineSelections()
{
    refresh(false);
    if (!m_colouring.errorLine || !document())
        return {};
    QTextEdit::ExtraSelection band;
    band.cursor = QTextCursor(document());
    band.cursor.setPosition(int(m_colouring.errorLine->location));
    band.format.setBackground(ScriptColouring::errorLineColor(m_colors));
    band.format.setProperty(QTextFormat::FullWidthSelection, true);
    return {band};
}

QFont ScriptHighlighter::editorFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(12.5);
    font.setWeight(QFont::Normal);
    return font;
}

void ScriptHighlighter::refresh(bool force)
{
    if (!document())
        return;
    const QString text = document()->toPlainText();
    if (!force && text == m_text)
        return;
    m_text = text;
    m_colouring = ScriptColouring::colour(m_text, m_inputs);
    m_layers = ScriptColouring::layers(m_colouring, m_text.size());
    m_painted = false;
}

void ScriptHighlighter::repaintAll()
{
    m_painting = true;
    rehighlight();
    m_painting = false;
    m_painted = true;
}

QByteArrayView ScriptHighlighter::layersOf(qsizetype start, qsizetype length) const
{
    // Both ends are clamped because sliced() needs a range inside the data: with 10 bytes, start 8
    // and length 5 give the last 2, and start 12 gives an empty view.
    const qsizetype from = std::min(start, m_layers.size());
    return QByteArrayView(m_layers).sliced(from, std::min(length, m_layers.size() - from));
}

void ScriptHighlighter::repaintChanged()
{
    m_painting = true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const auto *painted = static_cast<const PaintedLayers *>(block.userData());
        // A block's length counts its separator, which highlightBlock() never sees; without the -1
        // unchanged blocks would look changed.
        if (!painted || QByteArrayView(painted->layers) != layersOf(block.position(), block.length() - 1))
            rehighlightBlock(block);
    }
    m_painting = false;
    m_painted = true;
}

void ScriptHighlighter::highlightBlock(const QString &text)
{
    const qsizetype start = currentBlock().position();
    // The base class paints an edited block before the slot on contentsChanged runs, when m_text
    // may still be the old text. Comparing just this block's stretch avoids fetching the whole
    // text for each block.
    if (QStringView(m_text).mid(start, text.size()) != text)
        refresh(false);
    const qsizetype end = std::min(start + text.size(), m_layers.size());
    qsizetype at = start;
    while (at < end) {
        const char layer = m_layers[at];
        // Neighbouring units with the same byte share one format: bytes 1 1 2 make a run of two
        // and a run of one.
        qsizetype runEnd = at + 1;
        while (runEnd < end && m_layers[runEnd] == layer)
            ++runEnd;
        const ScriptColouring::Role role = ScriptColouring::role(layer);
        const int underline = ScriptColouring::underline(layer);
        if (role != ScriptColouring::Role::plain || underline != 0) {
            QTextCharFormat format;
            format.setForeground(ScriptColouring::color(role, m_colors));
            if (underline != 0) {
                format.setUnderlineStyle(QTextCharFormat::DotLine);
                format.setUnderlineColor(ScriptColouring::underlineColor(underline == 2, m_colors));
            }
            setFormat(int(at - start), int(runEnd - at), format);
        }
        at = runEnd;
    }
    auto *painted = static_cast<PaintedLayers *>(currentBlockUserData());
    if (!painted) {
        painted = new PaintedLayers;
        // The block takes ownership of the object and deletes it with itself.
        setCurrentBlockUserData(painted);
    }
    // A copy is needed, since the view points into m_layers, which the next refresh replaces.
    painted->layers = layersOf(start, text.size()).toByteArray();
}

} // namespace brevastol

#include "moc_ScriptHighlighter.cpp"
