/*
 * Builds the dialog that asks for one item's folder name and hands the answer to the workspace.
 * The constructor reads the workspace's folder map twice: once for the item's present folder,
 * which fills the field, and once for the distinct names, which become buttons that copy
 * themselves into the field. Both ways of changing the folder end in commit(), so the field's text
 * is the one value that reaches the workspace. The map is read during construction alone, so an
 * open sheet does not follow later changes to it.
 */
#include "navigator/FolderSheet.h"
#include "navigator/SheetButtons.h"

#include "Kit/Views/ReportViewKit.h"
#include "navigator/NavigatorTree.h"
#include "workspace/ProjectWorkspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace brevastol {

namespace {

// A button of the small control size: the footnote font and a tighter frame.
QPushButton *smallButton(const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFont(LookFont::style(LookFont::TextStyle::footnote).qfont());
    // A push button inside a QDialog is auto-default unless told otherwise, and could then take
    // Return away from "Put in Folder".
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The filing is copied but the workspace is kept by reference, so the workspace must outlive the
// sheet.
FolderSheet::FolderSheet(ProjectWorkspace &workspace, const FormFiling &filing, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_filing(filing)
{
    setObjectName(QStringLiteral("FolderSheet"));
    setWindowTitle(QStringLiteral("Put in Folder"));
    setFixedWidth(460);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(0);
    QLabel *title = ReportViewKit::label(QStringLiteral("Put “") + filing.name + QStringLiteral("” in a folder"),
                                         LookFont::TextStyle::title2, ReportViewKit::Tone::primary,
                                         FontWeight::semibold, this);
    title->setWordWrap(true);
    // The title holds the item's name, which is free text. With automatic detection a name such as
    // "<b>x</b>" would be drawn as markup instead of as written.
    title->setTextFormat(Qt::PlainText);
    stack->addWidget(title);
    stack->addSpacing(4);
    QLabel *explanation = ReportViewKit::label(
        QStringLiteral("Folders only arrange the navigator. They change nothing about the ") +
            FormFiling::rawValue(filing.kind) + QStringLiteral(" itself."),
        LookFont::TextStyle::callout, ReportViewKit::Tone::secondary, FontWeight::regular, this);
    explanation->setWordWrap(true);
    stack->addWidget(explanation);
    stack->addSpacing(18);
    m_field = new QLineEdit(currentFolder(workspace, filing), this);
    m_field->setObjectName(QStringLiteral("folder"));
    m_field->setPlaceholderText(QStringLiteral("Folder name"));
    // With the present folder selected, the first key typed replaces it.
    m_field->selectAll();
    stack->addWidget(m_field);

    // Without folders in use this block is skipped: m_suggestionRow stays null and m_suggestions
    // empty, so a caller of suggestionRow() must test for null.
    const QStringList used = suggestions(workspace.folders(filing.kind));
    if (!used.isEmpty()) {
        stack->addSpacing(12);
        stack->addWidget(ReportViewKit::subheading(QStringLiteral("Already in use"), this));
        stack->addSpacing(6);
        // One row that never wraps: with many folders it scrolls sideways.
        auto *strip = new QWidget;
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (const QString &folder : used) {
            // An "&" in a folder's name is shown, not taken for a shortcut.
            QPushButton *button = smallButton(QString(folder).replace(QLatin1Char('&'), QStringLiteral("&&")), strip);
            // The folder is captured by value, as the loop variable is gone by the time of a
            // click. It is also the unescaped name: for "R&D" the button is given "R&&D", while
            // the field receives "R&D".
            connect(button, &QPushButton::clicked, this, [this, folder] {
                m_field->setText(folder);
                m_field->setFocus(Qt::OtherFocusReason);
            });
            row->addWidget(button);
            m_suggestions.append(button);
        }
        // The stretch takes up spare width, so a few buttons stay together at the left.
        row->addStretch(1);
        m_suggestionRow = new QScrollArea(this);
        m_suggestionRow->setObjectName(QStringLiteral("suggestions"));
        m_suggestionRow->setFrameShape(QFrame::NoFrame);
        m_suggestionRow->setWidgetResizable(true);
        m_suggestionRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_suggestionRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_suggestionRow->setBackgroundRole(QPalette::Window);
        m_suggestionRow->viewport()->setAutoFillBackground(false);
        strip->setAutoFillBackground(false);
        // The strip was made without a parent; the scroll area takes ownership of it here, once
        // its layout is filled.
        m_suggestionRow->setWidget(strip);
        // The bar's height is reserved even while no bar shows, so its appearance does not cover
        // the buttons, which could not be scrolled to vertically. Buttons 24 high with a bar of 12
        // give 24 + 12 + 2 = 38.
        const int buttonsHigh = strip->sizeHint().height();
        m_suggestionRow->setFixedHeight(buttonsHigh + m_suggestionRow->horizontalScrollBar()->sizeHint().height() + 2);
        stack->addWidget(m_suggestionRow);
    }

    stack->addSpacing(20);
    // Return in the field reaches "Put in Folder" too, so the field commits as the button does.
    const SheetButtons buttons = SheetButtons::add(*this, *stack, QStringLiteral("Put in Folder"));
    m_cancel = buttons.cancel;
    m_put = buttons.action;
    m_takeOut = smallButton(QStringLiteral("Take Out of Folder"), this);
    // Index 0 puts this button ahead of everything SheetButtons::add placed in the row.
    buttons.row->insertWidget(0, m_takeOut);

    connect(m_takeOut, &QPushButton::clicked, this, &FolderSheet::takeOut);
    connect(m_put, &QPushButton::clicked, this, &FolderSheet::commit);
}

QStringList FolderSheet::suggestions(const QMap<QString, QString> &folders)
{
    // Items that share a folder repeat its name among the values: "Sales", "Sales", "Stock" become
    // two names. The set returns them in no fixed order, so the sorting below is needed for a
    // repeatable result.
    const QList<QString> values = folders.values();
    QStringList names = QSet<QString>(values.cbegin(), values.cend()).values();
    // By UTF-16 first, so names that read the same (composed or not) keep a steady order.
    std::sort(names.begin(), names.end());
    NavigatorTree::sortPlain(names);
    return names;
}

QString FolderSheet::currentFolder(const ProjectWorkspace &workspace, const FormFiling &filing)
{
    // A name missing from the map gives value()'s default, an empty string, which leaves the field
    // blank.
    return workspace.folders(filing.kind).value(filing.name);
}

void FolderSheet::commit()
{
    // The item is addressed by name and kind; its id plays no part. The workspace is called before
    // accept(), so whoever reacts to the dialog's acceptance comes after the change.
    m_workspace.assignFolder(m_field->text(), m_filing.name, m_filing.kind);
    accept();
}

void FolderSheet::takeOut()
{
    m_field->clear();
    commit();
}

} // namespace brevastol

#include "moc_FolderSheet.cpp"
