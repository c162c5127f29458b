/*
 * Builds the about window once, in its constructor, as a column of plain Qt widgets: the emblem,
 * the version line, the credits and the tinted "BUILT WITH" panel, with a divider before each of
 * the last two. The wording comes from AboutCredits, and small helpers turn it into labels whose
 * size and strength are relative to the inherited font and palette. After construction the one
 * thing handled here is a licence arrow being toggled, which shows or hides a text box. The
 * layout's fixed-size constraint then refits the window around what is visible.
 */
#include "preferences/AboutWindow.h"

#include "preferences/AboutCredits.h"
#include "preferences/AboutEmblem.h"
#include "shell/ProgramMark.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Replaces the text colour's alpha instead of multiplying it, so 0.5 means half strength whatever
// alpha the palette had. The result is a copy of the palette's colour at the time of the call.
QColor faded(const QWidget *widget, double alpha)
{
    QColor colour = widget->palette().color(QPalette::WindowText);
    colour.setAlphaF(float(alpha));
    return colour;
}

// The scale applies to the font the label inherits: with a 10 point font, 0.85 gives 8.5 points.
// Font and palette are copied, changed and set back, because a widget hands out only read-only
// ones.
QLabel *label(const QString &text, double pointScale, double alpha, QWidget *parent, QFont::Weight weight = QFont::Normal)
{
    auto *result = new QLabel(text, parent);
    QFont font = result->font();
    font.setPointSizeF(font.pointSizeF() * pointScale);
    font.setWeight(weight);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, faded(parent, alpha));
    result->setPalette(palette);
    return result;
}

// A plain-shadowed line is drawn in the WindowText colour, which is why that role is the one faded
// to 15 per cent.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, faded(parent, 0.15));
    line->setPalette(palette);
    return line;
}

// A licence's lines are broken for a terminal's 80 columns; the box is narrower, so the
// lines of a paragraph are joined and the box wraps them itself. Blank lines and indented
// list items keep their breaks.
QString reflowed(const QString &licence)
{
    QStringList paragraphs;
    for (const QString &line : licence.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // The empty-list test must stay first, since constLast() needs an element. A line after a
        // blank one also starts anew, or it would be glued to the blank entry and the gap would
        // vanish. For example "A", "b", "", "C" becomes "A b", "", "C".
        const bool startsAnew = paragraphs.isEmpty() || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('*'))
            || paragraphs.constLast().isEmpty();
        if (startsAnew)
            paragraphs.append(trimmed.startsWith(QLatin1Char('*')) ? QStringLiteral("  ") + trimmed : trimmed);
        else
            paragraphs.last() += QLatin1Char(' ') + trimmed;
    }
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace

AboutWindow::AboutWindow(QWidget *parent) : QWidget(parent, Qt::Window), m_emblem(new AboutEmblem(this))
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About Brevastol"));
    setWindowIcon(ProgramMark::icon());
    // Closing the window deletes it, so it has to be created with new, and a pointer kept to it
    // dangles after the close unless it is a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Holds the window at its size hint and refits it whenever the layout changes. Without this,
    // opening a licence would squeeze the other rows instead of making the window taller.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_emblem->setFixedWidth(contentWidth);
    layout->addWidget(m_emblem);

    // With an entrance rise of 8, the top margin below comes to 2 points.
    QLabel *version = label(AboutCredits::versionLine(), 0.85, 0.5, this);
    version->setAlignment(Qt::AlignCenter);
    // The emblem keeps the room its name block rises from; the rest of the 10 points is here.
    version->setContentsMargins(0, 10 - AboutEmblem::entranceRise, 0, 18);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version);
    layout->addWidget(divider(this));
    layout->addWidget(makeCredits());
    layout->addWidget(divider(this));
    layout->addWidget(makeBuiltWith());
}

QWidget *AboutWindow::makeCredits()
{
    auto *credits = new QWidget(this);
    auto *column = new QVBoxLayout(credits);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(4);
    // Horizontal alignment keeps each widget at its own preferred width in the middle, instead of
    // stretching it across the column.
    const auto centred = [column](QWidget *widget) { column->addWidget(widget, 0, Qt::AlignHCenter); };
    centred(label(AboutCredits::copyright(), 0.85, 0.7, credits));
    centred(label(AboutCredits::makerLine(), 0.8, 0.5, credits));

    auto *links = new QWidget(credits);
    auto *row = new QHBoxLayout(links);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const QString accent = palette().color(QPalette::Link).name();
    for (const auto &[address, text] : {std::pair{AboutCredits::website(), AboutCredits::websiteLabel()},
                                        std::pair{QStringLiteral("mailto:") + AboutCredits::email(), AboutCredits::email()}}) {
        // Address and text are escaped because they become part of HTML, where a bare "&" or quote
        // would break the tag. The three values go in through one arg() call, so a "%1" inside one
        // of them is not taken for a placeholder.
        QLabel *link = label(QStringLiteral("<a style=\"color:%1; text-decoration:none\" href=\"%2\">%3</a>")
                                 .arg(accent, address.toHtmlEscaped(), text.toHtmlEscaped()),
                             0.85, 1, links);
        link->setTextFormat(Qt::RichText);
        // The label opens the link itself, so no linkActivated handler is needed.
        link->setOpenExternalLinks(true);
        row->addWidget(link);
    }
    centred(links);
    QLabel *author = label(QStringLiteral("Developed by ") + AboutCredits::author(), 0.8, 0.5, credits);
    author->setContentsMargins(0, 2, 0, 0);
    centred(author);
    return credits;
}

