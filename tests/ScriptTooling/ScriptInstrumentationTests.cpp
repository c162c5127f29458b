/*
 * Checks the step that prepares a script for the debugger: a call to a probe function is written
 * in front of the lines that can take one, and the script must still give the same result. Scripts
 * go through run once as written and once instrumented, and the outcomes are compared. The table
 * of awkward scripts also feeds the tests of the lines found alone and of the tracker that follows
 * edits. Further tests cover the probe's text, the reading of locals, the names in scope at a
 * line, and stops such as pause(), which are rewritten before instrument is called.
 */
#include "../Scripting/ScriptingTestSupport.h"

#include "Scripting/Engine/NativeCall.h"
#include "Scripting/Engine/ScriptContext.h"
#include "ScriptTooling/ScriptInstrumentation.h"

#include "RandomTexts.h"

using namespace brevastol;
using brevastol::test::randomTexts;

namespace {

const QString scriptFile = QStringLiteral("forms/Main/form.onOpen.js");

QSet<int> lines(std::initializer_list<int> numbers)
{
    return QSet<int>(numbers);
}

// Builds the text a probe should have: the function's name, the quoted file, the line number and
// the scope reader, closed with a semicolon. There is no line feed in it, so writing it in front
// of a line leaves the numbering of the script as it was.
QString probeFor(int line, const QString &file = scriptFile)
{
    return ScriptInstrumentation::probeName() + u'(' + ScriptInstrumentation::quoted(file) + u',' + QString::number(line)
        + u',' + ScriptInstrumentation::scopeReader() + QStringLiteral(");");
}

// What one evaluation of a script gave: its result or its failure, and the probes it passed.
struct Outcome {
    QString result;
    QString failure;
    // In the order the probes were passed, which is the order of execution, with a line listed
    // again for each pass through it.
    QList<int> probedLines;
    QStringList readings;
};

// Runs the script in a fresh context. The probe function records each line it is called
// from and, on the watched line, reads an expression through the probe's scope reader.
Outcome run(const QString &script, int watchedLine = 0, const QString &watch = {})
{
    // Each run gets a context of its own, so the let and const names of one script cannot meet
    // those of the next, nor the probed run see anything the plain run left behind.
    ScriptContext context;
    // A plain script may call pause() itself, as one test below does when it runs its source
    // before any rewriting. The empty function gives that call something to reach.
    context.evaluate(QStringLiteral("function pause() {}"), QStringLiteral("brevastol.debug.js"));
    Outcome outcome;
    // The callback holds outcome and the watch by reference, so it may only be called while run is
    // still active. The context is local to run and ends with it.
    context.defineFunction(ScriptInstrumentation::probeName(), [&](NativeCall &call) {
        // The arguments of a probe are the file at 0, the line at 1 and the scope reader at 2.
        const int line = int(call.number(1));
        outcome.probedLines.append(line);
        // Lines start at 1, and rewritten stops report -1, so the default of 0 watches nothing.
        if (line == watchedLine && call.isFunction(2))
            outcome.readings.append(
                ScriptContext::describe(context.call(call.value(2), {watch, false})));
        return call.undefined();
    });
    try {
        outcome.result = ScriptContext::describe(context.evaluate(script, scriptFile));
    } catch (const BrevastolError &error) {
        outcome.failure = error.message();
    }
    return outcome;
}

// One script with what is expected of it. The scripts end with a JSON.stringify of the values they
// worked out, so the evaluation gives one text in which a change caused by a probe would show.
struct TrickyScript {
    const char *title;
    const char *source;
    // Lines that must get a probe, and lines that must not.
    std::initializer_list<int> breakable;
    std::initializer_list<int> notBreakable;
};

const TrickyScript trickyScripts[] = {
    {"expressions over several lines",
     "let total = 1 +\n"
     "  2 +\n"
     "  3;\n"
     "let name = \"a\"\n"
     "  + \"b\";\n"
     "let chained = [3, 1, 2]\n"
     "  .sort()\n"
     "  .map(x => x * 2);\n"
     "let size = total > 3\n"
     "  ? \"big\"\n"
     "  : \"small\";\n"
     "let list = [\n"
     "  1,\n"
     "  2\n"
     "];\n"
     "let sum = (total\n"
     "  * 2)\n"
     "JSON.stringify({total, name, chained, size, list, sum})",
     {1, 4, 6, 9, 12, 16, 18},
     {2, 3, 5, 7, 8, 10, 11, 13, 14, 15, 17}},
    {"declaration lists",
     "let a = 1,\n"
     "    b = 2,\n"
     "    c = a + b;\n"
     "var d = 4\n"
     "  , e = 5;\n"
     "const f = a ||\n"
     "  b, g = f &&\n"
     "  c;\n"
     "JSON.stringify([a, b, c, d, e, f, g])",
     {1, 4, 6, 9},
     {2, 3, 5, 7, 8}},
    {"object literals after return and assignments",
     "function make(x) {\n"
     "  return {\n"
     "    value: x,\n"
     "    double: x * 2,\n"
     "    nested: {\n"
     "      deep: true\n"
     "    },\n"
     "    method() {\n"
     "      return 1;\n"
     "    }\n"
     "  };\n"
     "}\n"
     "const settings = {\n"
     "  size: 3,\n"
     "  label: make(1).method() + 1\n"
     "};\n"
     "function typed() {\n"
     "  return typeof {\n"
     "    a: 1\n"
     "  };\n"
     "}\n"
     "JSON.stringify([make(4), settings, typed()])",
     {1, 2, 13, 17, 18, 22},
     {3, 4, 5, 6, 8, 9, 14, 15, 19}},
    {"unbraced bodies",
     "let log = [];\n"
     "for (let i = 0; i < 3; i++)\n"
     "  log.push(i);\n"
     "if (log.length > 5)\n"
     "  log.push(\"too many\");\n"
     "else\n"
     "  log.push(\"fine\");\n"
     "let n = 0;\n"
     "while (n < 2)\n"
     "  n++;\n"
     "if (false)\n"
     "  if (true)\n"
     "    log.push(\"never\");\n"
     "do\n"
     "  n++;\n"
     "while (n < 5);\n"
     "for (const x of [1, 2])\n"
     "  // a comment between\n"
     "  log.push(x);\n"
     "if (n) log.push(\"same line\");\n"
     "else\n"
     "  log.push(\"not\");\n"
     "do {\n"
     "  n++;\n"
     "}\n"
     "while (n < 7);\n"
     "if (n > 100)\n"
     "{\n"
     "  log.push(\"brace below\");\n"
     "}\n"
     "JSON.stringify({log, n})",
     {1, 2, 4, 8, 9, 11, 14, 17, 20, 23, 24, 27, 29, 31},
     {3, 5, 6, 7, 10, 12, 13, 15, 16, 19, 21, 22, 26, 28}},
    {"template literals",
     "let who = \"world\";\n"
     "let t = `hello\n"
     "${who}\n"
     "  let x = 1;\n"
     "${[1, 2].map(n => {\n"
     "  return n * 2;\n"
     "}).join(\",\")} and ${ {a: 1}.a }`;\n"
     "let nested = `${`inner\n"
     "line`}`;\n"
     "JSON.stringify([t, nested])",
     {1, 2, 8, 10},
     {3, 4, 5, 6, 7, 9}},
    {"regular-expression literals",
     "let r = /[({\"'`]/g;\n"
     "let count = \"a(b{c\\\"d'e`\".match(r).length;\n"
     "let parts = \"x/y\".split(/\\//);\n"
     "let div = 10 / 2 / 5;\n"
     "let closing = /}/.test(\"}\") ? 1 : 0;\n"
     "let opening = [/\\(/.source,\n"
     "  /[)\\]]/.source];\n"
     "function f(s) {\n"
     "  return /a/.test(s) &&\n"
     "    true;\n"
     "}\n"
     "let quoteInClass = /[/\"]/.test('\"');\n"
     "JSON.stringify({count, parts, div, closing, opening, f: f(\"abc\"), quoteInClass})",
     {1, 2, 3, 4, 5, 6, 8, 9, 12, 13},
     {7, 10}},
    {"comments",
     "// leading comment\n"
     "let v = 1; /* block\n"
     "   comment with let z = 3; and \"quotes\" and {braces}\n"
     "*/ v += 1;\n"
     "/* one-line */ v += 2;\n"
     "let w = v // trailing\n"
     "  + 10;\n"
     "let u = w /* block */\n"
     "  - 1;\n"
     "JSON.stringify({v, w, u})",
     {2, 6, 8, 10},
     {1, 3, 4, 5, 7, 9}},
    {"lines that would continue a call or an index",
     "let fn = function (x) { return x + 1; }\n"
     "let r = fn\n"
     "(41)\n"
     "let table = [[1, 2], [3, 4]]\n"
     "let second = table\n"
     "[1]\n"
     "let tag = (strings) => strings.raw[0]\n"
     "let tagged = tag\n"
     "`raw`\n"
     "let same = r\n"
     "== 42\n"
     "let not = r\n"
     "!== 42\n"
     "let both = r > 1\n"
     "&& r < 100\n"
     "let isNumber = r\n"
     "instanceof Number\n"
     "JSON.stringify({r, second, tagged, same, not, both, isNumber})",
     {1, 2, 4, 5, 7, 8, 10, 12, 14, 16, 18},
     {3, 6, 9, 11, 13, 15, 17}},
    {"labels and switch",
     "let out = [];\n"
     "outer:\n"
     "for (let i = 0; i < 3; i++) {\n"
     "  for (let j = 0; j < 3; j++) {\n"
     "    if (j === 1) continue outer;\n"
     "    out.push(i * 10 + j);\n"
     "  }\n"
     "}\n"
     "switch (out.length) {\n"
     "  case 3:\n"
     "    out.push(\"three\");\n"
     "    break;\n"
     "  default:\n"
     "    out.push(\"other\");\n"
     "}\n"
     "JSON.stringify(out)",
     {1, 2, 4, 5, 6, 9, 11, 12, 14, 16},
     {3, 10, 13}},
    {"classes",
     "class Counter {\n"
     "  constructor() {\n"
     "    this.n = 0;\n"
     "  }\n"
     "  count = 5;\n"
     "  static make() {\n"
     "    return new Counter();\n"
     "  }\n"
     "  get twice() {\n"
     "    return this.n * 2;\n"
     "  }\n"
     "}\n"
     "const c = Counter.make();\n"
     "c.n = 3;\n"
     "JSON.stringify({twice: c.twice, count: c.count})",
     {1, 13, 14, 15},
     {2, 3, 5, 6, 7, 9, 10}},
    {"a strict-mode directive",
     "\"use strict\";\n"
     "let threw = false;\n"
     "try {\n"
     "  undeclaredName = 5;\n"
     "} catch (e) {\n"
     "  threw = true;\n"
     "}\n"
     "JSON.stringify(threw)",
     {2, 3, 4, 6, 8},
     {1}},
    {"functions as arguments and arrow bodies",
     "const items = [1, 2, 3].map(x => {\n"
     "  const y = x * 2;\n"
     "  return y;\n"
     "});\n"
     "const add = (a, b) =>\n"
     "  a + b;\n"
     "const obj = {\n"
     "  run: function () {\n"
     "    return 7;\n"
     "  }\n"
     "};\n"
     "function outer() {\n"
     "  const inner = function () {\n"
     "    return 8;\n"
     "  };\n"
     "  return inner();\n"
     "}\n"
     "JSON.stringify({items, s: add(1, 2), r: obj.run(), o: outer()})",
     {1, 5, 7, 12, 13, 14, 16, 18},
     {2, 3, 6, 8, 9}},
    {"steps, divisions and keywords at the end of a line",
     "let i = 0\n"
     "i++\n"
     "let j = i++ / 2\n"
     "let k = 10\n"
     "k--\n"
     "let m = i++ +\n"
     "  k\n"
     "let t = typeof\n"
     "  42\n"
     "let isArray = [] instanceof\n"
     "  Array\n"
     "let d = new\n"
     "  Date(0)\n"
     "function g() {\n"
     "  return\n"
     "  42;\n"
     "}\n"
     "JSON.stringify([i, j, k, m, t, isArray, d.getTime(), g()])",
     {1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 15, 16, 18},
     {7, 9, 11, 13}},
    {"quoted texts that go on over a line",
     "let s = \"first \\\n"
     "let x = 1; second\";\n"
     "let q = 'a \\\n"
     "b';\n"
     "JSON.stringify([s, q])",
     {1, 3, 5},
     {2, 4}},
    {"else-if chains, try and catch",
     "let x = 5, r = [];\n"
     "if (x < 3) {\n"
     "  r.push(\"small\");\n"
     "} else if (x < 10) {\n"
     "  r.push(\"medium\");\n"
     "} else {\n"
     "  r.push(\"large\");\n"
     "}\n"
     "try {\n"
     "  null.x;\n"
     "} catch (e) {\n"
     "  r.push(e instanceof TypeError);\n"
     "} finally {\n"
     "  r.push(\"done\");\n"
     "}\n"
     "JSON.stringify(r)",
     {1, 2, 3, 5, 7, 9, 10, 12, 14, 16},
     {4, 6, 8, 11, 13, 15}},
    {"more shapes of blocks and bodies",
     "let out = [];\n"                                  // 1
     "const f = () =>\n"                                // 2
     "{\n"                                              // 3
     "  return 1;\n"                                    // 4
     "};\n"                                             // 5
     "const g = () => ({\n"                             // 6
     "  a: f()\n"                                       // 7
     "});\n"                                            // 8
     "switch (f()) {\n"                                 // 9
     "  case 1: {\n"                                    // 10
     "    out.push(\"one\");\n"                         // 11
     "    break;\n"                                     // 12
     "  }\n"                                            // 13
     "}\n"                                              // 14
     "if (out.length) out.push(2)\n"                    // 15
     "else out.push(3)\n"                               // 16
     ";(function () { out.push(g().a); })()\n"         // 17
     "if (out) /b/.test(\"abc\") && out.push(4);\n"    // 18
     "class Shape extends Object {\n"                   // 19
     "  static {\n"                                     // 20
     "    this.made = true;\n"                          // 21
     "  }\n"                                            // 22
     "}\n"                                              // 23
     "let [p, q] = [1, 2];\n"                           // 24
     "[p, q] = [q, p];\n"                               // 25
     "{\n"                                              // 26
     "  out.push(p);\n"                                 // 27
     "}\n"                                              // 28
     "JSON.stringify({out, made: Shape.made})",         // 29
     {1, 2, 4, 6, 9, 15, 17, 18, 19, 24, 25, 26, 27, 29},
     {3, 7, 10, 11, 16, 20, 21}},
};

} // namespace

