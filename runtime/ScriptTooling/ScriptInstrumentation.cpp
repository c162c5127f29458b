/*
 * Puts a call in front of the script lines where a statement may begin; the call passes the file,
 * the line number and a function that evaluates expressions in that scope. There is no syntax
 * tree: a Scanner carries its state from line to line, takesProbe() judges a line by the state the
 * lines before it left, and consume() must read that line only afterwards. instrument() also feeds
 * Scopes, which gathers declared names by pattern. BreakableLineTracker keeps the state before
 * each line, so an edit is read from the first changed line until old and new states meet.
 * rewriteStops() uses the same scanner to tell code from text when it replaces debugger and
 * pause(). Line breaks are kept, so line numbers stay those of the source.
 */
#include "ScriptTooling/ScriptInstrumentation.h"

#include "ScriptTooling/ScriptPattern.h"

namespace brevastol {

namespace {

using State = ScriptInstrumentation::Scanner::State;

// Digits count, so a number is read as a word too and a slash after `10` is a division. Surrogates
// count so that a letter outside the basic plane does not split its identifier.
bool isWordCharacter(QChar character)
{
    return character.isLetterOrNumber() || character.isMark() || character.isSurrogate() || character == u'_'
        || character == u'$';
}

bool isHorizontalSpace(QChar character)
{
    // The category test takes in the no-break space and its kin. A carriage return is a control
    // character and does not count here, which is why readCode() also asks isSpace().
    return character == u' ' || character == u'\t' || character.category() == QChar::Separator_Space;
}

QString trimmedHorizontally(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The identifier, keyword or number the text begins with.
QString leadingWord(const QString &text)
{
    qsizetype length = 0;
    while (length < text.size() && isWordCharacter(text[length]))
        ++length;
    return text.left(length);
}

// Words after which a slash begins a regular-expression literal rather than a division.
const QSet<QString> &operandKeywords()
{
    static const QSet<QString> words{
        QStringLiteral("return"), QStringLiteral("typeof"),     QStringLiteral("case"),    QStringLiteral("do"),
        QStringLiteral("else"),   QStringLiteral("in"),         QStringLiteral("of"),      QStringLiteral("new"),
        QStringLiteral("delete"), QStringLiteral("void"),       QStringLiteral("throw"),   QStringLiteral("yield"),
        QStringLiteral("await"),  QStringLiteral("instanceof"), QStringLiteral("extends")};
    return words;
}

// Words after which a brace opens an object literal rather than a block.
const QSet<QString> &objectKeywords()
{
    static const QSet<QString> words{
        QStringLiteral("return"), QStringLiteral("typeof"), QStringLiteral("case"),       QStringLiteral("in"),
        QStringLiteral("of"),     QStringLiteral("new"),    QStringLiteral("delete"),     QStringLiteral("void"),
        QStringLiteral("throw"),  QStringLiteral("yield"),  QStringLiteral("await"),      QStringLiteral("instanceof"),
        QStringLiteral("extends")};
    return words;
}

// Words that cannot end a statement: the next line goes on with what they began (or is
// the body of else or do).
const QSet<QString> &continuingKeywords()
{
    static const QSet<QString> words{
        QStringLiteral("typeof"), QStringLiteral("instanceof"), QStringLiteral("in"),      QStringLiteral("of"),
        QStringLiteral("new"),    QStringLiteral("delete"),     QStringLiteral("void"),    QStringLiteral("await"),
        QStringLiteral("else"),   QStringLiteral("do"),         QStringLiteral("case"),    QStringLiteral("extends"),
        QStringLiteral("throw"),  QStringLiteral("let"),        QStringLiteral("const"),   QStringLiteral("var"),
        QStringLiteral("class"),  QStringLiteral("function"),   QStringLiteral("default")};
    return words;
}

// Compares the whole leading word, so `caseId: 1` is not a label.
bool isCaseLabelLine(const QString &line)
{
    const QString word = leadingWord(trimmedHorizontally(line));
    return word == QLatin1String("case") || word == QLatin1String("default");
}

} // namespace

// instrument() and rewriteStops() both build their calls from this name, so the two kinds of stop
// reach the same function.
QString ScriptInstrumentation::probeName()
{
    return QStringLiteral("__brevastolAt");
}

// The function is written out at the place of the call, so its direct eval sees the local
// variables visible there. A failing expression gives undefined when quiet, otherwise its message
// after a warning sign. The text must stay on one line, or the lines after a probe would move.
QString ScriptInstrumentation::scopeReader()
{
    return QStringLiteral("function(e,quiet){try{return eval(e)}catch(x){return quiet?undefined:\"⚠ \"+x.message}}");
}

// MARK: - Scanner

void ScriptInstrumentation::Scanner::consume(const QString &line, QList<bool> *codeMarks)
{
    // Decided before anything is read, because it depends on the state at the start of the line:
    // `case` inside a running block comment or template is no label. The line comes without its
    // line feed; endLine() stands for the break.
    const bool lineIsCaseLabel = state == State::code && isCaseLabelLine(line);
    qsizetype index = 0;
    while (index < line.size()) {
        const qsizetype start = index;
        // Kept so that the marks below can compare the state before and after this step.
        const State before = state;
        const QChar character = line[index];
        const QChar next = index + 1 < line.size() ? line[index + 1] : QChar();
        switch (state) {
        case State::code:
            readCode(line, index, lineIsCaseLabel);
            break;
        case State::lineComment:
            ++index;
            break;
        case State::blockComment:
            if (character == u'*' && next == u'/') {
                state = State::code;
                index += 2;
            } else {
                ++index;
            }
            break;
        case State::single:
        case State::double_:
            if (character == u'\\') {
                // A backslash that ends the line (before its carriage return, if any)
                // continues the quoted text on the next line.
                continuesQuote = index + 1 == line.size() || (index + 2 == line.size() && next == u'\r');
                index += 2;
            } else if ((state == State::single && character == u'\'')
                       || (state == State::double_ && character == u'"')) {
                state = State::code;
                // The closed text counts as a finished operand, so a slash after it divides.
                noteSignificant(character, false);
                ++index;
            } else {
                ++index;
            }
            break;
        case State::template_:
            if (character == u'\\') {
                index += 2;
            } else if (character == u'$' && next == u'{') {
                // The `${` does not raise braceDepth; its depth is remembered instead. With `${
                // {a:1}.a }` at depth 1, 1 is stored, the inner brace goes to 2 and back to 1, and
                // the next `}` finds depth 1 and returns to the template.
                substitutionDepths.append(braceDepth);
                state = State::code;
                index += 2;
            } else if (character == u'`') {
                state = State::code;
                noteSignificant(character, false);
                ++index;
            } else {
                ++index;
            }
            break;
        case State::regularExpression:
            if (character == u'\\') {
                index += 2;
            } else if (character == u'[') {
                // Within a character class a slash is plain text: `/[/]/` ends at its third slash.
                inCharacterClass = true;
                ++index;
            } else if (character == u']') {
                inCharacterClass = false;
                ++index;
            } else if (character == u'/' && !inCharacterClass) {
                state = State::code;
                noteSignificant(character, false);
                // Set after noteSignificant(), which clears this flag.
                endsRegularExpression = true;
                ++index;
            } else {
                ++index;
            }
            break;
        }
        // An escape steps over two units and can pass the end of the line when the backslash is
        // its last one. Without the clamp codeMarks would get more marks than the line has units.
        index = std::min(index, line.size());
        if (codeMarks) {
            // Both states must be code, so delimiters do not count: `a'b'` gives true, false,
            // false, false. The same goes for comment openers and for the `${` and `}` of a
            // substitution.
            const bool inCode = before == State::code && state == State::code;
            for (qsizetype i = start; i < index; ++i)
                codeMarks->append(inCode);
        }
    }
    endLine();
}

void ScriptInstrumentation::Scanner::readCode(const QString &line, qsizetype &index, bool lineIsCaseLabel)
{
    // Reads one step of code: a unit of a word, a space, a comment opener or a punctuation
    // character. The index is moved on in each path, which the loop in consume() relies on to end.
    const QChar character = line[index];
    const QChar next = index + 1 < line.size() ? line[index + 1] : QChar();
    // A word is known to be complete only at the first character after it. It must be finished
    // before that character is handled: the `(` of `while(` needs whileIsDoTail, and the `{` of a
    // class needs classPending.
    if (wordOpen && !isWordCharacter(character)) {
        wordOpen = false;
        finishWord();
    }
    if (isHorizontalSpace(character) || character.isSpace()) {
        // Ends the run of punctuation, so `+ +` is not taken for `++`. The last significant
        // character and word stay, so `return /x/` still sees `return`.
        punctuationOpen = false;
        ++index;
        return;
    }
    if (character == u'/' && (next == u'/' || next == u'*')) {
        state = next == u'/' ? State::lineComment : State::blockComment;
        punctuationOpen = false;
        index += 2;
        return;
    }
    if (isWordCharacter(character)) {
        if (!wordOpen) {
            // Copied before beginToken(), which clears doPending when the body of a do starts
            // without a brace.
            wordStartsDoBody = doPending;
            beginToken(character);
            // Copied before noteSignificant() below clears endsDoBody; finishWord() needs it once
            // the whole word is read.
            wordFollowsDoBody = endsDoBody;
            whileIsDoTail = false;
            // Two words are kept for the sake of `for await (`, whose parenthesis is a loop header
            // although the word right before it is `await`.
            wordBeforeLast = lastWord;
            lastWord.clear();
            wordOpen = true;
        }
        noteSignificant(character, false);
        lastWord += character;
        ++index;
        return;
    }
    beginToken(character);
    switch (character.unicode()) {
    case u'\'':
        state = State::single;
        break;
    case u'"':
        state = State::double_;
        break;
    case u'`':
        state = State::template_;
        break;
    case u'/':
        // The opening slash is not noted as significant; the closing one is, or endLine() does it
        // for an expression left open.
        if (slashStartsRegularExpression()) {
            state = State::regularExpression;
            inCharacterClass = false;
        } else {
            noteSignificant(character, true);
        }
        break;
    case u'(': {
        // Must be worked out before noteSignificant(), which clears the last words. The `while`
        // that closes a do is left out, because no body follows its condition.
        const bool header = lastWord == QLatin1String("if") || lastWord == QLatin1String("for")
            || lastWord == QLatin1String("with") || (lastWord == QLatin1String("while") && !whileIsDoTail)
            || (lastWord == QLatin1String("await") && wordBeforeLast == QLatin1String("for"));
        ++roundDepth;
        parenIsControlHeader.append(header);
        noteSignificant(character, true);
        break;
    }
    case u')': {
        // Kept at zero or above, so a stray closing bracket cannot cancel an opening one that
        // comes later.
        roundDepth = std::max(0, roundDepth - 1);
        const bool header = parenIsControlHeader.isEmpty() ? false : parenIsControlHeader.takeLast();
        noteSignificant(character, true);
        // Set after noteSignificant(), which clears it. It lasts until the next significant
        // character, so allowsProbe() sees it when the header ends its line.
        endsControlHeader = header;
        break;
    }
    case u'[':
        ++squareDepth;
        noteSignificant(character, true);
        break;
    case u']':
        squareDepth = std::max(0, squareDepth - 1);
        noteSignificant(character, true);
        break;
    case u'{': {
        // Asked before noteSignificant() replaces the character and word the answer depends on.
        // The body of a class overrides the answer, since statements cannot stand directly in it.
        bool block = nextBraceIsBlock();
        if (classPending) {
            block = false;
            classPending = false;
        }
        ++braceDepth;
        braceIsBlock.append(block);
        // Pushed together with braceIsBlock, so the two stacks stay in step. doPending is still
        // set here for the body of a do, because beginToken() leaves it alone at a brace.
        braceIsDoBody.append(doPending);
        doPending = false;
        noteSignificant(character, true);
        break;
    }
    case u'}':
        // At the depth stored by `${` this brace ends the substitution, not a block: the depth
        // stays as it is and the template text goes on.
        if (!substitutionDepths.isEmpty() && substitutionDepths.last() == braceDepth) {
            substitutionDepths.removeLast();
            state = State::template_;
            punctuationOpen = false;
        } else {
            braceDepth = std::max(0, braceDepth - 1);
            if (!braceIsBlock.isEmpty())
                braceIsBlock.removeLast();
            const bool closesDoBody = braceIsDoBody.isEmpty() ? false : braceIsDoBody.takeLast();
            noteSignificant(character, true);
            // Set after noteSignificant(), so that a `while` coming next is known as the tail of
            // this do.
            endsDoBody = closesDoBody;
        }
        break;
    case u';':
        // A class still waiting for its body is given up here, as after `x.class;`, so that a
        // later brace is not taken for a class body.
        classPending = false;
        noteSignificant(character, true);
        break;
    case u':':
        noteSignificant(character, true);
        // Only a line that began as a case label sets this. In `case a ? 1 : 2:` each colon sets
        // it and the next token clears it, so the last colon decides.
        endsCaseLabel = lineIsCaseLabel;
        break;
    default:
        noteSignificant(character, true);
        break;
    }
    ++index;
}

void ScriptInstrumentation::Scanner::finishWord()
{
    // A `while` closes a do when it follows the do's braces or when an unbraced do is still open.
    // In `do x++; while (x < 5)` the `x` raises openDoTails to 1 and the `while` takes it back to
    // 0. In `do while (a) b(); while (c)` the first `while` starts the body and stays a loop of
    // its own; the second is the tail.
    if (lastWord == QLatin1String("class")) {
        classPending = true;
    } else if (lastWord == QLatin1String("do")) {
        doPending = true;
    } else if (lastWord == QLatin1String("while") && !wordStartsDoBody && (wordFollowsDoBody || openDoTails > 0)) {
        whileIsDoTail = true;
        if (!wordFollowsDoBody)
            --openDoTails;
    }
}

void ScriptInstrumentation::Scanner::beginToken(QChar character)
{
    // The first token after `do` that is not a brace begins an unbraced body. Its closing `while`
    // is then owed, and openDoTails counts it until finishWord() meets it.
    if (doPending && character != u'{') {
        ++openDoTails;
        doPending = false;
    }
}

void ScriptInstrumentation::Scanner::noteSignificant(QChar character, bool isPunctuation)
{
    // Keeps adjacent punctuation as one run, so that `=>` and `++` can be recognized from their
    // last characters.
    if (isPunctuation) {
        if (!punctuationOpen)
            lastPunctuation.clear();
        lastPunctuation += character;
        punctuationOpen = true;
    } else {
        lastPunctuation.clear();
        punctuationOpen = false;
    }
    // Words count only while nothing but space or comments follows them. Callers that need
    // lastWord or whileIsDoTail must read them before this call.
    if (!isWordCharacter(character)) {
        lastWord.clear();
        wordBeforeLast.clear();
        whileIsDoTail = false;
    }
    lastSignificant = character;
    // These flags describe the last token alone, so each new one clears them. A caller that wants
    // one set does it after this call.
    endsRegularExpression = false;
    endsControlHeader = false;
    endsDoBody = false;
    endsCaseLabel = false;
}

void ScriptInstrumentation::Scanner::endLine()
{
    // A line break ends a word as a space would; without this, the words at the end of one line
    // and the start of the next would join.
    if (wordOpen) {
        wordOpen = false;
        finishWord();
    }
    // lastPunctuation itself stays, because allowsProbe() looks at it for the next line; only its
    // growth stops.
    punctuationOpen = false;
    const bool quoteGoesOn = continuesQuote && (state == State::single || state == State::double_);
    continuesQuote = false;
    if (quoteGoesOn)
        return;
    // A quoted text or a regular expression left open ends with its line, as a finished
    // operand would.
    if (state == State::single || state == State::double_) {
        noteSignificant(state == State::single ? QChar(u'\'') : QChar(u'"'), false);
    } else if (state == State::regularExpression) {
        noteSignificant(u'/', false);
        endsRegularExpression = true;
    }
    // Block comments and templates are not listed, as they run on over line breaks.
    if (state == State::lineComment || state == State::single || state == State::double_
        || state == State::regularExpression)
        state = State::code;
    inCharacterClass = false;
}

bool ScriptInstrumentation::Scanner::endsWithPostfixStep() const
{
    // Tells `a++` from `a +`. The runs `++` and `)++` are steps; in `+++` the last plus is an
    // operator still waiting for its operand. The size is tested first because a run of two has no
    // third character from the end.
    const QString &run = lastPunctuation;
    if (!run.endsWith(QLatin1String("++")) && !run.endsWith(QLatin1String("--")))
        return false;
    return run.size() == 2 || (run[run.size() - 3] != u'+' && run[run.size() - 3] != u'-');
}

bool ScriptInstrumentation::Scanner::slashStartsRegularExpression() const
{
    // Decides by what stands before the slash: at the start, or after an operator or a word like
    // `return`, an operand is expected and a regular expression begins. After a name, a number, a
    // closing bracket or a quoted text it divides, as in `(a + b) / 2`.
    if (!lastSignificant)
        return true;
    if (endsRegularExpression)
        return false;
    const QChar previous = *lastSignificant;
    if (isWordCharacter(previous))
        return operandKeywords().contains(lastWord);
    if (previous == u')' || previous == u']' || previous == u'\'' || previous == u'"' || previous == u'`')
        return false;
    if (previous == u'+' || previous == u'-')
        return !endsWithPostfixStep();
    return true;
}

bool ScriptInstrumentation::Scanner::nextBraceIsBlock() const
{
    // An opening brace is a block unless an operator, an opening bracket or a keyword before it
    // asks for a value. So `if (a) {` opens a block, while `x = {` and `return {` open objects.
    if (!lastSignificant)
        return true;
    // Tested before the operators, since the arrow ends in `>` and would otherwise count as a
    // comparison awaiting an object.
    if (lastPunctuation.endsWith(QLatin1String("=>")))
        return true;
    const QChar previous = *lastSignificant;
    if (QStringLiteral("=,:([&|?").contains(previous))
        return false;
    if (QStringLiteral("+-*/%!~^<>").contains(previous))
        return false;
    if (isWordCharacter(previous) && objectKeywords().contains(lastWord))
        return false;
    return true;
}

bool ScriptInstrumentation::Scanner::allowsProbe(const QString &code) const
{
    // Answers whether a new statement may begin at this line, given the last token before it. A
    // script may leave out semicolons, so an unfinished expression has to be told from a finished
    // one: a call put into the middle of `a +` and `b` would change or break it.
    const QString trimmed = trimmedHorizontally(code);
    if (trimmed.isEmpty())
        return false;
    const QChar first = trimmed[0];
    const QString firstWord = leadingWord(trimmed);
    // Tokens that only continue what stands before them.
    if (QStringLiteral("=<>%&|^#").contains(first) || trimmed.startsWith(QLatin1String("!=")))
        return false;
    if (firstWord == QLatin1String("in") || firstWord == QLatin1String("instanceof") || firstWord == QLatin1String("of")
        || firstWord == QLatin1String("default"))
        return false;
    // A quoted text at the start of a line may be a directive ("use strict"), which only
    // counts while nothing stands before it.
    if (first == u'\'' || first == u'"')
        return false;
    // This `while` belongs to the do before it, and a call between the body and the `while` would
    // be a syntax error.
    if (firstWord == QLatin1String("while") && (openDoTails > 0 || endsDoBody || doPending))
        return false;

    if (!lastSignificant)
        return true;
    // After a semicolon or an opening brace nothing is left unfinished, so the tests below are
    // needed only for other endings.
    const QChar previous = *lastSignificant;
    if (previous == u';' || previous == u'{')
        return true;
    // After anything else a bracket, a template or a brace would go on with it.
    if (first == u'(' || first == u'[' || first == u'`' || first == u'{')
        return false;
    if (previous == u'}')
        return true;
    // After a case label statements begin; after other colons, such as that of `a ? b :`, a value
    // is still to come.
    if (previous == u':')
        return endsCaseLabel;
    // After `if (x)` the next line is the body. A call put there would become the body in its
    // place, and the real statement would run whatever the condition gave.
    if (previous == u')')
        return !endsControlHeader;
    if (previous == u']' || previous == u'\'' || previous == u'"' || previous == u'`')
        return true;
    // Either the end of a regular expression, which is a value, or a division waiting for its
    // right side.
    if (previous == u'/')
        return endsRegularExpression;
    if (previous == u'+' || previous == u'-')
        return endsWithPostfixStep();
    // A name or number ends a statement, and so does a bare `return`, which is not among the
    // continuing words.
    if (isWordCharacter(previous))
        return !continuingKeywords().contains(lastWord);
    return false;
}

// MARK: - Scopes

void ScriptInstrumentation::Scopes::take(const QString &code, const QString &closing)
{
    // Names go into the innermost scope before the braces are applied, so for `function f(a) {`
    // both `f` and `a` land in the scope around the function, not in the one its brace opens.
    for (const QString &name : declarations(code)) {
        if (!name.isEmpty())
            stack.last().append(name);
    }
    for (const QChar character : closing) {
        if (character == u'{')
            stack.append(QStringList());
        else if (character == u'}' && stack.size() >= 2)
            stack.removeLast();
    }
}

QStringList ScriptInstrumentation::Scopes::visibleNames() const
{
    // Runs from the outermost scope inward and keeps the first place of a name, so one declared
    // again further in appears once.
    QStringList result;
    QSet<QString> seen;
    for (const QStringList &scope : stack) {
        for (const QString &name : scope) {
            if (!seen.contains(name)) {
                seen.insert(name);
                result.append(name);
            }
        }
    }
    return result;
}

QStringList ScriptInstrumentation::Scopes::declarations(const QString &code)
{
    // The first group of each pattern holds the names, alone or as a list that names() takes
    // apart. `let a, b;` is caught whole as `a, b`, and `function f(x)` gives `f` by one pattern
    // and `x` by another. Being static, the patterns are built once.
    static const ScriptPattern patterns[] = {
        ScriptPattern(QStringLiteral("\\b(?:let|const|var)\\s+([^=;\\n]+?)\\s*(?:=|;|$|\\bof\\b|\\bin\\b)")),
        ScriptPattern(QStringLiteral("\\bfunction\\s+([A-Za-z_$][A-Za-z0-9_$]*)")),
        ScriptPattern(QStringLiteral("\\bfunction\\s*[A-Za-z0-9_$]*\\s*\\(([^)]*)\\)")),
        ScriptPattern(QStringLiteral("\\(([^)]*)\\)\\s*=>")),
        ScriptPattern(QStringLiteral("(?<![\\w.$])([A-Za-z_$][A-Za-z0-9_$]*)\\s*=>")),
        ScriptPattern(QStringLiteral("\\bcatch\\s*\\(([^)]*)\\)")),
    };
    static const ScriptPattern declarationWord(QStringLiteral("\\b(?:let|const|var)\\s"));
    static const ScriptPattern furtherNames(QStringLiteral(",\\s*([A-Za-z_$][A-Za-z0-9_$]*)\\s*=[^=]"));

    QStringList result;
    for (const ScriptPattern &pattern : patterns) {
        for (const ScriptPattern::Match &match : pattern.matches(code))
            result += names(match.captured(code, 1));
    }
    // The first pattern stops at an equals sign, so `let a = 1, b = 2` gives it only `a`; `b` is
    // found here. The search needs a declaring word in the same text, and the final `[^=]` keeps
    // `, b == 2` out.
    if (declarationWord.matchesAnywhere(code)) {
        for (const ScriptPattern::Match &match : furtherNames.matches(code))
            result += names(match.captured(code, 1));
    }
    return result;
}

QStringList ScriptInstrumentation::Scopes::names(const QString &fragment)
{
    // Brackets become commas, so nested destructuring falls apart into plain pieces: `{x, y: z}`
    // gives `x` and `z`.
    QString text = fragment;
    for (const QChar bracket : {u'{', u'}', u'[', u']'})
        text.replace(bracket, u',');
    QStringList result;
    for (QString piece : text.split(u',', Qt::SkipEmptyParts)) {
        if (piece.contains(u':')) {
            const QStringList parts = piece.split(u':', Qt::SkipEmptyParts);
            if (parts.isEmpty())
                continue;
            // In `y: z` the variable is what follows the colon; `y` is just the property read.
            piece = parts.last();
        }
        piece = trimmedHorizontally(piece);
        piece.remove(QStringLiteral("..."));
        // Cuts at the first character that cannot be in a name, which drops a default value: `b =
        // 5` leaves `b`.
        qsizetype length = 0;
        while (length < piece.size()
               && (piece[length].isLetterOrNumber() || piece[length] == u'_' || piece[length] == u'$'))
            ++length;
        const QString name = piece.left(length);
        if (!name.isEmpty() && !keywords().contains(name))
            result.append(name);
    }
    return result;
}

const QSet<QString> &ScriptInstrumentation::Scopes::keywords()
{
    static const QSet<QString> words{
        QStringLiteral("let"),   QStringLiteral("const"), QStringLiteral("var"),       QStringLiteral("function"),
        QStringLiteral("of"),    QStringLiteral("in"),    QStringLiteral("new"),       QStringLiteral("return"),
        QStringLiteral("true"),  QStringLiteral("false"), QStringLiteral("null"),      QStringLiteral("undefined"),
        QStringLiteral("this"),  QStringLiteral("typeof"), QStringLiteral("catch"),    QStringLiteral("if"),
        QStringLiteral("else"),  QStringLiteral("for"),   QStringLiteral("while")};
    return words;
}

// MARK: - The pass

namespace {

qsizetype indentationOf(const QString &line)
{
    // Counts characters, not columns: a tab is one. Callers use the result directly with left()
    // and mid().
    qsizetype indentation = 0;
    while (indentation < line.size() && (line[indentation] == u' ' || line[indentation] == u'\t'))
        ++indentation;
    return indentation;
}

// Whether the line, read with what the scanner knows of the lines before it, receives a
// probe. The code is the line without its indentation.
bool takesProbe(const ScriptInstrumentation::Scanner &scanner, const QString &code)
{
    using Scanner = ScriptInstrumentation::Scanner;
    // Refuses a line inside open parentheses, square brackets or a template substitution, where a
    // statement cannot stand. A single brace that is no block, anywhere around the line, refuses
    // it too, so the whole inside of an object literal or class body gets no probe.
    return scanner.state == Scanner::State::code && scanner.roundDepth == 0 && scanner.squareDepth == 0
        && scanner.substitutionDepths.isEmpty() && !scanner.braceIsBlock.contains(false)
        && ScriptInstrumentation::canTakeProbe(code) && scanner.allowsProbe(code);
}

} // namespace

QSet<int> ScriptInstrumentation::breakableLines(const QString &source)
{
    // Uses the same question and the same order as instrument(), so both give the same set for one
    // source. Lines count from 1.
    QSet<int> result;
    Scanner scanner;
    int number = 0;
    for (const QString &line : source.split(u'\n')) {
        ++number;
        if (takesProbe(scanner, line.mid(indentationOf(line))))
            result.insert(number);
        scanner.consume(line);
    }
    return result;
}

const QSet<int> &ScriptInstrumentation::BreakableLineTracker::update(const QString &source)
{
    // m_states[i] is the state before line i, counted from 0, and its last entry is the state
    // after the last line. It therefore holds one entry more than m_lines, and reading it at
    // prefix works even when every old line is unchanged.
    const QStringList lines = source.split(u'\n');
    const qsizetype oldCount = m_lines.size();
    const qsizetype newCount = lines.size();
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && m_lines[prefix] == lines[prefix])
        ++prefix;
    // Limited by what the prefix left over, so that no line counts for both ends. Going from two
    // equal lines to one gives a prefix of 1 and a suffix of 0.
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && m_lines[oldCount - 1 - suffix] == lines[newCount - 1 - suffix])
        ++suffix;

