/*
 * Builds the settings panel for a report: a block for the whole report on top and, below it, a
 * block for the selected object or band, or a hint when neither is selected. Controls write their
 * changes through the ReportDesigner, whose reportChanged and selectionChanged signals both lead
 * to rebuildIfNeeded. That method compares shape(), a text naming what decides the set of
 * controls, with the one stored at the last build. If they are equal, the stored refreshers put
 * current values into the existing controls; otherwise rebuild() replaces the content widget and
 * its refreshers together. Creating a control and filling it are separate steps, so a new control
 * needs both a connection that writes and a refresher that reads.
 */
#include "Reports/Views/ReportInspector.h"

#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"
#include "Support/RuntimeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

using Tone = ReportViewKit::Tone;
using TextStyle = LookFont::TextStyle;

// Follows the user's locale and shows no decimals, so 1234.6 reads "1,235" under US English. An
// infinite value or NaN gives an empty box instead of a word.
QString wholeText(double value)
{
    return std::isfinite(value) ? QLocale().toString(value, 'f', 0) : QString();
}

// Tries the user's locale first and falls back to the C locale. Under German settings "12,5" is
// read at the first try; "12.5" fails there because the dot is a misplaced group separator, and
// the second try gives 12.5.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Qt also parses "inf" and "nan" as numbers, so the finite test keeps them out of the report's
    // measurements. Empty text fails both tries and gives nullopt.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// The layout has no parent yet; the caller must add it to another layout, which then takes
// ownership of it and of the widgets in its rows.
QFormLayout *form()
{
    auto *layout = new QFormLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(6);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return layout;
}

QVBoxLayout *block()
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

// A picker whose entries carry their values as data; the empty text stands for none.
QComboBox *picker(const QString &name, const QList<std::pair<QString, QVariant>> &choices)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    for (const auto &[text, value] : choices) {
        // A null text, as in the pair of QString() and QVariant(), becomes a separator line. The
        // separator takes up an index of its own: after "None" at 0 and a separator at 1, the
        // first style sits at 2. Entries are therefore looked up by their data and not by
        // position.
        if (text.isNull())
            combo->insertSeparator(combo->count());
        else
            combo->addItem(text, value);
    }
    return combo;
}

// findData gives -1 for a value that is not listed, and max turns that into 0, so the first entry
// is shown. Lists whose first entry stands for none rely on this order. Only the display changes;
// nothing is written to the report.
void choose(QComboBox *combo, const QVariant &value)
{
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(std::max(combo->findData(value), 0));
}

// A stored path or name that is not among the choices stays as it is, shown as itself.
void chooseKeeping(QComboBox *combo, const QString &value)
{
    // The extra entry stays in the list until the next rebuild, so the user can pick another path
    // and still go back. An empty value finds the "Nothing" or "None" entry and adds nothing.
    if (combo->findData(value) < 0) {
        const QSignalBlocker blocker(combo);
        combo->addItem(value, value);
    }
    choose(combo, value);
}

// The first entry carries an empty string, which matches what the refreshers look up when the
// stored optional has no value.
QList<std::pair<QString, QVariant>> pathChoices(const QStringList &paths)
{
    QList<std::pair<QString, QVariant>> choices{{T(QStringLiteral("Nothing")), QString()}};
    for (const QString &path : paths)
        choices.append({path, path});
    return choices;
}

QList<std::pair<QString, QVariant>> functionChoices()
{
    return {{QStringLiteral("Sum"), int(AggregateFunction::sum)},
            {QStringLiteral("Count"), int(AggregateFunction::count)},
            {QStringLiteral("Average"), int(AggregateFunction::average)}};
}