TEST(ScriptInstrumentationTest, ProbesLeaveWhatTrickyScriptsDoUnchanged)
{
    for (const TrickyScript &tricky : trickyScripts) {
        SCOPED_TRACE(tricky.title);
        const QString source = QString::fromUtf8(tricky.source);
        const auto result = ScriptInstrumentation::instrument(source, scriptFile);
        EXPECT_EQ(result.source.count(u'\n'), source.count(u'\n')) << "the script keeps its lines";

        const Outcome original = run(source);
        const Outcome instrumented = run(result.source);
        // The plain run has to succeed. If it failed, the comparisons below could pass on two
        // equal failures and show nothing about the probes.
        EXPECT_TRUE(original.failure.isEmpty()) << original.failure.toStdString();
        EXPECT_EQ(instrumented.failure, original.failure);
        EXPECT_EQ(instrumented.result, original.result);
        EXPECT_TRUE(original.probedLines.isEmpty());

        // Functions do not all count alike. Lines inside outer in the arrow bodies script take
        // probes, even that of the function assigned within it, while lines inside a class, an
        // object literal or the parentheses of a call do not. The second loop catches a line of
        // that kind that is taken up by mistake.
        for (const int line : tricky.breakable)
            EXPECT_TRUE(result.breakableLines.contains(line)) << "line " << line << " should take a probe";
        for (const int line : tricky.notBreakable)
            EXPECT_FALSE(result.breakableLines.contains(line)) << "line " << line << " must not take a probe";
        // This holds in one direction only: a breakable line that is not executed, such as the
        // small branch of the else-if chain, reports nothing.
        for (const int line : instrumented.probedLines)
            EXPECT_TRUE(result.breakableLines.contains(line)) << "probe reported line " << line;
    }
}

