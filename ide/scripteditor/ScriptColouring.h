#pragma once

#include "FormModel/FormDefinition.h"
#include "FormModel/Variables/VariableDeclaration.h"
#include "Schema/Schema.h"
#include "ScriptTooling/ScriptNameCheck.h"
#include "ScriptTooling/TextRange.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace brevastol {

struct LookColors;

// The colours and marks of a script in the code editor, worked out from the text, its
// name check and the names the design knows: keywords and literals, the script objects,
// numbers, comments and strings, the tables, fields and form objects the script uses, an
// underline under each problem and a band on the line of the last error. A pure function
// of its inputs; the editor's highlighter only paints what it answers, so colouring never
// touches the text or its undo history.
class ScriptColouring {
public:
    ScriptColouring() = delete;

    enum class Role : unsigned char {
        plain,
        keyword,
        literal,
        scriptObject,
        number,
        comment,
        string,
        table,
        field,
        formObject
    };

    struct Run {
        TextRange range;
        Role role = Role::plain;

        bool operator==(const Run &) const = default;
    };

    struct Underline {
        TextRange range;
        // Advice rather than a failure.
        bool isWarning = false;

        bool operator==(const Underline &) const = default;
    };

    // What the editor knows around the script.
    struct Inputs {
        Schema schema;
        // The form the script belongs to.
        std::optional<FormDefinition> form;
        ScriptNameCheck::RowCounts rowCounts;
        QList<VariableDeclaration> applicationVariables;
        // The 1-based line of the last error shown for the script.
        std::optional<int> errorLine;

        bool operator==(const Inputs &) const = default;
    };

    struct Colouring {
        // In painting order: where runs overlap, the later one shows.
        QList<Run> runs;
        QList<Underline> underlines;
        // The error line with its line break.
        std::optional<TextRange> errorLine;
        // What hover help explains.
        QList<ScriptNameCheck::Problem> problems;

        bool operator==(const Colouring &) const = default;
    };

    static Colouring colour(const QString &text, const Inputs &inputs);

    // One byte per UTF-16 unit of the text: the role that shows there in the low four bits,
    // and 1 (an error) or 2 (a warning) in the next two for the underline that shows.
    static QByteArray layers(const Colouring &colouring, qsizetype length);
    static constexpr int underlineShift = 4;
    static Role role(char layer) { return Role(layer & 0x0F); }
    static int underline(char layer) { return (layer >> underlineShift) & 0x03; }

    // The range of a 1-based line with its line break; nothing past the last line.
    static std::optional<TextRange> lineRange(const QString &text, int line);

    // The colours of the roles and marks in an appearance.
    static QColor color(Role role, const LookColors &colors);
    static QColor underlineColor(bool isWarning, const LookColors &colors);
    static QColor errorLineColor(const LookColors &colors);
};

} // namespace brevastol
