/*
 * Builds the new-project dialog and turns its choices into a project. Clicks on rows and typing
 * change m_naming or m_chosenExample and then call refresh, which writes that state back to the
 * fields, rows, pages and main button. Ways, their rows and their detail pages are matched by
 * position, so their orders must agree. The main button leads to goOn, which either hands over to
 * the assistant or asks for a folder and makes the project there. A dismissed folder panel or a
 * failure leaves the sheet open.
 */
#include "assistant/NewProjectSheet.h"

#include "FormModel/Look/FormBackground.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorSymbolTile.h"
#include "Kit/Views/ProminentButton.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "assistant/AssistantViewKit.h"
#include "assistant/ProjectAssistant.h"
#include "shell/ApplicationController.h"
#include "shell/WindowScenes.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brevastol {

namespace {

using Way = NewProjectNaming::Way;
using AssistantViewKit::Tone;
using TextStyle = LookFont::TextStyle;

constexpr int markSide = 16;
constexpr int waySymbolWidth = 18;
constexpr int fieldsHeight = 150;

const QString headLine = QStringLiteral(
    "Both the name and the identifier can be changed later — the identifier only until the application has shipped.");
const QString validCaption = QStringLiteral("Where the finished app keeps its data. Never change it after shipping.");
const QString invalidCaption = QStringLiteral("Reverse domain style: com.yourcompany.App");
// What an empty project really holds (the starter project): no table yet.
const QString emptyDetails = QStringLiteral(
    "A **Start** window that explains where to go next, and an empty data model for your first table. Press ▶︎ "
    "and it runs straight away.");
const QString exampleNote = QStringLiteral(
    "A copy, with its data. Break it, rename it, take pieces out of it — the original is inside Brevastol and comes "
    "back with the next new project.");
const QString describedDetails = QStringLiteral(
    "A window opens where you describe the business in a few sentences. Three rounds follow — the data model, then "
    "the windows and reports, then the scripts — with a handful of multiple-choice questions in between.");

QColor red(const QWidget *widget)
{
    return LookColors::from(widget->palette()).hue(LookColors::Hue::red);
}

// A row of the sheet's lists: a selection mark, the row's symbol and its lines, all of it
// one button as wide as the list.
class ChoiceRow : public QAbstractButton {
public:
    // Makes `leading` and `lines` its own children, so callers may pass labels that have no parent
    // yet or belong to another widget.
    ChoiceRow(QWidget *leading, const QList<QLabel *> &lines, int lineSpacing, QWidget *parent)
        : QAbstractButton(parent)
    {
        // Checkable so that setChecked can hold the state. As nextCheckState is empty, a click
        // emits clicked but toggles nothing; the mark moves only when refresh says so.
        setCheckable(true);
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 3, 4, 3);
        row->setSpacing(10);
        m_mark = new QLabel(this);
        m_mark->setFixedSize(markSide, markSide);
        row->addWidget(m_mark, 0, Qt::AlignTop);
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        column->setSpacing(lineSpacing);
        for (QLabel *line : lines) {
            line->setParent(this);
            // The row takes the clicks on its texts too.
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(line);
        }
        row->addLayout(column, 1);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(this, &QAbstractButton::toggled, this, &ChoiceRow::refreshMark);
        // toggled is emitted only on a change, so the first, unchecked mark has to be drawn here.
        refreshMark();
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    // Wrapped lines grow taller as the row gets narrower. Passing on the layout's answers lets the
    // list give the row the height its texts need at the width it has.
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At rest the row paints nothing of its own. WA_Hover makes Qt repaint it when the pointer
        // enters or leaves, which is what brings the fill up and takes it away again.
        if (!underMouse() && !hasFocus())
            return;
        const LookColors colors = LookColors::from(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = colors.quaternaryLabel;
        fill.setAlphaF(fill.alphaF() * 0.25f);
        painter.setPen(hasFocus() ? QPen(colors.accent, 1) : Qt::NoPen);
        painter.setBrush(fill);
        // Half a pixel in on each side puts the one-pixel focus outline on pixel centres and keeps
        // it inside the widget: a row of 200 by 40 is drawn from 0.5 to 199.5 across and from 0.5
        // to 39.5 down.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

    void changeEvent(QEvent *event) override
    {
        QAbstractButton::changeEvent(event);
        // The mark is a pixmap with its colour already in it, so a new palette reaches it only
        // when it is drawn again.
        if (event->type() == QEvent::PaletteChange)
            refreshMark();
    }

    // The sheet decides what a click chooses; the row only shows it.
    void nextCheckState() override {}

private:
    void refreshMark()
    {
        const LookColors colors = LookColors::from(palette());
        const QString symbol = isChecked() ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle");
        m_mark->setPixmap(QPixmap::fromImage(SymbolImage::image(symbol, QSize(markSide, markSide),
                                                                isChecked() ? colors.accent : colors.tertiaryLabel,
                                                                devicePixelRatioF())));
    }

    QLabel *m_mark = nullptr;
};

// The label is returned without a parent; the ChoiceRow it is passed to adopts it. `owner` lends
// only its pixel ratio, for a sharp image on its screen.
QLabel *symbolLabel(const QString &symbol, const QColor &color, QWidget *owner)
{
    auto *label = new QLabel;
    // The box is 18 wide and the image 16, centred with one to spare on either side. One fixed
    // width for all symbols keeps the titles beside them in line.
    label->setFixedSize(waySymbolWidth, markSide);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(
        QPixmap::fromImage(SymbolImage::image(symbol, QSize(markSide, markSide), color, owner->devicePixelRatioF())));
    return label;
}

QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

NewProjectSheet::NewProjectSheet(ApplicationController &controller, WindowScenes &scenes, NewProjectRequest request,
                                 QWidget *parent)
    : QDialog(parent), m_controller(controller), m_scenes(scenes), m_request(std::move(request)),
      m_chosenExample(ExampleLibrary::examples().value(0))
{
    // Set here and not in the initialiser list: m_naming is declared before m_chosenExample, so it
    // would be initialised before the example it needs. With an empty library, value(0) gives a
    // default-constructed entry instead of failing.
    m_naming = NewProjectNaming::from(m_request, m_chosenExample.name);
    setWindowTitle(QStringLiteral("New Project"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(fixedSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHead());
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, this));
    layout->addWidget(makeBody(), 1);
    layout->addWidget(ReportViewKit::divider(Qt::Horizontal, this));
    layout->addWidget(makeFoot());

    // Has to come after all the parts are built, since it uses the fields, rows, pages and main
    // button without null checks. It also gives the main button its first title.
    refresh();
    // The proposed name starts out selected, so the first character typed replaces it.
    m_name->selectAll();
    m_name->setFocus();
}

QWidget *NewProjectSheet::makeHead()
{
    auto *head = new QWidget(this);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(11);
    row->addWidget(new EditorSymbolTile(QStringLiteral("plus.rectangle.on.folder"), LookColors::from(palette()).accent,
                                        head),
                   0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(1);
    lines->addWidget(ReportViewKit::label(QStringLiteral("New Project"), TextStyle::headline, Tone::primary,
                                          FontWeight::regular, head));
    lines->addWidget(AssistantViewKit::wrapped(headLine, TextStyle::caption, Tone::secondary, FontWeight::regular, head));
    row->addLayout(lines, 1);
    return head;
}

QWidget *NewProjectSheet::makeBody()
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The body is resized to the width of the view, so long texts wrap; only the height can call
    // for scrolling.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget(scroll);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(18);

    auto *ways = new QWidget(body);
    QVBoxLayout *wayList = column(ways, 8);
    // Fills m_wayRows in the order of allWays, which refresh counts on when it checks the rows by
    // index.
    for (const Way way : NewProjectNaming::allWays()) {
        QLabel *title = ReportViewKit::label(NewProjectNaming::title(way), TextStyle::callout, Tone::primary,
                                             FontWeight::medium, ways);
        QLabel *subtitle = AssistantViewKit::wrapped(NewProjectNaming::subtitle(way), TextStyle::caption,
                                                     Tone::secondary, FontWeight::regular, ways);
        auto *row = new ChoiceRow(symbolLabel(NewProjectNaming::symbol(way), ReportViewKit::color(this, Tone::secondary),
                                              this),
                                  {title, subtitle}, 1, ways);
        row->setObjectName(QStringLiteral("way-") + NewProjectNaming::rawValue(way));
        row->setAccessibleName(NewProjectNaming::title(way));
        connect(row, &QAbstractButton::clicked, this, [this, way] { chooseWay(way); });
        wayList->addWidget(row);
        m_wayRows.append(row);
    }
    layout->addWidget(ways);
    layout->addWidget(makeFields(body));
    layout->addWidget(makeDetails(body));
    // Takes up the spare height, so that a short details page does not pull the parts above it
    // apart.
    layout->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

QWidget *NewProjectSheet::makeFields(QWidget *parent)
{
    auto *fields = new AssistantViewKit::Panel(AssistantViewKit::Panel::Fill::paper, 8, parent);
    fields->setFixedHeight(fieldsHeight);
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    // Three rows of one height, as a grouped form has them.
    for (const int row : {0, 2, 4})
        grid->setRowStretch(row, 1);

    m_name = new QLineEdit(m_naming.name, fields);
    m_name->setAccessibleName(QStringLiteral("Name"));
    grid->addWidget(new QLabel(QStringLiteral("Name"), fields), 0, 0);
    grid->addWidget(m_name, 0, 1);
    // Dividers sit in rows 1 and 3, which get no stretch, and span both columns; the spare height
    // goes to rows 0, 2 and 4.
    grid->addWidget(ReportViewKit::divider(Qt::Horizontal, fields), 1, 0, 1, 2);
    m_identifier = new QLineEdit(m_naming.identifier, fields);
    m_identifier->setAccessibleName(QStringLiteral("Identifier"));
    grid->addWidget(new QLabel(QStringLiteral("Identifier"), fields), 2, 0);
    grid->addWidget(m_identifier, 2, 1);
    grid->addWidget(ReportViewKit::divider(Qt::Horizontal, fields), 3, 0, 1, 2);
    m_caption = AssistantViewKit::wrapped(validCaption, TextStyle::caption, Tone::secondary, FontWeight::regular, fields);
    m_caption->setObjectName(QStringLiteral("identifierCaption"));
    grid->addWidget(m_caption, 4, 0, 1, 2);

    // textEdited, unlike textChanged, is not emitted for setText. refresh can therefore write into
    // both fields without that being taken for the developer's typing.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_naming.typeName(text);
        refresh();
    });
    connect(m_identifier, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Stored as typed, even when invalid; refresh then colours the text, swaps the caption and
        // disables the main button. Later changes of the name carry the identifier along only if
        // it equals the one derived from the name.
        m_naming.identifier = text;
        refresh();
    });
    return fields;
}