QLabel *note(const QString &text, TextStyle style, Tone tone)
{
    QLabel *label = ReportViewKit::label(text, style, tone);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The designer pointer is copied into the connections and refreshers made below, so the designer
// must outlive this widget. The outer layout has to exist before rebuild() runs, because rebuild()
// adds the content through layout().
ReportInspector::ReportInspector(ReportDesigner *designer, QStringList assetNames, QWidget *parent)
    : QWidget(parent), m_designer(designer), m_assetNames(std::move(assetNames))
{
    // Plain text order, capitals before small letters.
    std::sort(m_assetNames.begin(), m_assetNames.end());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    connect(designer, &ReportDesigner::reportChanged, this, &ReportInspector::rebuildIfNeeded);
    connect(designer, &ReportDesigner::selectionChanged, this, &ReportInspector::rebuildIfNeeded);
    rebuild();
}

// Text, positions, margins and sort directions are left out on purpose: a change to them only
// needs a refresh, and a rebuild would take away the field the user is typing in. Anything read
// only while the controls are being built has to be part of this text, or the panel would go on
// showing the old set.
QString ReportInspector::shape() const
{
    // Everything that decides which controls exist and what they offer.
    const ReportDefinition &report = m_designer->report();
    // Only whether a group exists counts here, since the sort heading and the note about grouping
    // depend on that; the chosen path itself is shown by a refresher. A report on table Orders
    // with no group, two styles, no sorts and no selection gives "Orders||2".
    QStringList parts{report.table, report.groupPath ? QStringLiteral("grouped") : QString(),
                      QString::number(m_designer->styles().styles.size())};
    // Adding, removing or reordering sorts changes the text and so the rows. Toggling a direction
    // does not, and the row's own refresher updates its button.
    for (const ReportSort &sort : report.sorts)
        parts.append(sort.id + sort.path);
    if (const auto selected = m_designer->selectedObject()) {
        const ReportObject &object = selected->object;
        // The function is included because a chart gains or loses its "Of" row with it; -1 marks a
        // function that is not set. For the style only its presence counts, as it decides whether
        // the note under the rows appears.
        parts << QStringLiteral("object") << object.id << QString::number(selected->bandIndex)
              << object.kind.rawValue() << QString::number(object.function ? int(*object.function) : -1)
              << (object.styleID ? QStringLiteral("styled") : QString());
    } else if (const auto band = m_designer->selectedBandIndex()) {
        parts << QStringLiteral("band") << QString::number(*band);
    }
    return parts.join(QLatin1Char('|'));
}

// Serves both designer signals. Selecting another object changes the id in the shape and leads to
// a rebuild, while moving the selected object within its band leaves the shape equal and only
// refreshes.
void ReportInspector::rebuildIfNeeded()
{
    if (shape() == m_shape)
        refresh();
    else
        rebuild();
}

// Refreshers must only read the report and set controls. One that wrote to the designer could lead
// back into rebuild(), which clears the list this loop is walking through.
void ReportInspector::refresh()
{
    for (const std::function<void()> &refresher : m_refreshers)
        refresher();
}

void ReportInspector::rebuild()
{
    // The old refreshers hold plain pointers to controls that are about to go, so they are dropped
    // first. Hiding the content can also take focus from a number box, whose editingFinished may
    // write and come back to rebuildIfNeeded. With the shape already stored and the list empty,
    // such a nested call finds nothing to do unless the write itself changes the shape.
    m_refreshers.clear();
    m_shape = shape();
    if (m_content) {
        // Gone from view now; deleted once the control whose change led here has returned.
        m_content->hide();
        // A direct delete could destroy a combo box while its own activated signal is still
        // running, for example when a chart's measure changes from Count to Sum and this rebuild
        // adds a row.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    layout()->addWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto *report = block();
    addReportBlock(report);
    column->addLayout(report);
    column->addWidget(ReportViewKit::divider());

    auto *lower = block();
    // An object takes precedence over a band, in the same order as in shape(). The two have to
    // agree, or the stored shape would describe a block other than the one on view.
    if (const auto selected = m_designer->selectedObject())
        addObjectBlock(lower, *selected);
    else if (const auto band = m_designer->selectedBandIndex())
        addBandBlock(lower, *band);
    else
        lower->addWidget(note(T(QStringLiteral("Choose an object to change it, or a band to add one.")), TextStyle::callout,
                              Tone::tertiary));
    column->addLayout(lower);
    column->addStretch(1);
    // The blocks above create their controls with default or empty contents; this call gives them
    // the report's values for the first time.
    refresh();
}

// Ties a small captioned field to a pair of functions: read supplies the value on each refresh,
// write receives a number the user has entered. Both are copied into the lambdas, which live on
// after this call, so they must not capture the caller's locals by reference.
QWidget *ReportInspector::numberBox(const QString &label, const QString &name, std::function<double()> read,
                                    std::function<void(double)> write)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    QLabel *caption = ReportViewKit::label(label, TextStyle::caption2, Tone::tertiary);
    caption->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption);
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setFixedWidth(52);
    field->setAlignment(Qt::AlignRight);
    layout->addWidget(field);
    // The value is written when Return is pressed or the field loses focus, not at each keystroke.
    // Text that is no number is not written, and it stays in the box until a refresh replaces it.
    connect(field, &QLineEdit::editingFinished, this, [field, write] {
        if (const std::optional<double> value = number(field->text()))
            write(*value);
    });
    // A field that has focus and holds typed text is left alone, so someone halfway through 120
    // keeps "12" if a refresh arrives. Setting the text clears the modified flag, so the field
    // follows the report again until the next keystroke.
    m_refreshers.append([field, read] {
        if (!field->hasFocus() || !field->isModified())
            field->setText(wholeText(read()));
    });
    return box;
}