// The lines found without writing the script are those the whole pass gives a probe.
TEST(ScriptInstrumentationTest, BreakableLinesAloneAreThoseOfThePass)
{
    QStringList sources;
    for (const TrickyScript &tricky : trickyScripts)
        sources.append(QString::fromUtf8(tricky.source));
    // The pieces open, close or continue quotes, templates, comments, brackets and statements, and
    // joined at random they rarely make valid JavaScript. They need not, since these texts are
    // only analysed and not run: both ways of finding the lines must agree on broken scripts too,
    // as a script often is while it is being typed.
    const QStringList pieces{QStringLiteral("let a = 1"), QStringLiteral(";"), QStringLiteral("\n"),
                             QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("("), QStringLiteral(")"),
                             QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("`"), QStringLiteral("${"),
                             QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("/*"), QStringLiteral("*/"),
                             QStringLiteral("if (x)"), QStringLiteral("do"), QStringLiteral("while (y)"),
                             QStringLiteral("case 1:"), QStringLiteral("\\"), QStringLiteral("  "),
                             QStringLiteral("\t"), QStringLiteral("x = {a: 1,"), QStringLiteral("f()"),
                             QStringLiteral("+"), QStringLiteral("++"), QStringLiteral("class C"),
                             QStringLiteral("\r")};
    sources += randomTexts(pieces, 3000, 23, 20260519);
    sources.append(QString());
    for (const QString &source : sources) {
        ASSERT_EQ(ScriptInstrumentation::breakableLines(source),
                  ScriptInstrumentation::instrument(source, scriptFile).breakableLines)
            << source.toStdString();
    }
}

