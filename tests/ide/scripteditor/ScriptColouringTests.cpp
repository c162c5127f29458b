/*
 * Checks how a script's text becomes colours, first as plain data and then on a document.
 * ScriptColouring turns text and its inputs (schema, form, error line) into runs, problems and an
 * error range, and layers() flattens these into one byte per text unit, from which the tests read
 * a role and an underline. ScriptHighlighter puts the same colouring on a QTextDocument, and its
 * tests show that painting leaves the undo history alone and follows the palette. The tests share
 * one fixture script, whose line numbers and deliberate mistakes they rely on.
 */
#include "ScriptEditorFixtures.h"
#include "scripteditor/ScriptColouring.h"
#include "scripteditor/ScriptHighlighter.h"

#include "Kit/LookColors.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

using namespace brevastol;
using namespace brevastol::test;
using Role = ScriptColouring::Role;

namespace {

const QString fixtureScript = QString::fromUtf8(
    "// Totals of the day, for the order window\n"
    "const label = `Total: ${total} — ${count} orders`;\n"
    "const rows = database.Invoices.all();\n"
    "const first = database.Orders.first();\n"
    "form.numberField.value = first.total;\n"
    "if (form.status.value === \"Closed\") {\n"
    "    log(3.14, null);\n"
    "}\n");

// The error line counts from 1; without it no line is marked.
ScriptColouring::Inputs fixtureInputs(std::optional<int> errorLine = std::nullopt)
{
    ScriptColouring::Inputs inputs;
    inputs.schema = shopSchema();
    inputs.form = orderForm();
    inputs.errorLine = errorLine;
    return inputs;
}

// The role that shows at the first occurrence of a piece of text (after a start).
Role roleAt(const QString &text, const QByteArray &layers, const QString &piece, qsizetype from = 0)
{
    // The layers have one byte per unit of the text, so a position found in the text is also the
    // index into them. A missing piece is a test failure, and the plain role is returned so that
    // no index below 0 is used.
    const qsizetype at = text.indexOf(piece, from);
    EXPECT_GE(at, 0) << piece.toStdString();
    return at < 0 ? Role::plain : ScriptColouring::role(layers[at]);
}

// Every unit of the piece shows the same role.
bool wholly(const QString &text, const QByteArray &layers, const QString &piece, Role role)
{
    // Looks at the first occurrence alone, so the piece has to be chosen such that its first place
    // in the text is the one meant. A piece that is not there gives false.
    const qsizetype at = text.indexOf(piece);
    if (at < 0)
        return false;
    for (qsizetype i = at; i < at + piece.size(); ++i) {
        if (ScriptColouring::role(layers[i]) != role)
            return false;
    }
    return true;
}

} // namespace

TEST(ScriptColouring, MarksKeywordsStringsNamesProblemsAndTheErrorLine)
{
    const auto colouring = ScriptColouring::colour(fixtureScript, fixtureInputs(3));
    const QByteArray layers = ScriptColouring::layers(colouring, fixtureScript.size());
    const QString &text = fixtureScript;

    EXPECT_TRUE(wholly(text, layers, QStringLiteral("// Totals of the day, for the order window"), Role::comment));
    // The placeholders inside the template string, and the dash between them, take the string's
    // colour like the rest of it.
    EXPECT_TRUE(wholly(text, layers, QString::fromUtf8("`Total: ${total} — ${count} orders`"), Role::string));
    EXPECT_EQ(roleAt(text, layers, QStringLiteral("const")), Role::keyword);
    EXPECT_EQ(roleAt(text, layers, QStringLiteral("if (")), Role::keyword);
    EXPECT_EQ(roleAt(text, layers, QStringLiteral("null")), Role::literal);
    EXPECT_EQ(roleAt(text, layers, QStringLiteral("database")), Role::scriptObject);
    EXPECT_EQ(roleAt(text, layers, QStringLiteral("log(")), Role::scriptObject);
    EXPECT_TRUE(wholly(text, layers, QStringLiteral("3.14"), Role::number));
    EXPECT_TRUE(wholly(text, layers, QStringLiteral("Orders"), Role::table));
    // The name is known from the form among the inputs and not from the language, so it would not
    // get this role without that form.
    EXPECT_TRUE(wholly(text, layers, QStringLiteral("numberField"), Role::formObject));
    EXPECT_TRUE(wholly(text, layers, QStringLiteral("\"Closed\""), Role::string));
    // "for" and "order" in the comment stay the comment's.
    EXPECT_EQ(roleAt(text, layers, QStringLiteral("for the")), Role::comment);

    // The unknown table is an error, the impossible choice a warning.
    const qsizetype invoices = text.indexOf(QStringLiteral("Invoices"));
    // An underline of 1 stands for an error, 2 for a warning and 0 for none. It shares its byte
    // with the role: \"Closed\" is checked above as a string and here as a warning.
    EXPECT_EQ(ScriptColouring::underline(layers[invoices]), 1);
    const qsizetype closed = text.indexOf(QStringLiteral("Closed"));
    EXPECT_EQ(ScriptColouring::underline(layers[closed]), 2);
    EXPECT_EQ(ScriptColouring::underline(layers[text.indexOf(QStringLiteral("Orders"))]), 0);
    bool sawError = false, sawWarning = false;
    for (const auto &problem : colouring.problems) {
        // The error has to be the one about Invoices, since a missing table is what makes it an
        // error; for the warning any one will do.
        sawError |= !problem.isWarning && problem.name == QLatin1String("Invoices");
        sawWarning |= problem.isWarning;
    }
    EXPECT_TRUE(sawError);
    EXPECT_TRUE(sawWarning);

    // Line 3 with its line break.
    const qsizetype third = text.indexOf(QStringLiteral("const rows"));
    // A range is a start and a length. The position of the break plus 1, less the start, makes the
    // length include the break itself.
    EXPECT_EQ(colouring.errorLine, (TextRange{third, text.indexOf(QLatin1Char('\n'), third) + 1 - third}));
}