// Builds the pages for all ways at once and stacks them in one column. refresh hides all but one,
// and the layout gives hidden pages no room, so the visible one moves to the top.
QWidget *NewProjectSheet::makeDetails(QWidget *parent)
{
    auto *details = new QWidget(parent);
    QVBoxLayout *pages = column(details, 0);

    auto *empty = new QWidget(details);
    QVBoxLayout *emptyColumn = column(empty, 6);
    emptyColumn->addWidget(ReportViewKit::label(QStringLiteral("WHAT YOU GET"), TextStyle::caption2, Tone::secondary,
                                                FontWeight::semibold, empty));
    emptyColumn->addWidget(AssistantViewKit::starred(emptyDetails, TextStyle::callout, Tone::primary, empty));

    auto *example = new QWidget(details);
    QVBoxLayout *exampleColumn = column(example, 10);
    // m_exampleRows takes the order of the library here, and refresh pairs the two by index.
    for (const ExampleLibrary::Example &entry : ExampleLibrary::examples()) {
        QLabel *name = ReportViewKit::label(entry.name, TextStyle::callout, Tone::primary, FontWeight::medium, example);
        QLabel *summary = AssistantViewKit::wrapped(entry.summary, TextStyle::caption, Tone::primary,
                                                    FontWeight::regular, example);
        QLabel *contents = AssistantViewKit::wrapped(entry.contents, TextStyle::caption, Tone::secondary,
                                                     FontWeight::regular, example);
        auto *row = new ChoiceRow(new EditorSymbolTile(entry.symbol, FormBackground::color(entry.color)),
                                  {name, summary, contents}, 2, example);
        row->setObjectName(QStringLiteral("example-") + entry.resource);
        row->setAccessibleName(entry.name);
        // The entry is captured by value, so the row keeps its own copy for as long as the
        // connection lasts.
        connect(row, &QAbstractButton::clicked, this, [this, entry] { chooseExample(entry); });
        exampleColumn->addWidget(row);
        m_exampleRows.append(row);
    }
    exampleColumn->addWidget(
        AssistantViewKit::wrapped(exampleNote, TextStyle::caption, Tone::secondary, FontWeight::regular, example));

    auto *described = new QWidget(details);
    QVBoxLayout *describedColumn = column(described, 8);
    describedColumn->addWidget(ReportViewKit::label(QStringLiteral("WHAT HAPPENS NEXT"), TextStyle::caption2,
                                                    Tone::secondary, FontWeight::semibold, described));
    describedColumn->addWidget(
        AssistantViewKit::wrapped(describedDetails, TextStyle::callout, Tone::primary, FontWeight::regular, described));
    m_privacy = AssistantViewKit::privacyLabel(m_controller.ai(), described);
    m_privacy->setContentsMargins(0, 2, 0, 0);
    describedColumn->addWidget(m_privacy);

    // The order must be that of allWays: empty, example, described. refresh and details() look
    // pages up by that position, and a way added without a page here would make refresh index past
    // the end of the list.
    m_details = {empty, example, described};
    for (QWidget *page : std::as_const(m_details))
        pages->addWidget(page);
    return details;
}