// Edits at every place of scripts, one after the other as typing makes them: the tracker
// answers what a reading of the whole text answers, and reads little of an unchanged end.
TEST(ScriptInstrumentationTest, TheTrackedBreakableLinesAreThoseOfTheWholeText)
{
    QStringList sources;
    for (const TrickyScript &tricky : trickyScripts)
        sources.append(QString::fromUtf8(tricky.source));
    const QStringList typed{QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("{"), QStringLiteral("}"),
                            QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("`"), QStringLiteral("'"),
                            QStringLiteral("("), QStringLiteral(";"), QStringLiteral("\\"), QStringLiteral("${")};
    // A fixed seed makes the edits the same on each run, so a failure can be repeated.
    QRandomGenerator random(20260520);
    for (const QString &source : std::as_const(sources)) {
        // One tracker stays with the text through all its edits, because its answers build on what
        // it read in earlier updates; a new one for each edit would have to read everything again
        // and would test nothing.
        ScriptInstrumentation::BreakableLineTracker tracker;
        QString text = source;
        ASSERT_EQ(tracker.update(text), ScriptInstrumentation::breakableLines(text));
        for (qsizetype at = 0; at <= source.size(); at += 3) {
            // Something typed, then sometimes taken away again, or a piece cut out.
            const qsizetype place = std::min(at, text.size());
            const QString insertion = typed.at(int(random.bounded(qsizetype(typed.size()))));
            text.insert(place, insertion);
            ASSERT_EQ(tracker.update(text), ScriptInstrumentation::breakableLines(text))
                << "after typing at " << place << ":\n" << text.toStdString();
            // On average one edit in three is undone, two in nine cut out a piece of 1 to 11
            // characters, and the rest stay, so the text drifts further from its source as the
            // loop goes on.
            if (random.bounded(3) == 0) {
                text.remove(place, insertion.size());
            } else if (random.bounded(3) == 0) {
                text.remove(place, std::min<qsizetype>(random.bounded(1, 12), text.size() - place));
            }
            // This also runs when nothing was deleted, so an update with the very same text has to
            // answer correctly as well.
            ASSERT_EQ(tracker.update(text), ScriptInstrumentation::breakableLines(text))
                << "after deleting at " << place << ":\n" << text.toStdString();
        }
    }

    // A keystroke in the middle of a long script reads its own line and little more.
    QString script;
    for (int line = 0; line < 400; ++line)
        script += QStringLiteral("let a%1 = f(%1);\n").arg(line);
    ScriptInstrumentation::BreakableLineTracker tracker;
    tracker.update(script);
    EXPECT_EQ(tracker.linesRead(), 401);
    const qsizetype middle = script.indexOf(QStringLiteral("let a200"));
    // Six characters into let a200 lies between the 2 and the first 0, so the name becomes a2900
    // and no bracket, quote or line feed changes. That is why the lines after it need no new
    // reading.
    script.insert(middle + 6, u'9');
    EXPECT_EQ(tracker.update(script), ScriptInstrumentation::breakableLines(script));
    EXPECT_LE(tracker.linesRead(), 2);
    // A comment opened there changes the rest, and the rest is read.
    script.insert(middle, QStringLiteral("/* "));
    EXPECT_EQ(tracker.update(script), ScriptInstrumentation::breakableLines(script));
    // The count covers the latest update alone. The comment opens at a200 and is not closed, so
    // the lines of a200 to a399 and the empty last one are read, 201 in all. The 200 lines of a0
    // to a199 stay breakable.
    EXPECT_EQ(tracker.linesRead(), 201);
    EXPECT_EQ(tracker.lines().size(), 200);
}

