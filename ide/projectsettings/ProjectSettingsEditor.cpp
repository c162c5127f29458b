/*
 * Lays out the Application tab as one scrolling form and keeps it in step with the project. Data
 * runs in a circle: a user's action goes through m_editing to the project or workspace, their
 * change signals call refresh(), and refresh() writes the stored values back into the widgets. The
 * widgets are therefore only a view, and a rejected or corrected value is replaced by the stored
 * one. Handlers listen to user-only signals where Qt offers them; the about text has none and
 * relies on m_refreshing. Show and hide events tell m_editing when the development database may be
 * opened.
 */
#include "projectsettings/ProjectSettingsEditor.h"

#include "FormModel/Look/LookFont.h"
#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Player/AboutText.h"
#include "Project/BrevastolProject.h"
#include "Support/BrevastolError.h"
#include "Support/RuntimeText.h"
#include "navigator/ApplicationIconWell.h"
#include "preferences/SettingsSection.h"
#include "projectsettings/ProjectSettingsEditing.h"
#include "workspace/ProjectWorkspace.h"
#include "workspace/SchemaDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using Style = LookFont::TextStyle;
using TextField = ProjectSettingsEditing::TextField;

// The form's greatest width in pixels; in a narrower tab it shrinks with the tab.
constexpr int formWidth = 640;

// The tab's mark: its symbol in the tint colour on a faint square of the same colour.
class HeaderTile : public QWidget {
public:
    explicit HeaderTile(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read from the palette at each paint, so a change of colour scheme shows with the next
        // repaint.
        const QColor tint = LookColors::from(palette()).accent;
        QColor faint = tint;
        faint.setAlphaF(0.12);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faint);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // The symbol is centred: (44 - 22) / 2 leaves 11 pixels on each side.
        SymbolImage::paint(painter, QRectF(11, 11, 22, 22), QStringLiteral("app.badge.checkmark"), tint);
    }
};

// A path on one line, shortened in the middle where the row is too narrow, whole in its tool tip.
class PathLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Paths have to come in here and not through setText(): the label's own text is just the
    // shortened form, and the whole path lives in m_path.
    void setPath(const QString &path)
    {
        m_path = path;
        setToolTip(path);
        elide();
    }
    // QLabel would ask for the width of its current text, which would keep the row from getting
    // narrower than that; 80 pixels let it shrink.
    QSize minimumSizeHint() const override { return QSize(80, QLabel::minimumSizeHint().height()); }
    // Measured on the whole path, not the text shown. Otherwise a shortened label would ask for
    // its shortened width and not grow back when there is room again.
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(m_path), QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Changing the text during a resize starts no circle of layouts, because the widths in
        // both size hints do not depend on the text shown.
        elide();
    }

private:
    // Shortening in the middle keeps the start of the path and the last folder readable. A label
    // only 50 pixels wide, as it may be before its first layout, is still shortened for 80.
    void elide() { setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(width(), 80))); }
    QString m_path;
};

// Holds a block whose own height-for-width answer falls short of its fixed-size parts (the
// icon wells), so the form gives it the height its layout really needs.
class WholeHeight : public QWidget {
public:
    // The layout makes the content a child of this widget, so it is deleted together with it.
    explicit WholeHeight(QWidget *content)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }
    // With false here the outer layout goes by size hint and minimum size instead of asking for a
    // height that fits a width.
    bool hasHeightForWidth() const override { return false; }
};