// MARK: The report block

void ReportInspector::addReportBlock(QVBoxLayout *layout)
{
    ReportDesigner *designer = m_designer;
    layout->addWidget(ReportViewKit::heading(T(QStringLiteral("REPORT"))));

    QFormLayout *settings = form();
    QComboBox *paper = picker(QStringLiteral("paper"), {{QStringLiteral("A4"), int(PaperSize::a4)},
                                                         {QStringLiteral("US Letter"), int(PaperSize::letter)}});
    // QComboBox emits activated only when the user picks an entry, so the refresher's change of
    // index cannot come back here as an edit.
    connect(paper, &QComboBox::activated, this, [designer, paper] {
        designer->setPaper(PaperSize::Case(paper->currentData().toInt()));
    });
    m_refreshers.append([designer, paper] { choose(paper, int(designer->report().paper)); });
    settings->addRow(QStringLiteral("Paper"), paper);

    QComboBox *orientation = picker(QStringLiteral("orientation"),
                                    {{QStringLiteral("Portrait"), int(Orientation::portrait)},
                                     {QStringLiteral("Landscape"), int(Orientation::landscape)}});
    connect(orientation, &QComboBox::activated, this, [designer, orientation] {
        designer->setOrientation(Orientation::Case(orientation->currentData().toInt()));
    });
    m_refreshers.append([designer, orientation] { choose(orientation, int(designer->report().orientation)); });
    settings->addRow(QStringLiteral("Orientation"), orientation);

    QComboBox *groupBy = picker(QStringLiteral("groupBy"), pathChoices(designer->paths()));
    connect(groupBy, &QComboBox::activated, this, [designer, groupBy] {
        designer->setGroupPath(groupBy->currentData().toString());
    });
    // The list of paths is fixed when the block is built. A stored group path that is not in it is
    // added as an extra entry, so the report's setting stays visible.
    m_refreshers.append([designer, groupBy] {
        chooseKeeping(groupBy, designer->report().groupPath.value_or(QString()));
    });
    settings->addRow(QStringLiteral("Group by"), groupBy);
    layout->addLayout(settings);

    layout->addWidget(ReportViewKit::subheading(T(QStringLiteral("Margins"))));
    auto *margins = new QHBoxLayout;
    margins->setSpacing(6);
    // Pointers to members let one loop serve all four sides. The first box reads and writes
    // PageMargins::top and gets the object name "marginTop".
    const std::pair<const char *, double PageMargins::*> boxes[] = {{"Top", &PageMargins::top},
                                                                    {"Left", &PageMargins::left},
                                                                    {"Bottom", &PageMargins::bottom},
                                                                    {"Right", &PageMargins::right}};
    for (const auto &[name, key] : boxes) {
        const QString label = QString::fromUtf8(name);
        margins->addWidget(numberBox(
            label, QStringLiteral("margin") + label, [designer, key] { return designer->report().margins.*key; },
            [designer, key](double value) { designer->setMargin(key, value); }));
    }
    margins->addStretch(1);
    layout->addLayout(margins);

    // Reading this once is enough, because setting or clearing the group path changes the shape
    // and brings a rebuild.
    const bool grouped = designer->report().groupPath.has_value();
    if (grouped) {
        layout->addWidget(note(T(QStringLiteral(
                                   "The grouping field always sorts first, so a group can never be torn apart by another sort.")),
                               TextStyle::caption, Tone::secondary));
    }
    layout->addWidget(ReportViewKit::subheading(QStringLiteral("Sort within ")
                                                + (grouped ? QStringLiteral("each group") : QStringLiteral("the report"))));
    addSortRows(layout);
}