QWidget *NewProjectSheet::makeFoot()
{
    auto *foot = new QWidget(this);
    auto *row = new QHBoxLayout(foot);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), foot);
    // Push buttons in a dialog are auto-default unless told otherwise and take over Return while
    // focused. With that off, Return still goes to the main button when Cancel has the focus.
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel);
    m_main = new QPushButton(foot);
    m_main->setAutoDefault(false);
    m_main->setDefault(true);
    ProminentButton::apply(m_main);
    row->addWidget(m_main);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_main, &QPushButton::clicked, this, &NewProjectSheet::goOn);
    return foot;
}

QWidget *NewProjectSheet::details() const
{
    return m_details.value(NewProjectNaming::allWays().indexOf(m_naming.way));
}

void NewProjectSheet::refresh()
{
    // Written only when different, because setText moves the cursor to the end. A letter typed
    // into the middle of the name is already in both places, so the cursor stays where the
    // developer is typing.
    if (m_name->text() != m_naming.name)
        m_name->setText(m_naming.name);
    if (m_identifier->text() != m_naming.identifier)
        m_identifier->setText(m_naming.identifier);
    const bool isValid = m_naming.hasValidIdentifier();
    QPalette identifierColors = m_identifier->palette();
    // The normal colour comes from the sheet's palette, not from the field's, which may still hold
    // the red of an earlier invalid entry.
    identifierColors.setColor(QPalette::Text, isValid ? palette().color(QPalette::Text) : red(this));
    m_identifier->setPalette(identifierColors);
    m_caption->setText(isValid ? validCaption : invalidCaption);
    AssistantViewKit::paint(m_caption, isValid ? ReportViewKit::color(this, Tone::secondary) : red(this));

    const QList<Way> ways = NewProjectNaming::allWays();
    for (qsizetype index = 0; index < ways.size(); ++index) {
        // The rows do not exclude one another, so each is set explicitly: the chosen way on, the
        // others off. A change emits toggled, which redraws that row's mark.
        m_wayRows.at(index)->setChecked(ways.at(index) == m_naming.way);
        m_details.at(index)->setVisible(ways.at(index) == m_naming.way);
    }
    const QList<ExampleLibrary::Example> &examples = ExampleLibrary::examples();
    // Set whichever way is shown, so going back to the examples finds the last one chosen still
    // marked.
    for (qsizetype index = 0; index < examples.size(); ++index)
        m_exampleRows.at(index)->setChecked(examples.at(index) == m_chosenExample);

    m_main->setText(m_naming.mainButtonTitle());
    m_main->setEnabled(m_naming.canGoOn());
}