TEST(ScriptInstrumentationTest, AProbeWritesItsCallInFrontOfTheLine)
{
    const auto result = ScriptInstrumentation::instrument(QStringLiteral("let a = 1;\n\tif (a) {\n    a++;\n\t}"), scriptFile);
    const QStringList written = result.source.split(u'\n');
    ASSERT_EQ(written.size(), 4);
    EXPECT_EQ(written[0], probeFor(1) + QStringLiteral("let a = 1;"));
    // The probe goes behind the indentation, here a tab and below four spaces, and the code
    // follows it unchanged.
    EXPECT_EQ(written[1], u'\t' + probeFor(2) + QStringLiteral("if (a) {"));
    EXPECT_EQ(written[2], QStringLiteral("    ") + probeFor(3) + QStringLiteral("a++;"));
    EXPECT_EQ(written[3], QStringLiteral("\t}"));
    EXPECT_EQ(result.breakableLines, lines({1, 2, 3}));
    // The reader is a function written out on the probed line itself, so its direct eval sees the
    // locals there; a function defined elsewhere could not. With quiet set, a failing expression
    // gives undefined, otherwise its message behind the warning sign.
    EXPECT_EQ(ScriptInstrumentation::scopeReader(),
              QStringLiteral("function(e,quiet){try{return eval(e)}catch(x){return quiet?undefined:\"⚠ \"+x.message}}"));
}