void ReportInspector::addSortRows(QVBoxLayout *layout)
{
    ReportDesigner *designer = m_designer;
    for (const ReportSort &sort : designer->report().sorts) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(ReportViewKit::label(sort.path, TextStyle::callout));
        row->addStretch(1);
        auto *direction = new QPushButton;
        direction->setObjectName(QStringLiteral("direction.") + sort.id);
        direction->setFlat(true);
        direction->setAutoDefault(false);
        direction->setCursor(Qt::PointingHandCursor);
        direction->setFont(LookFont::style(TextStyle::caption).qfont());
        ReportViewKit::setTextColor(direction, ReportViewKit::color(this, Tone::accent));
        connect(direction, &QPushButton::clicked, this, [designer, sort] { designer->toggle(sort); });
        const QString id = sort.id;
        // Looks the sort up by id at each refresh, since the copy taken while building keeps its
        // old direction. If the id is no longer there, the button keeps its text.
        m_refreshers.append([designer, direction, id] {
            for (const ReportSort &each : designer->report().sorts) {
                if (each.id == id) {
                    direction->setText(each.descending ? QStringLiteral("descending") : QStringLiteral("ascending"));
                    return;
                }
            }
        });
        row->addWidget(direction);
        QToolButton *remove = ReportViewKit::symbolButton(QStringLiteral("minus.circle"), QString());
        remove->setObjectName(QStringLiteral("removeSort.") + sort.id);
        remove->setIcon(SymbolImage::icon(QStringLiteral("minus.circle"), ReportViewKit::color(this, Tone::tertiary)));
        connect(remove, &QToolButton::clicked, this, [designer, id] { designer->removeSort(id); });
        row->addWidget(remove);
        layout->addLayout(row);
    }

    auto *add = new QPushButton(T(QStringLiteral("Add Sort")));
    add->setObjectName(QStringLiteral("addSort"));
    add->setAutoDefault(false);
    add->setFont(LookFont::style(TextStyle::caption).qfont());
    // The button is the menu's parent, so the menu goes away with the content at the next rebuild.
    // Its entries are the unsorted paths at the time of building; adding a sort changes the shape,
    // which leads to a new list.
    auto *menu = new QMenu(add);
    for (const QString &path : designer->unsortedPaths())
        menu->addAction(path, this, [designer, path] { designer->addSort(path); });
    add->setMenu(menu);
    layout->addWidget(add, 0, Qt::AlignLeft);
}

// MARK: The band block