// Passes on the current example's name for every way, so that the example way can propose it at
// once. With "Untitled" suggested and the example "Shop", the name turns to "Shop" on the example
// way and back to "Untitled" on the empty one, unless another name was typed.
void NewProjectSheet::chooseWay(Way way)
{
    m_naming.choose(way, m_chosenExample.name);
    refresh();
}

// The whole entry is kept for makeCopy, while m_naming gets only its name. Both have to change
// together, or the name of one example would be proposed for a copy of another. This also switches
// to the example way, whichever was chosen before.
void NewProjectSheet::chooseExample(const ExampleLibrary::Example &example)
{
    m_chosenExample = example;
    m_naming.choose(Way::example, example.name);
    refresh();
}

void NewProjectSheet::goOn()
{
    // goOn is public and can be called without the button, so the button being disabled is not
    // enough to keep an unusable name or identifier out.
    if (!m_naming.canGoOn())
        return;
    if (m_naming.way == Way::described) {
        // The request and a new ProjectAssistant are handed to the controller before the window is
        // opened. This branch asks for no folder and does not emit created, as no project exists
        // yet.
        m_controller.setAssistantRequest({QUuid::createUuid(), m_naming.name, m_naming.identifier});
        m_controller.setAssistant(std::make_shared<ProjectAssistant>(m_controller.ai()));
        m_scenes.openAssistant();
        accept();
        return;
    }
    const std::optional<QString> folder = m_controller.chooseFolder(NewProjectNaming::locationPanel(m_naming.name));
    // Without a folder nothing has been made, and the sheet stays open with its entries.
    if (!folder)
        return;
    // Stays empty on either kind of failure: createEmptyProject answers without a value, while
    // makeCopy throws and the assignment never happens. The one test below then covers both.
    std::optional<QString> made;
    if (m_naming.way == Way::empty) {
        made = m_controller.createEmptyProject(m_naming.name, m_naming.identifier, *folder);
    } else {
        try {
            made = ExampleLibrary::makeCopy(m_chosenExample, m_naming.name, m_naming.identifier, *folder);
        } catch (const std::exception &error) {
            showProblem(AssistantViewKit::failureSentence(error));
        }
    }
    if (!made)
        return;
    // Emitted before accept, so slots connected directly run while the sheet is still open.
    emit created(*made);
    accept();
}

void NewProjectSheet::showProblem(const QString &problem)
{
    // Set only around the call that shows the alert, so problem() has a value during that call and
    // none once it returns.
    m_problem = problem;
    AssistantViewKit::showFailure(m_controller.dialogs(), problem);
    m_problem.reset();
}

} // namespace brevastol

#include "moc_NewProjectSheet.cpp"