// Plain text is set explicitly because QLabel otherwise guesses the format, and a text that looks
// like HTML would lose its tags.
QLabel *note(const QString &text, Tone tone, Style style = Style::caption, QWidget *parent = nullptr)
{
    QLabel *label = ReportViewKit::label(text, style, tone, FontWeight::regular, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A caption-2 note behind the information symbol.
QWidget *infoNote(const QString &text)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(6);
    auto *symbol = new QLabel(row);
    const QColor tertiary = ReportViewKit::color(row, Tone::tertiary);
    symbol->setPixmap(QPixmap::fromImage(SymbolImage::image(QStringLiteral("info.circle"), QSize(12, 12), tertiary,
                                                            row->devicePixelRatioF())));
    line->addWidget(symbol, 0, Qt::AlignTop);
    // The note takes all the width left over and wraps within it, while the symbol stays beside
    // its first line.
    line->addWidget(note(text, Tone::tertiary, Style::caption2, row), 1);
    return row;
}

// A row of the section that is a note, not a control: as high as its text.
void addNote(SettingsSection *section, QWidget *widget)
{
    // Lifts the minimum height that suits a row with a control, so a one-line note leaves no gap.
    section->addRow(widget)->setMinimumHeight(0);
}

// As wide as its entries need, but no wider than the given limit, so a long entry cannot push the
// form apart.
QComboBox *picker(int widest)
{
    auto *box = new QComboBox;
    box->setMaximumWidth(widest);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// The stretch behind the widget takes the spare width; without it the widget would be pulled
// across the whole row.
QHBoxLayout *leading(QWidget *widget)
{
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(widget);
    line->addStretch();
    return line;
}

// Lets the user select and copy the text with mouse or keyboard, without making it editable.
void setSelectable(QLabel *label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

} // namespace

// m_editing is created before the body runs because the sections need it: folderSection() asks it
// for the project folder while it is being built, and the handlers call it later.
ProjectSettingsEditor::ProjectSettingsEditor(const EditorRegistry::Context &context, QWidget *parent)
    : EditorPage(parent), m_workspace(context.workspace),
      m_editing(new ProjectSettingsEditing(context.workspace, this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the view, which is why the horizontal scroll bar can stay
    // off and long notes wrap.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto *content = new QWidget;
    content->setBackgroundRole(QPalette::Window);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    column->addWidget(makeHeader());

    auto *form = new QWidget(content);
    form->setMaximumWidth(formWidth);
    auto *sections = new QVBoxLayout(form);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(20);
    // The order in this list is the order on the page. Each function also fills the member
    // pointers that refresh() uses, so a section left out here would leave refresh() with widgets
    // that do not exist.
    for (QWidget *section : {identitySection(), aboutSection(), iconSection(), versionSection(), languageSection(),
                             securitySection(), logSection(), attachmentsSection(), dataSection(), folderSection()})
        sections->addWidget(section);
    // As wide as the tab up to the form's width, at the left.
    auto *formRow = new QHBoxLayout;
    formRow->addWidget(form, 1);
    formRow->addStretch(0);
    column->addLayout(formRow);
    column->addStretch();
    m_scroll->setWidget(content);

    // Every value shown comes from the project's settings or the workspace's mirrors of them.
    for (auto signal : {&ProjectWorkspace::settingsGenerationChanged, &ProjectWorkspace::encryptsDatabaseChanged,
                        &ProjectWorkspace::baseLanguageChanged, &ProjectWorkspace::builtLanguageChanged,
                        &ProjectWorkspace::logLevelNameChanged, &ProjectWorkspace::largestAttachmentMegabytesChanged})
        connect(&m_workspace, signal, this, &ProjectSettingsEditor::refresh);
    // The data model's version and its number of tables are on this page too.
    connect(&m_workspace.schemaDocument(), &WorkspaceDocument::changed, this, &ProjectSettingsEditor::refresh);
    // Opening or closing the database changes just which file buttons are visible, so the fields
    // are left alone.
    connect(m_editing, &ProjectSettingsEditing::databaseFactsChanged, this, &ProjectSettingsEditor::refreshFiles);
    // Comes last, when all widgets exist and sit in the form; setVisible(true) on a widget without
    // a parent would open it as a window of its own. It also covers the signal m_editing sent in
    // its constructor, before anyone was connected.
    refresh();
}

// The tab is ignored because the page looks the same for each one; it is created without a parent.
void ProjectSettingsEditor::registerIn(EditorRegistry &registry)
{
    registry.setEditor(EditorRegistry::Editor::applicationSettings,
                       [](const EditorRegistry::Context &context, const EditorTab &) {
                           return new ProjectSettingsEditor(context);
                       });
}

// Nothing to do: the signals keep the values current, and the database is handled by the show and
// hide events.
void ProjectSettingsEditor::showTab(const EditorTab &) {}

void ProjectSettingsEditor::showEvent(QShowEvent *event)
{
    EditorPage::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Only showing by the program itself, such as a change of tab, counts as showing the
    // page.
    if (!event->spontaneous())
        m_editing->setShown(true);
}

void ProjectSettingsEditor::hideEvent(QHideEvent *event)
{
    EditorPage::hideEvent(event);
    // The counterpart of showEvent(): while hidden, a change of encryption or data model no longer
    // opens the database at once.
    if (!event->spontaneous())
        m_editing->setShown(false);
}

QWidget *ProjectSettingsEditor::makeHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new HeaderTile(header), 0, Qt::AlignVCenter);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    m_title = ReportViewKit::label(QString(), Style::title2, Tone::primary, FontWeight::semibold, header);
    // The title is the project's name, typed by the user, so a name such as "<b>" has to appear
    // literally.
    m_title->setTextFormat(Qt::PlainText);
    words->addWidget(m_title);
    words->addWidget(note(T(QStringLiteral("What the built application says about itself — scripts read the same values "
                                           "through application.name, .version, .buildNumber and .bundleIdentifier.")),
                          Tone::secondary, Style::callout, header));
    row->addLayout(words, 1);
    return header;
}

QWidget *ProjectSettingsEditor::identitySection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Identity")));
    m_name = new QLineEdit;
    section->addRow(T(QStringLiteral("Name")), m_name);
    m_nameProblem = note(QString(), Tone::primary);
    ReportViewKit::setTextColor(m_nameProblem, LookColors::from(palette()).hue(LookColors::Hue::red));
    // Takes up space only while there is a problem; refresh() hides it otherwise.
    addNote(section, m_nameProblem);
    m_identifier = new QLineEdit;
    section->addRow(T(QStringLiteral("Identifier")), m_identifier);
    addNote(section, note(T(QStringLiteral("Where the finished application keeps its data. Never change it after the "
                                           "application has shipped.")),
                          Tone::tertiary));
    m_clientServer = ReportViewKit::label(QString(), Style::body, Tone::secondary);
    m_clientServer->setTextFormat(Qt::PlainText);
    setSelectable(m_clientServer);
    section->addRow(T(QStringLiteral("Client / Server")), m_clientServer);
    addNote(section, note(T(QStringLiteral("The Client/Server build derives its identifiers from the one above — always.")),
                          Tone::tertiary));
    m_copyright = new QLineEdit;
    section->addRow(T(QStringLiteral("Copyright")), m_copyright);

    const struct {
        QLineEdit *edit;
        TextField field;
    } bindings[] = {{m_name, TextField::name}, {m_identifier, TextField::bundleIdentifier}, {m_copyright, TextField::copyright}};
    // The field is copied into each handler, because the bindings array is gone when this function
    // returns.
    for (const auto &binding : bindings) {
        // Only what the user types: the refresh's own writes are no edits.
        connect(binding.edit, &QLineEdit::textEdited, this,
                [this, field = binding.field](const QString &text) { m_editing->setText(field, text); });
    }
    return section;
}