    // Read from the first changed line on. A line of the unchanged end met in the state the
    // old reading had before it goes on exactly as the old reading went on.
    Scanner scanner = m_states[prefix];
    QList<Scanner> states;
    QList<bool> breakable;
    qsizetype line = prefix;
    qsizetype oldLine = oldCount;
    for (; line < newCount; ++line) {
        if (line >= newCount - suffix) {
            const qsizetype counterpart = line - newCount + oldCount;
            // takesProbe() and consume() depend on nothing but the state and the line's text, so
            // equal states before equal lines make the rest of the old results valid. If they
            // differ, as after a newly opened block comment, reading goes on into the unchanged
            // end.
            if (m_states[counterpart] == scanner) {
                oldLine = counterpart;
                break;
            }
        }
        states.append(scanner);
        breakable.append(takesProbe(scanner, lines[line].mid(indentationOf(lines[line]))));
        scanner.consume(lines[line]);
    }
    m_linesRead = line - prefix;
    if (line == newCount) {
        // Read to the end: the state after the last line is the reading's own.
        m_states.erase(m_states.begin() + prefix, m_states.end());
        m_breakable.erase(m_breakable.begin() + prefix, m_breakable.end());
        states.append(scanner);
    } else {
        m_states.erase(m_states.begin() + prefix, m_states.begin() + oldLine);
        m_breakable.erase(m_breakable.begin() + prefix, m_breakable.begin() + oldLine);
    }
    m_states.insert(prefix, states.size(), Scanner());
    std::move(states.begin(), states.end(), m_states.begin() + prefix);
    m_breakable.insert(prefix, breakable.size(), false);
    std::copy(breakable.cbegin(), breakable.cend(), m_breakable.begin() + prefix);
    m_lines = lines;