void ReportInspector::addBandBlock(QVBoxLayout *layout, qsizetype bandIndex)
{
    ReportDesigner *designer = m_designer;
    // The index must be a valid one, as QList::at does no recovery from a bad index. The reference
    // is used only for the heading; the lambdas below keep the index and look the band up again on
    // each refresh.
    const ReportBand &band = designer->report().bands.at(bandIndex);
    layout->addWidget(ReportViewKit::heading(band.kind.displayName()));
    const QList<ObjectStyle> &styles = designer->styles().styles;
    if (!styles.isEmpty()) {
        QFormLayout *settings = form();
        // "None" carries an empty string and comes first, which makes it the entry shown when no
        // style matches. The second pair is the separator before the real styles.
        QList<std::pair<QString, QVariant>> choices{{T(QStringLiteral("None")), QString()}, {QString(), QVariant()}};
        for (const ObjectStyle &style : styles)
            choices.append({style.name, style.id.toString()});
        QComboBox *style = picker(QStringLiteral("bandStyle"), choices);
        connect(style, &QComboBox::activated, this, [designer, style, bandIndex] {
            const QString id = style->currentData().toString();
            // Style ids travel through the list as text, so findData can compare them with
            // styleID->toString(). The empty text of "None" becomes nullopt, which is different
            // from a null QUuid.
            designer->setBandStyle(bandIndex, id.isEmpty() ? std::nullopt : std::optional(QUuid::fromString(id)));
        });
        m_refreshers.append([designer, style, bandIndex] {
            const auto &styleID = designer->report().bands.at(bandIndex).styleID;
            choose(style, styleID ? styleID->toString() : QString());
        });
        settings->addRow(QStringLiteral("Style"), style);
        layout->addLayout(settings);
        QLabel *styleNote = note(QString(), TextStyle::caption2, Tone::tertiary);
        m_refreshers.append([designer, styleNote, bandIndex] { styleNote->setText(designer->bandStyleNote(bandIndex)); });
        layout->addWidget(styleNote);
    } else {
        layout->addWidget(note(T(QStringLiteral(
                                   "This project has no styles yet. They are made in Application ▸ Styles and can then be worn by a whole band.")),
                               TextStyle::caption, Tone::secondary));
    }
    QLabel *summary = ReportViewKit::label(QString(), TextStyle::caption2, Tone::tertiary);
    summary->setObjectName(QStringLiteral("bandSummary"));
    m_refreshers.append([designer, summary, bandIndex] { summary->setText(designer->bandSummary(bandIndex)); });
    layout->addWidget(summary);
}

// MARK: The object block

void ReportInspector::addObjectBlock(QVBoxLayout *layout, const ReportDesigner::SelectedObject &selected)
{
    ReportDesigner *designer = m_designer;
    layout->addWidget(ReportViewKit::heading(selected.object.kind.displayName()));
    QFormLayout *settings = form();
    addKindRows(settings, selected);
    addCommonRows(settings, selected);
    layout->addLayout(settings);
    // Checked only while building; the "styled" part of the shape brings a rebuild when a style is
    // first set or later removed.
    if (selected.object.styleID) {
        layout->addWidget(note(T(QStringLiteral("The style decides what it says; the three above fill in the rest.")),
                               TextStyle::caption2, Tone::tertiary));
    }

    layout->addWidget(ReportViewKit::subheading(T(QStringLiteral("Position"))));
    auto *position = new QHBoxLayout;
    position->setSpacing(6);
    const ReportObject object = selected.object;
    const qsizetype bandIndex = selected.bandIndex;
    const std::pair<const char *, double ReportObject::*> boxes[] = {
        {"X", &ReportObject::x}, {"Y", &ReportObject::y}, {"W", &ReportObject::width}, {"H", &ReportObject::height}};
    for (const auto &[name, key] : boxes) {
        const QString label = QString::fromUtf8(name);
        position->addWidget(numberBox(
            label, QStringLiteral("position") + label,
            [designer, key] {
                // Reads from the current selection, so a move or resize on the canvas shows up
                // here. With no object selected the box gets 0.
                const auto current = designer->selectedObject();
                return current ? current->object.*key : 0.0;
            },
            // Exactly as entered: the canvas keeps its own limits, the inspector none.
            [designer, object, bandIndex, key](double value) {
                // Passes on the object and band these boxes were built for and not the current
                // selection, because losing focus triggers the write and the user may by then have
                // selected something else.
                designer->update(object, bandIndex, [&](ReportObject &changed) { changed.*key = value; });
            }));
    }
    position->addStretch(1);
    layout->addLayout(position);
}