// Editor, snippet buttons and preview share the stored about text, not the content of the box:
// typing stores it, the buttons extend what is stored, and refresh() brings box and preview up to
// date.
QWidget *ProjectSettingsEditor::aboutSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("About window")));
    addNote(section, note(T(QStringLiteral("A free text shown in the built application's About window. **Bold**, *italic* "
                                           "and links work — a link opens the browser. Leave a blank line between "
                                           "paragraphs.")),
                          Tone::tertiary));
    m_about = new QPlainTextEdit;
    m_about->setFont(LookFont::monospaced(12).qfont());
    // Room for a few paragraphs; a longer text scrolls rather than pushing the form apart.
    m_about->setFixedHeight(120);
    // Tab moves on to the next control instead of writing a tab character, so the form can be
    // walked through by keyboard.
    m_about->setTabChangesFocus(true);
    const LookColors colours = LookColors::from(palette());
    m_about->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 6px; padding: 2px; }")
                               .arg(colours.separator.name(QColor::HexArgb)));
    addNote(section, m_about);
    // QPlainTextEdit has no signal for typing alone; textChanged also fires when refresh() fills
    // the box. Without the check that filling would be stored as an edit and mark an untouched
    // project as changed.
    connect(m_about, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing)
            m_editing->setText(TextField::aboutText, m_about->toPlainText());
    });

    auto *buttons = new QWidget;
    auto *line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    m_insertLink = new QPushButton(T(QStringLiteral("Insert link…")), buttons);
    m_bold = new QPushButton(T(QStringLiteral("Bold")), buttons);
    for (QPushButton *button : {m_insertLink, m_bold}) {
        button->setFont(LookFont::style(Style::callout).qfont());
        line->addWidget(button);
    }
    line->addStretch();
    // The snippet is added to the stored text and reaches the box through refresh(). It lands at
    // the end and not at the cursor.
    connect(m_insertLink, &QPushButton::clicked, this,
            [this] { m_editing->insertIntoAboutText(ProjectSettingsEditing::linkSnippet()); });
    connect(m_bold, &QPushButton::clicked, this,
            [this] { m_editing->insertIntoAboutText(ProjectSettingsEditing::boldSnippet()); });
    section->addRow(buttons);

    auto *preview = new QWidget;
    m_previewColumn = new QVBoxLayout(preview);
    m_previewColumn->setContentsMargins(0, 4, 0, 4);
    m_previewColumn->setSpacing(6);
    // The whole row is kept, caption included, so that refreshPreview() can hide it while the
    // about text is empty.
    m_previewRow = section->addRow(T(QStringLiteral("Preview")), preview);
    return section;
}