    // Built anew, because an inserted or removed line shifts the numbers of those after it.
    m_set.clear();
    for (qsizetype at = 0; at < m_breakable.size(); ++at) {
        if (m_breakable[at])
            m_set.insert(int(at + 1));
    }
    return m_set;
}

ScriptInstrumentation::Result ScriptInstrumentation::instrument(const QString &source, const QString &file)
{
    const QStringList lines = source.split(u'\n');
    // The parts before and after the line number are the same for each probe and are built once.
    const QString probeStart = probeName() + u'(' + quoted(file) + u',';
    const QString probeEnd = u',' + scopeReader() + QStringLiteral(");");

    Result result;
    Scanner scanner;
    Scopes scopes;
    QStringList written;
    written.reserve(lines.size());
    int number = 0;
    for (const QString &line : lines) {
        ++number;
        const qsizetype indentation = indentationOf(line);
        const QString code = line.mid(indentation);

        // Read before consume() changes the state.
        const bool startsInCode = scanner.state == Scanner::State::code;
        if (takesProbe(scanner, code)) {
            result.breakableLines.insert(number);
            written.append(line.left(indentation) + probeStart + QString::number(number) + probeEnd + code);
        } else {
            written.append(line);
        }
        if (startsInCode) {
            // Taken before the line's own declarations are added, because the probe runs before
            // the line does. A line that starts inside a comment, a template or a quoted text gets
            // no entry, and its names and braces are passed over.
            result.namesInScope.insert(number, scopes.visibleNames());
            scopes.take(code, line);
        }
        scanner.consume(line);
    }
    result.source = written.join(u'\n');
    return result;
}