// Adds only the rows the object's kind makes use of. The helper lambdas take their surroundings by
// reference because they run before this method returns; the connections and refreshers they
// create run later and so capture write and current by value.
void ReportInspector::addKindRows(QFormLayout *settings, const ReportDesigner::SelectedObject &selected)
{
    ReportDesigner *designer = m_designer;
    const ReportObject object = selected.object;
    const qsizetype bandIndex = selected.bandIndex;
    const ReportObjectKind kind = object.kind;
    // Reads the object as it is now; every control writes through the designer.
    const auto current = [designer] {
        // An empty selection yields a default object, so a refresher always has something to read
        // and needs no check of its own.
        const auto found = designer->selectedObject();
        return found ? found->object : ReportObject();
    };
    const auto write = [designer, object, bandIndex](const std::function<void(ReportObject &)> &change) {
        designer->update(object, bandIndex, change);
    };
    const auto textField = [&](const QString &name, const QString &placeholder) {
        auto *field = new QLineEdit;
        field->setObjectName(name);
        field->setPlaceholderText(placeholder);
        // textEdited comes only from the user's typing and not from setText, so the refresher
        // cannot cause another write. Emptying the field stores nullopt, not an empty string.
        connect(field, &QLineEdit::textEdited, this, [write](const QString &text) {
            write([&](ReportObject &changed) {
                changed.text = text.isEmpty() ? std::nullopt : std::optional(text);
            });
        });
        m_refreshers.append([field, current] {
            const QString text = current().text.value_or(QString());
            // Setting equal text again would move the cursor to the end. Each keystroke can lead
            // to a refresh, so without this test typing in the middle of a word would throw the
            // cursor out of place.
            if (field->text() != text)
                field->setText(text);
        });
        return field;
    };
    const auto pathPicker = [&](const QString &name, const QStringList &paths) {
        QComboBox *combo = picker(name, pathChoices(paths));
        connect(combo, &QComboBox::activated, this, [combo, write] {
            const QString path = combo->currentData().toString();
            write([&](ReportObject &changed) {
                changed.binding = path.isEmpty() ? std::nullopt : std::optional(path);
            });
        });
        m_refreshers.append([combo, current] {
            chooseKeeping(combo, current().binding.value_or(QString()));
        });
        return combo;
    };
    // shownWhenAbsent is what the box displays while the object has no function: Sum for an
    // aggregate, Count for a chart. It is not stored until the user picks an entry.
    const auto functionPicker = [&](const QString &name, AggregateFunction shownWhenAbsent) {
        QComboBox *combo = picker(name, functionChoices());
        connect(combo, &QComboBox::activated, this, [combo, write] {
            const auto function = AggregateFunction::Case(combo->currentData().toInt());
            write([&](ReportObject &changed) { changed.function = function; });
        });
        m_refreshers.append([combo, current, shownWhenAbsent] {
            choose(combo, int(current().function.value_or(shownWhenAbsent)));
        });
        return combo;
    };

    if (kind == ReportObjectKind::label || kind == ReportObjectKind::pageNumber)
        settings->addRow(QStringLiteral("Text"), textField(QStringLiteral("text"), QString()));
    if (kind == ReportObjectKind::field || kind == ReportObjectKind::aggregate) {
        // A field may be bound to any of the designer's paths, while an aggregate is offered only
        // the numeric ones.
        settings->addRow(QStringLiteral("Field"),
                         pathPicker(QStringLiteral("binding"),
                                    kind == ReportObjectKind::field ? designer->paths() : designer->numericPaths()));
    }
    if (kind == ReportObjectKind::aggregate)
        settings->addRow(QStringLiteral("Total"), functionPicker(QStringLiteral("function"), AggregateFunction::sum));
    if (kind == ReportObjectKind::barcode) {
        QComboBox *barcode = picker(QStringLiteral("barcodeKind"), {{QStringLiteral("QR Code"), int(BarcodeKind::qr)},
                                                                    {QStringLiteral("Code 128"), int(BarcodeKind::code128)},
                                                                    {QStringLiteral("PDF417"), int(BarcodeKind::pdf417)},
                                                                    {QStringLiteral("Aztec"), int(BarcodeKind::aztec)}});
        connect(barcode, &QComboBox::activated, this, [barcode, write] {
            const auto chosen = BarcodeKind(barcode->currentData().toInt());
            write([&](ReportObject &changed) { changed.barcodeKind = chosen; });
        });
        m_refreshers.append([barcode, current] { choose(barcode, int(current().barcodeKind.value_or(BarcodeKind::qr))); });
        settings->addRow(QStringLiteral("Kind"), barcode);
    }
    if (kind == ReportObjectKind::chart) {
        QComboBox *chart = picker(QStringLiteral("chartKind"), {{QStringLiteral("Columns"), int(ChartKind::column)},
                                                                {QStringLiteral("Bars"), int(ChartKind::bar)},
                                                                {QStringLiteral("Line"), int(ChartKind::line)},
                                                                {QStringLiteral("Pie"), int(ChartKind::pie)},
                                                                {QStringLiteral("Ring"), int(ChartKind::donut)}});
        // The icons are matched to the choices by index, so both lists must stay in the same order
        // and have the same length.
        const QStringList symbols{QStringLiteral("chart.bar.fill"), QStringLiteral("chart.bar.xaxis"),
                                  QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("chart.pie.fill"),
                                  QStringLiteral("circle.circle")};
        for (int i = 0; i < symbols.size(); ++i)
            chart->setItemIcon(i, SymbolImage::icon(symbols.at(i)));
        connect(chart, &QComboBox::activated, this, [chart, write] {
            const auto chosen = ChartKind::Case(chart->currentData().toInt());
            write([&](ReportObject &changed) { changed.chartKind = chosen; });
        });
        m_refreshers.append([chart, current] { choose(chart, int(current().chartKind.value_or(ChartKind::column))); });
        settings->addRow(QStringLiteral("Chart"), chart);

        QComboBox *category = picker(QStringLiteral("categoryPath"), pathChoices(designer->paths()));
        // "Nothing" stores the empty text, which a chart reads as no grouping field.
        connect(category, &QComboBox::activated, this, [category, write] {
            const QString path = category->currentData().toString();
            write([&](ReportObject &changed) { changed.categoryPath = path; });
        });
        m_refreshers.append([category, current] {
            chooseKeeping(category, current().categoryPath.value_or(QString()));
        });
        settings->addRow(QStringLiteral("One bar per"), category);
        settings->addRow(QStringLiteral("Measure"), functionPicker(QStringLiteral("function"), AggregateFunction::count));
        // Count needs no number to work on, so this row appears only for Sum and Average. An unset
        // function, displayed as Count, gives no row either. The object is the copy taken at build
        // time, which is enough because the function is part of the shape.
        if (object.function == AggregateFunction::sum || object.function == AggregateFunction::average)
            settings->addRow(QStringLiteral("Of"), pathPicker(QStringLiteral("binding"), designer->numericPaths()));
        // A chart's caption is kept in the same text member as a label's words. While it is empty,
        // the placeholder is shown in its place.
        settings->addRow(QStringLiteral("Caption"),
                         textField(QStringLiteral("caption"), T(QStringLiteral("Worked out from the fields"))));
    }
    if (kind == ReportObjectKind::image) {
        QList<std::pair<QString, QVariant>> choices{{T(QStringLiteral("None")), QString()}};
        for (const QString &name : m_assetNames)
            choices.append({name, name});
        QComboBox *asset = picker(QStringLiteral("assetName"), choices);
        connect(asset, &QComboBox::activated, this, [asset, write] {
            const QString name = asset->currentData().toString();
            write([&](ReportObject &changed) {
                changed.assetName = name.isEmpty() ? std::nullopt : std::optional(name);
            });
        });
        // An asset name stored in the report but absent from the list the owner passed in is added
        // as an entry and stays selected.
        m_refreshers.append([asset, current] {
            chooseKeeping(asset, current().assetName.value_or(QString()));
        });
        settings->addRow(QStringLiteral("Asset"), asset);
    }
}