QWidget *ProjectSettingsEditor::iconSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Icon")));
    m_iconWell = new ApplicationIconWell(m_workspace);
    // Wrapped because the icon well's height for a given width comes out smaller than its
    // fixed-size parts need, which would cut them off.
    addNote(section, new WholeHeight(m_iconWell));
    return section;
}

QWidget *ProjectSettingsEditor::versionSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Version")));
    m_version = new QLineEdit;
    section->addRow(T(QStringLiteral("Version")), m_version);
    connect(m_version, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_editing->setText(TextField::version, text); });
    auto *value = new QHBoxLayout;
    value->setSpacing(6);
    // A label and not a field: the number is only displayed here and nothing on this page changes
    // it.
    m_buildNumber = ReportViewKit::label(QString(), Style::body, Tone::primary);
    value->addWidget(m_buildNumber);
    value->addWidget(note(T(QStringLiteral("— grows by itself with every release build")), Tone::tertiary), 1);
    section->addRow(T(QStringLiteral("Build number")), value);
    return section;
}

QWidget *ProjectSettingsEditor::languageSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Language")));
    m_baseLanguage = picker(380);
    // The raw value travels with each entry as item data, so choosing and showing a language do
    // not depend on its position in the list.
    for (const RuntimeText::Language language : RuntimeText::allCases())
        m_baseLanguage->addItem(ProjectSettingsEditing::languageRow(language), RuntimeText::rawValue(language));
    section->addRow(T(QStringLiteral("This application is written in")), leading(m_baseLanguage));
    addNote(section, note(T(QStringLiteral("The base language — what you type into captions, buttons and menus. Every "
                                           "table's Translations entry translates from it; a missing translation falls "
                                           "back to it.")),
                          Tone::secondary));
    m_builtLanguage = picker(380);
    m_builtLanguage->addItem(T(QStringLiteral("The language of the user's computer")), QString());
    // The separator takes a row of its own: the computer's language is row 0, the separator row 1
    // and the first language row 2, while the base picker starts its languages at row 0. Row
    // numbers therefore cannot be carried from one picker to the other.
    m_builtLanguage->insertSeparator(1);
    for (const RuntimeText::Language language : RuntimeText::allCases())
        m_builtLanguage->addItem(ProjectSettingsEditing::languageRow(language), RuntimeText::rawValue(language));
    section->addRow(T(QStringLiteral("A built application speaks")), leading(m_builtLanguage));
    addNote(section, note(T(QStringLiteral("The usual answer is the user's computer: a German office gets German, and the "
                                           "day their customer in Lyon opens it, French — within the languages you ticked "
                                           "in the build. Fixing one is for manuals and screenshots.")),
                          Tone::secondary));
    // The activated signal is sent for a user's choice only, so setCurrentIndex() in refresh()
    // does not come back here as a new choice.
    connect(m_baseLanguage, &QComboBox::activated, this, [this](int row) {
        if (const auto language = RuntimeText::languageFromRawValue(m_baseLanguage->itemData(row).toString()))
            m_editing->chooseBaseLanguage(*language);
    });
    // Unlike the base language, having no language is a valid choice here and is passed on; it
    // stands for the language of the user's computer.
    connect(m_builtLanguage, &QComboBox::activated, this, [this](int row) {
        m_editing->chooseBuiltLanguage(RuntimeText::languageFromRawValue(m_builtLanguage->itemData(row).toString()));
    });
    return section;
}