// Each case colours a small text with no schema, form or error line, so the roles come from the
// text alone, and expects one role over the whole of a piece.
TEST(ScriptColouring, WordBoundariesStringsAndComments)
{
    struct Case {
        const char *text;
        const char *piece;
        Role role;
    };
    // The words inside strings and comments keep the colour around them, and names that merely
    // begin with a known word, such as format, stay plain. Digits joined to letters are no number:
    // the 2 looked up is the one in item2, and 1e5 is plain as a whole.
    const QList<Case> cases = {
        {"let s = \"if form new record\"; // return", "let", Role::keyword},
        {"let s = \"if form new record\"; // return", "if form", Role::string},
        {"let s = \"if form new record\"; // return", "return", Role::comment},
        {"format(forms)", "format", Role::plain},
        {"format(forms)", "forms", Role::plain},
        {"x.form = 1", "form", Role::scriptObject},
        {"a = 3.14", "3.14", Role::number},
        {"x1 + item2 + 1e5", "x1", Role::plain},
        {"x1 + item2 + 1e5", "2", Role::plain},
        {"x1 + item2 + 1e5", "1e5", Role::plain},
        {"this === undefined", "this", Role::literal},
        {"this === undefined", "undefined", Role::literal},
    };
    for (const Case &entry : cases) {
        const QString text = QString::fromUtf8(entry.text);
        const QByteArray layers = ScriptColouring::layers(ScriptColouring::colour(text, {}), text.size());
        EXPECT_TRUE(wholly(text, layers, QString::fromUtf8(entry.piece), entry.role)) << entry.text << " / " << entry.piece;
    }
}

TEST(ScriptColouring, TheErrorLineBand)
{
    const QString fiveLines = QStringLiteral("a\nb\nc\nd\ne");
    EXPECT_EQ(ScriptColouring::lineRange(fiveLines, 3), (TextRange{4, 2}));
    EXPECT_EQ(ScriptColouring::lineRange(fiveLines, 5), (TextRange{8, 1}));
    // Lines count from 1, so 0 has no range, and neither has a number past the end. The empty line
    // after a final break has none either, as there is no text to mark.
    EXPECT_FALSE(ScriptColouring::lineRange(fiveLines, 9));
    EXPECT_FALSE(ScriptColouring::lineRange(fiveLines, 0));
    EXPECT_FALSE(ScriptColouring::lineRange(QStringLiteral("a\n"), 2));
    // An error line can be given for a script that is empty; then there is neither a run nor a
    // band, and no range that points outside the text.
    const auto empty = ScriptColouring::colour(QString(), fixtureInputs(1));
    EXPECT_TRUE(empty.runs.isEmpty());
    EXPECT_FALSE(empty.errorLine);
}