QString ScriptInstrumentation::quoted(const QString &text)
{
    // Writes the text as a double-quoted script literal: `a"b\c` becomes `"a\"b\\c"`.
    QString result;
    result.reserve(text.size() + 2);
    result += u'"';
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'"':
            result += QStringLiteral("\\\"");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        // The other line terminators would end the literal (or the line) just the same.
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case 0x2028:
            result += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            result += QStringLiteral("\\u2029");
            break;
        default:
            result += character;
        }
    }
    result += u'"';
    return result;
}

bool ScriptInstrumentation::canTakeProbe(const QString &code)
{
    // Looks at the line alone, without the scanner, and refuses beginnings that carry on an
    // earlier construct. A call before `else` or `catch`, for instance, would cut it off from its
    // `if` or `try`.
    const QString trimmed = trimmedHorizontally(code);
    if (trimmed.isEmpty())
        return false;
    static const QStringList refusedStarts{
        QStringLiteral("//"),     QStringLiteral("/*"),    QStringLiteral("*"),  QStringLiteral("else"),
        QStringLiteral("case "),  QStringLiteral("default:"), QStringLiteral("catch"), QStringLiteral("finally"),
        QStringLiteral("."),      QStringLiteral(","),     QStringLiteral("?"),  QStringLiteral(":"),
        QStringLiteral("+"),      QStringLiteral("-"),     QStringLiteral("/"),  QStringLiteral("&&"),
        QStringLiteral("||"),     QStringLiteral(")"),     QStringLiteral("]"),  QStringLiteral("}"),
        QStringLiteral("`")};
    for (const QString &start : refusedStarts) {
        if (trimmed.startsWith(start))
            return false;
    }
    // A line such as `name: {` reads as a property with an object and is refused. A parenthesis
    // shows a statement instead, as in `if (a ? b : c) {`.
    if (trimmed.endsWith(u'{') && trimmed.contains(u':'))
        return trimmed.contains(u'(');
    return true;
}