// The path is given as a function and asked for at the click, not when the button is made: the
// database may have been opened, closed or moved since. With no path the click does nothing.
QPushButton *ProjectSettingsEditor::revealButton(bool small, const std::function<std::optional<QString>()> &path)
{
    auto *button = new QPushButton(T(QStringLiteral("Show in File Manager")));
    if (small)
        button->setFont(LookFont::style(Style::footnote).qfont());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, path] {
        const std::optional<QString> shown = path();
        if (!shown)
            return;
        try {
            // The desktop reports failure by an exception. It has to be caught here, since Qt does
            // not support exceptions leaving a slot; the workspace shows the error instead.
            ProjectSettingsEditing::reveal(*shown);
        } catch (const BrevastolError &error) {
            m_workspace.showError(error);
        }
    });
    return button;
}

QWidget *ProjectSettingsEditor::securitySection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Security")));
    m_encryption = new QCheckBox(T(QStringLiteral("Encrypt the data file")));
    section->addRow(m_encryption);
    // Clicked and not toggled: setChecked() in refresh() also sends toggled, which would ask for
    // the encryption change again.
    connect(m_encryption, &QCheckBox::clicked, this, [this](bool on) {
        m_editing->chooseEncryption(on);
        // A failure leaves the setting as it was; the switch shows what the settings say.
        refresh();
    });
    m_encryptionSentence = note(QString(), Tone::secondary);
    addNote(section, m_encryptionSentence);
    addNote(section, infoNote(T(QStringLiteral(
                         "How far that goes: the application has to open its own data with nobody there to type a "
                         "password, so everything needed to derive the key ships inside the application, right beside "
                         "the file it protects. Encryption defeats anyone who copies the file or the backup — not someone "
                         "who has the application and is determined to take it apart: it turns opening the file in a "
                         "free viewer into reverse-engineering a compiled program. A password only the customer knows "
                         "would be stronger, and would also mean data nobody can recover once it is forgotten. The honest "
                         "word is the same one script protection uses: protected."))));
    // Whether this button can be seen is decided by refreshFiles(), which asks for the same path.
    m_revealDatabase = revealButton(true, [this] { return m_editing->databaseFile(); });
    section->addRow(m_revealDatabase)->setMinimumHeight(0);
    return section;
}

QWidget *ProjectSettingsEditor::logSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Log")));
    m_logLevel = picker(320);
    // Filled straight from logLevelRows(), so a row number of the box is also valid for
    // chooseLogLevelRow() and logLevelRow(). An extra entry or separator would shift them against
    // each other.
    for (const ProjectSettingsEditing::LogLevelRow &row : ProjectSettingsEditing::logLevelRows())
        m_logLevel->addItem(row.title, row.levelName);
    section->addRow(T(QStringLiteral("Detail")), leading(m_logLevel));
    connect(m_logLevel, &QComboBox::activated, this, [this](int row) { m_editing->chooseLogLevelRow(row); });
    m_logSentence = note(T(QStringLiteral("The application writes a daily log file into its folder in the XDG state "
                                          "folder (~/.local/state unless XDG_STATE_HOME names another) — errors and "
                                          "warnings always, whatever is chosen here. Information adds start-up, "
                                          "connections and every script's log() output; debug is for hunting one "
                                          "specific problem. When something goes wrong at a customer's, that file is "
                                          "what they send you.")),
                         Tone::secondary);
    addNote(section, m_logSentence);
    // Needs no page or project, because the log folder belongs to the development environment
    // itself.
    m_revealLog = revealButton(true, [] { return ProjectSettingsEditing::logFolder(); });
    section->addRow(m_revealLog)->setMinimumHeight(0);
    return section;
}

