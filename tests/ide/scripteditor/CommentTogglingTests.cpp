#include "QtPrinting.h"
#include "scripteditor/CommentToggling.h"

#include <gtest/gtest.h>

using namespace brevastol;

TEST(CommentToggling, TogglesTheBlockAsAWhole)
{
    struct Case {
        const char *block;
        const char *toggled;
    };
    const QList<Case> cases = {
        // The marker goes to column 0, in front of the indentation, and comes off again.
        {"    x", "//     x"},
        {"//     x", "    x"},
        {"//x", "x"},
        {"//  x", " x"},
        {"  // x", "  x"},
        {"// a // b", "a // b"},
        {"//\tx", "\tx"},
        // A mixed block is commented: the commented line gets a second marker.
        {"// a\n\nb", "// // a\n\n// b"},
        // A trailing comment does not make a line commented.
        {"a = b; // note", "// a = b; // note"},
        // Blank lines, carriage returns and the final line feed stay.
        {"a\n  \t\nb\n", "// a\n  \t\n// b\n"},
        {"// a\r\n// b\r\n", "a\r\nb\r\n"},
        {"  \n\t\n", "  \n\t\n"},
        {"", ""},
    };
    for (const Case &entry : cases) {
        const QString block = QString::fromUtf8(entry.block);
        EXPECT_EQ(CommentToggling::toggled(block), QString::fromUtf8(entry.toggled)) << entry.block;
    }
}

TEST(CommentToggling, TogglingTwiceGivesTheBlockBack)
{
    for (const char *block : {"    x", "if (a) {\n    b();\n}\n", "a\n\n  c", "\tx\n"}) {
        const QString text = QString::fromUtf8(block);
        EXPECT_EQ(CommentToggling::toggled(CommentToggling::toggled(text)), text) << block;
    }
}