TEST(ScriptColouring, StringsFollowTheAppearance)
{
    const QColor light = ScriptColouring::color(Role::string, LookColors::light());
    const QColor dark = ScriptColouring::color(Role::string, LookColors::dark());
    // The two red parts are checked as well as the difference, so colours that were swapped
    // between the appearances would be noticed. The band is mostly transparent, which keeps the
    // text on it readable.
    EXPECT_NE(light, dark);
    EXPECT_NEAR(light.redF(), 0.42, 0.01);
    EXPECT_NEAR(dark.redF(), 0.78, 0.01);
    EXPECT_NEAR(ScriptColouring::errorLineColor(LookColors::light()).alphaF(), 0.18, 0.01);
}

TEST(ScriptHighlighter, PaintsWithoutTouchingTheUndoStack)
{
    QTextDocument document;
    document.setPlainText(fixtureScript);
    // The starting point is a document with no changes and no undo steps, so whatever shows up
    // below comes from the highlighter.
    document.setModified(false);
    ASSERT_EQ(document.availableUndoSteps(), 0);
    bool changed = false;
    QObject::connect(&document, &QTextDocument::modificationChanged, [&] { changed = true; });
    ScriptHighlighter highlighter(&document, fixtureInputs(3));
    highlighter.rehighlight();
    EXPECT_EQ(document.availableUndoSteps(), 0);
    EXPECT_FALSE(document.isUndoAvailable());
    EXPECT_FALSE(document.isModified());
    EXPECT_FALSE(changed);

    // The table name on line 4 carries the table's colour.
    const QTextBlock fourth = document.findBlockByNumber(3);
    const qsizetype orders = fourth.text().indexOf(QStringLiteral("Orders"));
    bool found = false;
    // The colours are read from the block's layout, where formats lie over the text without being
    // part of the document's content. That is why painting them adds no undo step and does not
    // mark the document as modified.
    for (const QTextLayout::FormatRange &range : fourth.layout()->formats()) {
        if (range.start <= orders && orders < range.start + range.length) {
            EXPECT_EQ(range.format.foreground().color(), ScriptColouring::color(Role::table, LookColors::light()));
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // The band of the error line is not among these formats; it is handed out as a selection for
    // the view to apply, one for the one line.
    EXPECT_EQ(highlighter.errorLineSelections().size(), 1);

    // An edit that opens a comment recolours the blocks below the edited one as well.
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("/* "));
    found = false;
    for (const QTextLayout::FormatRange &range : fourth.layout()->formats()) {
        if (range.start <= orders && orders < range.start + range.length)
            found = range.format.foreground().color() == ScriptColouring::color(Role::comment, LookColors::light());
    }
    EXPECT_TRUE(found);
    // After an edit the highlighter must hold the same result as a fresh colouring of the whole
    // text; what is left over from before the edit would show here.
    EXPECT_EQ(highlighter.colouring(), ScriptColouring::colour(document.toPlainText(), fixtureInputs(3)));
}

// A coloured script in the light and the dark appearance, saved for a person to judge
// when BREVASTOL_GRAB_DIR names a folder.
TEST(ScriptHighlighter, ColouredScriptInBothAppearances)
{
    for (const bool dark : {false, true}) {
        const LookColors colors = LookColors::forAppearance(dark);
        // Declared before the highlighter, so the highlighter is destroyed while the view's
        // document still exists.
        QPlainTextEdit view;
        view.setPalette(colors.palette());
        view.setFont(ScriptHighlighter::editorFont());
        view.setPlainText(fixtureScript);
        view.resize(620, 220);
        ScriptHighlighter highlighter(view.document(), fixtureInputs(3));
        // From here the highlighter takes its colours from the view's palette, now and at each
        // change, which the two checks of isDark show.
        highlighter.followPalette(&view);
        EXPECT_EQ(highlighter.colors().isDark, dark);
        // The view paints the band of the error line only if it is given the selections; colouring
        // the document does not bring it along.
        view.setExtraSelections(highlighter.errorLineSelections());
        view.show();
        // Taken before the palette is switched below, so the picture saved at the end shows the
        // appearance its file name tells.
        const QImage picture = view.grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(view.document()->availableUndoSteps(), 0);
        // Qt has no signal for the desktop's colour scheme; a new palette is what tells.
        view.setPalette(LookColors::forAppearance(!dark).palette());
        EXPECT_EQ(highlighter.colors().isDark, !dark);
        EXPECT_EQ(view.document()->availableUndoSteps(), 0);
        const QString folder = qEnvironmentVariable("BREVASTOL_GRAB_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(QDir(folder).filePath(dark ? QStringLiteral("script-colouring-dark.png")
                                                    : QStringLiteral("script-colouring-light.png")));
        }
    }
}