// The largest file size can be typed or stepped. Typing is taken over by takeLargestFile() when
// the entry is finished, while each click on an arrow is stored at once.
QWidget *ProjectSettingsEditor::attachmentsSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Attachments")));
    auto *value = new QHBoxLayout;
    value->setSpacing(6);
    m_largestFile = new QLineEdit;
    m_largestFile->setFixedWidth(70);
    m_largestFile->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Names the field for screen readers, since the visible caption belongs to the row with the
    // field, the unit and the arrows together.
    m_largestFile->setAccessibleName(T(QStringLiteral("Largest single file")));
    value->addWidget(m_largestFile);
    value->addWidget(ReportViewKit::label(QStringLiteral("MB"), Style::body, Tone::primary));
    auto *stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    m_largestUp = new QToolButton;
    m_largestUp->setArrowType(Qt::UpArrow);
    m_largestDown = new QToolButton;
    m_largestDown->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {m_largestUp, m_largestDown}) {
        button->setFixedSize(18, 12);
        button->setAutoRaise(true);
        stepper->addWidget(button);
    }
    value->addLayout(stepper);
    value->addStretch();
    section->addRow(T(QStringLiteral("Largest single file")), value);
    // Sent on Return or when the field loses focus, so a half-typed number such as the 2 of 200 is
    // not stored.
    connect(m_largestFile, &QLineEdit::editingFinished, this, &ProjectSettingsEditor::takeLargestFile);
    connect(m_largestUp, &QToolButton::clicked, this, [this] {
        // Counts from the stored value and not from the text in the field: with 20 stored, up
        // gives 25.
        m_editing->chooseLargestAttachment(ProjectSettingsEditing::stepped(m_workspace.largestAttachmentMegabytes(), 1));
    });
    connect(m_largestDown, &QToolButton::clicked, this, [this] {
        // At the lower end the step is cut short: with 3 stored, down gives 1.
        m_editing->chooseLargestAttachment(ProjectSettingsEditing::stepped(m_workspace.largestAttachmentMegabytes(), -1));
    });
    addNote(section, note(T(QStringLiteral(
                              "Pictures and documents live in the record, which is what makes a Brevastol application "
                              "easy to back up: there is no media folder to keep in step with the data, and every file "
                              "is encrypted exactly as the rest of the database is. The price is that they travel in "
                              "every copy — so there is a ceiling, and you decide where it sits.")),
                          Tone::secondary));
    addNote(section, infoNote(T(QStringLiteral(
                         "20 MB takes any scan, any contract and any photograph. Raise it for a project built around "
                         "pictures; lower it to stop somebody filing a film in a customer record. Changing it only "
                         "affects files stored from now on — nothing already in the database is touched."))));
    m_revealAttachments = revealButton(true, [this] { return m_editing->attachmentsFile(); });
    section->addRow(m_revealAttachments)->setMinimumHeight(0);
    return section;
}

// The three values are only displayed; refresh() reads them from the data model and the project.
QWidget *ProjectSettingsEditor::dataSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Data")));
    m_dataVersion = ReportViewKit::label(QString(), Style::body, Tone::primary);
    section->addRow(T(QStringLiteral("Data model version")), m_dataVersion);
    m_tables = ReportViewKit::label(QString(), Style::body, Tone::primary);
    section->addRow(T(QStringLiteral("Tables")), m_tables);
    m_startingState = ReportViewKit::label(QString(), Style::body, Tone::primary);
    section->addRow(T(QStringLiteral("Starting state")), m_startingState);
    m_dataUpdate = new QPushButton(T(QStringLiteral("Run Data Update Script Again")));
    m_dataUpdate->setFont(LookFont::style(Style::footnote).qfont());
    m_dataUpdate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_dataUpdate, &QPushButton::clicked, this, [this] {
        m_editing->runDataUpdateAgain();
        // Reads the shown values and the file buttons again once the call has returned.
        refresh();
    });
    section->addRow(m_dataUpdate)->setMinimumHeight(0);
    addNote(section, note(T(QStringLiteral("Marks the development data as one version behind and runs "
                                           "app.onDatabaseMigration.js again — the retest loop while you are writing a "
                                           "fix. Only the newest version's cases replay; the console says what happened.")),
                          Tone::secondary));
    return section;
}