TEST(ScriptInstrumentationTest, TheScopeReaderSeesTheLocalsOfItsLine)
{
    const QString source = QStringLiteral("function f(a) {\n"
                                          "  const b = a * 2;\n"
                                          "  return b + 1;\n"
                                          "}\n"
                                          "f(20)");
    const auto result = ScriptInstrumentation::instrument(source, scriptFile);
    const Outcome outcome = run(result.source, 3, QStringLiteral("a + b"));
    EXPECT_EQ(outcome.result, QStringLiteral("41"));
    EXPECT_EQ(outcome.probedLines, (QList<int>{1, 5, 2, 3}));
    EXPECT_EQ(outcome.readings, QStringList{QStringLiteral("60")});

    const Outcome failing = run(result.source, 3, QStringLiteral("missingName"));
    EXPECT_EQ(failing.readings, QStringList{QStringLiteral("⚠ Can't find variable: missingName")});
}

TEST(ScriptInstrumentationTest, FileNamesAreWrittenAsJavaScriptTexts)
{
    EXPECT_EQ(ScriptInstrumentation::quoted(QStringLiteral("forms/Main/a.js")), QStringLiteral("\"forms/Main/a.js\""));
    EXPECT_EQ(ScriptInstrumentation::quoted(QStringLiteral("a\\b\"c\nd")), QStringLiteral("\"a\\\\b\\\"c\\nd\""));
    EXPECT_EQ(ScriptInstrumentation::quoted(QStringLiteral("é/ü")), QStringLiteral("\"é/ü\""));

    // A hostile file name stays one text: the script around it still runs.
    const QString file = QStringLiteral("forms/\"); throw 1; (\"\r\n\u2028x\\");
    // Two lines take a probe, so the file name is written into the script twice. Its last
    // character is a backslash, which unescaped would swallow the closing quote, and its line feed
    // would split the literal.
    const auto result = ScriptInstrumentation::instrument(QStringLiteral("let a = 2;\na * 21"), file);
    ScriptContext context;
    QStringList files;
    context.defineFunction(ScriptInstrumentation::probeName(), [&](NativeCall &call) {
        files.append(call.text(0));
        return call.undefined();
    });
    EXPECT_EQ(ScriptContext::describe(context.evaluate(result.source, QStringLiteral("x.js"))), QStringLiteral("42"));
    EXPECT_EQ(files, (QStringList{file, file}));
}