QWidget *AboutWindow::makeBuiltWith()
{
    auto *panel = new QWidget(this);
    // A plain child widget does not paint its own background by default; without this the tint set
    // below would not show.
    panel->setAutoFillBackground(true);
    QPalette tinted = panel->palette();
    // Both colours are read before the tint is applied. The untinted window colour is used again
    // for the licence boxes, which therefore stand out from the panel. White with black text gives
    // 0.96 a channel; a dark 0.1 with white text gives 0.136.
    const QColor window = tinted.color(QPalette::Window);
    const QColor text = tinted.color(QPalette::WindowText);
    // The window's colour with a faint share of the text colour: a shade apart in light and dark.
    tinted.setColor(QPalette::Window, QColor::fromRgbF(window.redF() * 0.96f + text.redF() * 0.04f,
                                                      window.greenF() * 0.96f + text.greenF() * 0.04f,
                                                      window.blueF() * 0.96f + text.blueF() * 0.04f));
    panel->setPalette(tinted);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(22, 14, 22, 14);
    column->setSpacing(8);

    QLabel *heading = label(QStringLiteral("BUILT WITH"), 0.8, 0.5, panel, QFont::DemiBold);
    QFont spaced = heading->font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    heading->setFont(spaced);
    column->addWidget(heading);

    for (const AboutCredits::Row &credit : AboutCredits::rows()) {
        auto *entry = new QWidget(panel);
        auto *entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(6);
        auto *head = new QWidget(entry);
        auto *headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(0, 0, 0, 0);
        headRow->setSpacing(4);
        auto *names = new QWidget(head);
        auto *nameColumn = new QVBoxLayout(names);
        nameColumn->setContentsMargins(0, 0, 0, 0);
        nameColumn->setSpacing(1);
        nameColumn->addWidget(label(credit.name, 0.95, 1, names, QFont::Medium));
        QLabel *detail = label(credit.detail, 0.8, 0.5, names);
        // Wrapping lets a long detail grow downwards; unwrapped, its full length would widen the
        // fixed-size window.
        detail->setWordWrap(true);
        nameColumn->addWidget(detail);
        if (credit.licence) {
            auto *disclosure = new QToolButton(head);
            disclosure->setObjectName(QStringLiteral("licence:") + credit.name);
            disclosure->setArrowType(Qt::RightArrow);
            disclosure->setAutoRaise(true);
            disclosure->setCheckable(true);
            // The 14 of the arrow and the row's spacing of 4 make the 18 that rows without a
            // licence are indented by, so changing one means changing the other.
            disclosure->setFixedSize(14, 14);
            disclosure->setToolTip(QStringLiteral("Show the licence"));
            headRow->addWidget(disclosure, 0, Qt::AlignTop);
            auto *licence = new QPlainTextEdit(reflowed(*credit.licence), entry);
            licence->setReadOnly(true);
            licence->setFixedHeight(120);
            licence->setFrameShape(QFrame::NoFrame);
            QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            // The fixed-width system font gives the family, while the size follows this window's
            // own font.
            mono.setPointSizeF(font().pointSizeF() * 0.8);
            licence->setFont(mono);
            licence->document()->setDocumentMargin(8);
            licence->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: 6px; }")
                                       .arg(window.name()));
            // A hidden widget takes no room in its layout, so a closed row is only as tall as its
            // names.
            licence->setVisible(false);
            // Opening adds 126 to the row: the box's 120 and the entry's spacing of 6. The licence
            // box is the connection's context, so the handler goes when the box does.
            connect(disclosure, &QToolButton::toggled, licence, [disclosure, licence](bool open) {
                disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
                licence->setVisible(open);
            });
            headRow->addWidget(names, 1);
            entryColumn->addWidget(head);
            entryColumn->addWidget(licence);
        } else {
            // Lines up with the names beside a disclosure arrow.
            headRow->addSpacing(18);
            headRow->addWidget(names, 1);
            entryColumn->addWidget(head);
        }
        column->addWidget(entry);
    }
    return panel;
}

} // namespace brevastol