QWidget *ProjectSettingsEditor::folderSection()
{
    auto *section = new SettingsSection(T(QStringLiteral("Folder")));
    auto *location = new PathLabel;
    location->setFont(LookFont::monospaced(LookFont::style(Style::caption).size).qfont());
    ReportViewKit::setTextColor(location, ReportViewKit::color(location, Tone::secondary));
    location->setTextFormat(Qt::PlainText);
    setSelectable(location);
    // Set once when the page is built; refresh() does not touch it. Native separators are for
    // display only, and the button below uses the folder as the project gives it.
    location->setPath(QDir::toNativeSeparators(m_editing->projectFolder()));
    m_location = location;
    section->addRow(T(QStringLiteral("Location")), m_location);
    // The folder comes as a plain string and is wrapped to fit revealButton(), so this button has
    // no case without a path. It is not among those refreshFiles() hides either.
    m_revealFolder = revealButton(false, [this] { return std::optional<QString>(m_editing->projectFolder()); });
    section->addRow(m_revealFolder);
    return section;
}

// Writes the stored state into all widgets and may run at any time, also after each keystroke,
// because setText() raises the settings generation. That is why text fields are written only where
// they differ.
void ProjectSettingsEditor::refresh()
{
    // Tells the handler of the about box that changes from here on are not the user's. It has to
    // be cleared again at the end, so an early return in between would make later typing go
    // unstored.
    m_refreshing = true;
    const ProjectSettings &settings = m_workspace.project().settings;
    m_title->setText(settings.name);
    m_title->setVisible(!settings.name.isEmpty());
    const struct {
        QLineEdit *edit;
        TextField field;
    } fields[] = {{m_name, TextField::name},
                  {m_identifier, TextField::bundleIdentifier},
                  {m_copyright, TextField::copyright},
                  {m_version, TextField::version}};
    for (const auto &shown : fields) {
        const QString stored = m_editing->text(shown.field);
        // The field being typed in already matches the stored text and is skipped. Writing it
        // anyway would send the cursor to the end after each letter and clear the field's undo
        // history.
        if (shown.edit->text() != stored)
            shown.edit->setText(stored);
    }
    const std::optional<QString> problem = m_editing->nameProblem();
    m_nameProblem->setText(problem.value_or(QString()));
    m_nameProblem->setVisible(problem.has_value());
    m_clientServer->setText(ProjectSettingsEditing::clientServerLine(settings.bundleIdentifier));
    // The same care for the about box: setPlainText() would put the cursor at the start and drop
    // the undo history.
    if (m_about->toPlainText() != settings.aboutText())
        m_about->setPlainText(settings.aboutText());
    refreshPreview();
    m_buildNumber->setText(QString::number(settings.buildNumber));

    m_baseLanguage->setCurrentIndex(m_baseLanguage->findData(RuntimeText::rawValue(m_workspace.baseLanguage())));
    const std::optional<RuntimeText::Language> &built = m_workspace.builtLanguage();
    // No fixed language selects the entry for the user's computer, which has to be the row
    // languageSection() adds first.
    m_builtLanguage->setCurrentIndex(built ? m_builtLanguage->findData(RuntimeText::rawValue(*built))
                                           : computerLanguageRow);

    const bool encrypts = m_workspace.encryptsDatabase();
    m_encryption->setChecked(encrypts);
    m_encryptionSentence->setText(
        encrypts ? T(QStringLiteral("The database is AES-256 encrypted (SQLCipher), attachments included, in the built "
                                    "application and while developing. Copying the file gets nobody anywhere: no "
                                    "readable text, no table names, not even a recognizable header."))
                 : T(QStringLiteral("The database is an ordinary SQLite file. Anybody who can reach the folder can open "
                                    "it in a free viewer and read everything in it.")));
    // A level name without a row of its own shows as the first row, errors and warnings; the
    // stored name is not changed by that.
    m_logLevel->setCurrentIndex(int(ProjectSettingsEditing::logLevelRow(m_workspace.logLevelName())));
    if (!m_largestFile->hasFocus() || !m_largestFile->isModified())
        m_largestFile->setText(QLocale().toString(m_workspace.largestAttachmentMegabytes()));
    m_largestFile->setModified(false);

    const Schema &schema = m_workspace.schema();
    m_dataVersion->setText(QString::number(schema.version));
    // Counts the visible tables only, so the number can be smaller than that of all tables in the
    // data model.
    m_tables->setText(QString::number(schema.visibleTables().size()));
    m_startingState->setText(m_editing->hasStartingState() ? T(QStringLiteral("Marked")) : T(QStringLiteral("None")));
    refreshFiles();
    m_refreshing = false;
}