TEST(ScriptInstrumentationTest, LinesOfTheirOwnKindTakeNoProbe)
{
    // Judges one line of code by itself, without what stands around it. A line that may go on from
    // the one before, or belongs to a switch, is refused: too few probes cost a stopping place,
    // while one too many changes the script. So elsewhere = 1 is refused although else is only its
    // beginning, and name: { because it could be a property.
    struct Case {
        const char *code;
        bool canTake;
    } cases[] = {
        {"", false},          {"   \t", false},      {"// note", false},     {"/* note */ x()", false},
        {"* more", false},    {"else {", false},     {"elsewhere = 1", false}, {"case 1:", false},
        {"default:", false},  {"catch (e) {", false}, {"finally {", false},   {".then(x)", false},
        {", b", false},       {"? a", false},         {": b", false},         {"+ 1", false},
        {"- 1", false},       {"/ 2", false},         {"&& c", false},        {"|| d", false},
        {")", false},         {"]", false},           {"}", false},           {"`text`", false},
        {"name: {", false},   {"if (a) { x: 1 }", true}, {"foo({ a: b }) {", true}, {"let a = 1;", true},
        {"  x()  ", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScriptInstrumentation::canTakeProbe(QString::fromUtf8(c.code)), c.canTake) << c.code;
}

TEST(ScriptInstrumentationTest, TheEdgeCasesOfThePass)
{
    const auto empty = ScriptInstrumentation::instrument(QString(), scriptFile);
    EXPECT_EQ(empty.source, QString());
    EXPECT_TRUE(empty.breakableLines.isEmpty());
    EXPECT_EQ(empty.namesInScope, (QMap<int, QStringList>{{1, {}}}));

    const QString source = QStringLiteral("foo(1,\n"            // 1
                                          "  function () {\n"   // 2
                                          "    bar();\n"        // 3
                                          "  });\n"             // 4
                                          "let s = 'open\n"     // 5
                                          "s = 2;\n"            // 6
                                          "/* a\n"              // 7
                                          "  b */ x();\n"       // 8
                                          "y();");              // 9
    const auto result = ScriptInstrumentation::instrument(source, scriptFile);
    EXPECT_EQ(result.breakableLines, lines({1, 5, 6, 9}));
    EXPECT_FALSE(result.namesInScope.contains(8)) << "the line begins inside a block comment";
    EXPECT_TRUE(result.namesInScope.contains(9));
}

TEST(ScriptInstrumentationTest, NamesInScopeFollowDeclarationsAndBraces)
{
    const QString source = QStringLiteral("const list = [1];\n"                         // 1
                                          "let a = 1, b = 2;\n"                         // 2
                                          "function f(p, q = 3) {\n"                    // 3
                                          "  const {x, y: z, ...rest} = obj;\n"         // 4
                                          "  return x;\n"                               // 5
                                          "}\n"                                         // 6
                                          "for (const item of list) {\n"                // 7
                                          "  let inner = item;\n"                       // 8
                                          "}\n"                                         // 9
                                          "let a = 5;\n"                                // 10
                                          "try { g(); } catch (err) { }\n"              // 11
                                          "const h = (u, v) => u + v, k = w => w;\n"    // 12
                                          "done();");                                   // 13
    const auto result = ScriptInstrumentation::instrument(source, scriptFile);
    const auto names = [&](int line) { return result.namesInScope.value(line); };
    EXPECT_EQ(names(1), QStringList());
    EXPECT_EQ(names(2), QStringList{QStringLiteral("list")});
    EXPECT_EQ(names(3), (QStringList{QStringLiteral("list"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(names(4), (QStringList{"list", "a", "b", "f", "p", "q"}));
    EXPECT_EQ(names(5), (QStringList{"list", "a", "b", "f", "p", "q", "x", "z", "rest"}));
    EXPECT_EQ(names(7), (QStringList{"list", "a", "b", "f", "p", "q"}));
    EXPECT_EQ(names(8), (QStringList{"list", "a", "b", "f", "p", "q", "item"}));
    EXPECT_EQ(names(9), (QStringList{"list", "a", "b", "f", "p", "q", "item", "inner"}));
    EXPECT_EQ(names(10), (QStringList{"list", "a", "b", "f", "p", "q", "item"}));
    EXPECT_EQ(names(11), (QStringList{"list", "a", "b", "f", "p", "q", "item"})) << "a is listed once";
    EXPECT_EQ(names(12), (QStringList{"list", "a", "b", "f", "p", "q", "item", "err"}));
    EXPECT_EQ(names(13), (QStringList{"list", "a", "b", "f", "p", "q", "item", "err", "h", "u", "v", "w", "k"}));

    // In a pattern the bound name is what counts: y: z binds z, and the name after the dots is
    // taken without them.
    EXPECT_EQ(ScriptInstrumentation::Scopes::names(QStringLiteral("{x, y: z, ...rest}")),
              (QStringList{"x", "z", "rest"}));
    // Values after an equals sign, empty parts and reserved words such as this give no name.
    EXPECT_EQ(ScriptInstrumentation::Scopes::names(QStringLiteral("a = 1, [b, c], ::, this")),
              (QStringList{"a", "b", "c"}));
}

TEST(ScriptInstrumentationTest, StopsWrittenInCodeBecomeProbesButTextsStayAsTheyAre)
{
    const QString source = QStringLiteral("let said = \"pause() and debugger; stay\";\n"            // 1
                                          "let other = 'debugger;' + `pause()`;\n"                  // 2
                                          "// pause() in a comment\n"                               // 3
                                          "let re = /pause()/.source;\n"                            // 4
                                          "let n = 1;\n"                                            // 5
                                          "pause();\n"                                              // 6
                                          "if (n) debugger;\n"                                      // 7
                                          "const player = { pause() { return 'own'; } };\n"         // 8
                                          "function pause2() {}\n"                                  // 9
                                          "player.pause();\n"                                       // 10
                                          "debugger\n"                                              // 11
                                          "  ;\n"                                                   // 12
                                          "JSON.stringify([said, other, re, player.pause(), n])");  // 13
    const QString rewritten = ScriptInstrumentation::rewriteStops(source, scriptFile);
    EXPECT_EQ(rewritten.count(u'\n'), source.count(u'\n'));
    const QStringList lines = rewritten.split(u'\n');
    // Here the words stand in strings, a template, a comment or a regular expression, or pause is
    // a method, a member of player or part of a longer name. None of these is a stop, so the lines
    // come through character for character.
    for (const int unchanged : {1, 2, 3, 4, 5, 8, 9, 10, 13})
        EXPECT_EQ(lines[unchanged - 1], source.split(u'\n')[unchanged - 1]) << "line " << unchanged;
    // A stop reports -1 in place of a line, which tells it apart from an ordinary probe. It has no
    // semicolon of its own because the script's one is kept.
    const QString stop = ScriptInstrumentation::probeName() + u'(' + ScriptInstrumentation::quoted(scriptFile)
        + QStringLiteral(",-1,") + ScriptInstrumentation::scopeReader() + u')';
    EXPECT_EQ(lines[5], stop + u';');
    // One space is the script's own; the replacement for debugger brings another in front of the
    // call.
    EXPECT_EQ(lines[6], QStringLiteral("if (n)  ") + stop + u';');

    const auto result = ScriptInstrumentation::instrument(rewritten, scriptFile);
    const Outcome original = run(source);
    const Outcome instrumented = run(result.source);
    EXPECT_EQ(instrumented.failure, original.failure);
    // The result includes player.pause(), so had the method or the call to it been rewritten, own
    // would be missing from it.
    EXPECT_EQ(instrumented.result, original.result);
    EXPECT_EQ(instrumented.probedLines.count(-1), 3) << "pause(), and the two debugger statements";
}