// Adds the rows that every kind of object gets, after those of addKindRows. As there, reading
// follows the current selection, while writing names the object the rows were built for.
void ReportInspector::addCommonRows(QFormLayout *settings, const ReportDesigner::SelectedObject &selected)
{
    ReportDesigner *designer = m_designer;
    const ReportObject object = selected.object;
    const qsizetype bandIndex = selected.bandIndex;
    const auto current = [designer] {
        const auto found = designer->selectedObject();
        return found ? found->object : ReportObject();
    };
    const auto write = [designer, object, bandIndex](const std::function<void(ReportObject &)> &change) {
        designer->update(object, bandIndex, change);
    };

    QComboBox *align = picker(QStringLiteral("alignment"), {{T(QStringLiteral("Left")), int(ObjectAlignment::leading)},
                                                            {T(QStringLiteral("Center")), int(ObjectAlignment::center)},
                                                            {T(QStringLiteral("Right")), int(ObjectAlignment::trailing)}});
    connect(align, &QComboBox::activated, this, [align, write] {
        const auto chosen = ObjectAlignment::Case(align->currentData().toInt());
        write([&](ReportObject &changed) { changed.alignment = chosen; });
    });
    m_refreshers.append([align, current] { choose(align, int(current().alignment)); });
    settings->addRow(QStringLiteral("Align"), align);

    const QList<ObjectStyle> &styles = designer->styles().styles;
    // With no styles in the project the row is left out. The number of styles is part of the
    // shape, so the row appears after the first one is made and the designer signals a change.
    if (!styles.isEmpty()) {
        QList<std::pair<QString, QVariant>> choices{{T(QStringLiteral("None")), QString()}, {QString(), QVariant()}};
        for (const ObjectStyle &style : styles)
            choices.append({style.name, style.id.toString()});
        QComboBox *style = picker(QStringLiteral("objectStyle"), choices);
        connect(style, &QComboBox::activated, this, [style, write] {
            const QString id = style->currentData().toString();
            write([&](ReportObject &changed) {
                changed.styleID = id.isEmpty() ? std::nullopt : std::optional(QUuid::fromString(id));
            });
        });
        m_refreshers.append([style, current] {
            const auto styleID = current().styleID;
            choose(style, styleID ? styleID->toString() : QString());
        });
        settings->addRow(QStringLiteral("Style"), style);
    }

    auto *size = new QSpinBox;
    size->setObjectName(QStringLiteral("fontSize"));
    size->setRange(6, 36);
    size->setPrefix(QStringLiteral("Size "));
    size->setMaximumWidth(110);
    // Unlike a combo box's activated, valueChanged also fires when code sets the value, which is
    // why the refresher below blocks signals.
    connect(size, &QSpinBox::valueChanged, this, [write](int value) {
        write([&](ReportObject &changed) { changed.fontSize = value; });
    });
    m_refreshers.append([size, current] {
        const QSignalBlocker blocker(size);
        // The box holds whole sizes from 6 to 36, so a stored 11.7 shows as 11 and 48 shows as 36.
        // Thanks to the blocker this display value is not written back, and the report keeps its
        // own size until the user changes it.
        size->setValue(int(std::trunc(std::clamp(current().fontSize, 6.0, 36.0))));
    });
    settings->addRow(QString(), size);

    // The member pointer in each tuple lets one loop body serve both flags. The lambdas copy it,
    // since the tuples are gone when the loop ends.
    for (const auto &[title, name, key] :
         {std::tuple{QStringLiteral("Bold"), QStringLiteral("bold"), &ReportObject::isBold},
          std::tuple{QStringLiteral("Italic"), QStringLiteral("italic"), &ReportObject::isItalic}}) {
        auto *box = new QCheckBox(T(title));
        box->setObjectName(name);
        connect(box, &QCheckBox::toggled, this, [write, key](bool on) {
            write([&](ReportObject &changed) { changed.*key = on; });
        });
        m_refreshers.append([box, current, key] {
            // setChecked emits toggled whenever the state changes, so selecting a bold object
            // after a plain one would otherwise count as an edit.
            const QSignalBlocker blocker(box);
            box->setChecked(current().*key);
        });
        settings->addRow(QString(), box);
    }
}

} // namespace brevastol

#include "moc_ReportInspector.cpp"