// Shows a button only while there is something to reveal. The attachments file is looked up on
// disk at each call, so its button appears with the first refresh after the file has been created.
void ProjectSettingsEditor::refreshFiles()
{
    m_revealDatabase->setVisible(m_editing->databaseFile().has_value());
    m_revealAttachments->setVisible(m_editing->attachmentsFile().has_value());
    m_revealLog->setVisible(ProjectSettingsEditing::logFolder().has_value());
}

// Builds one label per paragraph. Since refresh() also runs for changes that have nothing to do
// with the about text, the labels are rebuilt only when the text differs from the one shown last.
void ProjectSettingsEditor::refreshPreview()
{
    const QString text = m_workspace.project().settings.aboutText();
    m_previewRow->setVisible(!text.isEmpty());
    // The second condition lets the first call through even if the text equals the initial value
    // of m_previewedText.
    if (text == m_previewedText && !m_previewParagraphs.isEmpty())
        return;
    m_previewedText = text;
    // Deleting a label also takes it out of the column's layout. The list is cleared right after,
    // so that it holds no pointers to deleted labels.
    qDeleteAll(m_previewParagraphs);
    m_previewParagraphs.clear();
    const LookColors colours = LookColors::from(palette());
    // The style is repeated in each label, because each one is a document of its own and shares no
    // style with the others.
    const QString style = QStringLiteral("<style>a { color: %1; text-decoration: none; }</style>")
                              .arg(colours.accent.name());
    for (const QString &paragraph : AboutText::paragraphs(text)) {
        QLabel *label = ReportViewKit::label(QString(), Style::callout, Tone::secondary);
        label->setTextFormat(Qt::RichText);
        // With pre-wrap, line breaks and repeated spaces inside a paragraph stay as they were
        // typed; plain HTML would fold them into one space. The zero margin leaves the distance
        // between paragraphs to the column's spacing.
        label->setText(style + QStringLiteral("<p style=\"white-space: pre-wrap; margin: 0\">") + paragraph
                       + QStringLiteral("</p>"));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // The text can be selected and its links look like links, but a click in the preview opens
        // no browser.
        label->setOpenExternalLinks(false);
        m_previewColumn->addWidget(label);
        m_previewParagraphs.append(label);
    }
}

// Takes over the typed size: a number goes to the workspace, anything else is dropped, and in both
// cases the field ends up showing the stored value.
void ProjectSettingsEditor::takeLargestFile()
{
    // Leaving the field without typing also sends editingFinished; it must not count as a change.
    if (!m_largestFile->isModified())
        return;
    // Cleared before the value is passed on, because that can lead to refresh(), which does not
    // overwrite a modified field that has the focus.
    m_largestFile->setModified(false);
    bool ok = false;
    // Read with the same locale that writes the field, so a grouped number comes back correctly:
    // in an English locale 4096 is shown as "4,096" and read as 4096 again.
    const qint64 megabytes = QLocale().toLongLong(m_largestFile->text().trimmed(), &ok);
    if (ok)
        m_editing->chooseLargestAttachment(megabytes);
    // Also a value the workspace kept within its bounds, or no number at all, shows as stored.
    m_largestFile->setText(QLocale().toString(m_workspace.largestAttachmentMegabytes()));
}

} // namespace brevastol

#include "moc_ProjectSettingsEditor.cpp"