QString ScriptInstrumentation::rewriteStops(const QString &source, const QString &file)
{
    // Which units are code, read the way the pass reads them.
    QList<bool> codeMarks;
    codeMarks.reserve(source.size());
    Scanner scanner;
    const QStringList lines = source.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Adds one mark for each unit of the line.
        scanner.consume(lines[i], &codeMarks);
        // The break that split() removed gets its own mark, so a position in the source is also
        // the index of its mark. The last line has no break after it.
        if (i + 1 < lines.size())
            codeMarks.append(false);
    }

    static const ScriptPattern debuggerStatement(QStringLiteral("(?<![^;{}\\s])debugger\\s*;"));
    // A function or method of the script's own that is called pause keeps its definition.
    static const ScriptPattern pauseCall(
        QStringLiteral("(?<![.\\w$])(?<!\\bfunction\\s{1,40})pause\\s*\\(\\s*\\)(?!\\s*\\{)"));

    // Passes -1 where instrument() writes a line number; those start at 1, so the two cannot be
    // confused.
    const QString call = probeName() + u'(' + quoted(file) + QStringLiteral(",-1,") + scopeReader() + u')';
    struct Replacement {
        TextRange range;
        QString text;
    };
    QList<Replacement> replacements;
    // A match may span lines, as in `pause(` with its `)` on the next one. Its breaks are put back
    // after the call, so later lines keep their numbers.
    const auto keepLineBreaks = [&](const TextRange &range) {
        return QString(source.mid(range.location, range.length).count(u'\n'), u'\n');
    };
    for (const ScriptPattern::Match &match : debuggerStatement.matches(source)) {
        const TextRange range = match.range();
        // Tests the first unit of the match, so the word inside a comment or a quoted text is left
        // as it is.
        if (codeMarks.value(range.location))
            replacements.append({range, u' ' + call + u';' + keepLineBreaks(range)});
    }
    for (const ScriptPattern::Match &match : pauseCall.matches(source)) {
        const TextRange range = match.range();
        if (codeMarks.value(range.location))
            replacements.append({range, call + keepLineBreaks(range)});
    }
    // Replaces from the end of the text backwards: a call differs in length from what it replaces,
    // and this way the ranges still to come stay valid.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement &a, const Replacement &b) { return a.range.location > b.range.location; });
    QString result = source;
    qsizetype limit = result.size();
    for (const Replacement &replacement : replacements) {
        // The two patterns cannot overlap, but an overlap must never mangle the text.
        if (replacement.range.end() > limit)
            continue;
        result.replace(replacement.range.location, replacement.range.length, replacement.text);
        // The next replacement has to end at or before the start of this one.
        limit = replacement.range.location;
    }
    return result;
}

} // namespace brevastol
