/*
 * Runs the dialog in which a picture of the project is chosen, added, or given up in favour of the
 * field's value. Searching, picking a folder, clicking a picture and importing a file each change
 * `m_model` and then call `refresh`, which brings the folder list, grid, empty page, problem text
 * and Choose button in line with the model. The answer is put into `m_result` just before the
 * dialog is accepted, and the static `choose` hands it to the caller. Thumbnails are decoded when
 * a cell first asks for them and kept in `m_thumbnails`.
 */
#include "databrowser/PicturePicker.h"

#include "databrowser/PictureGridModel.h"
#include "Kit/LookColors.h"
#include "Kit/Views/EditorDivider.h"
#include "Kit/Views/SymbolImage.h"
#include "Project/BrevastolProject.h"
#include "workspace/ProjectWorkspace.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// Setting the role without a group colours the active, inactive and disabled states alike.
void tint(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The weight is set either way, so a bold font passed in comes back regular unless `bold` is true.
QFont scaled(QFont font, double factor, bool bold = false)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// `parent` must not be null: its pixel ratio decides how finely the symbol is rendered.
QLabel *symbolLabel(const QString &symbol, int side, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(SymbolImage::image(symbol, QSize(side, side), color, parent->devicePixelRatioF())));
    return label;
}

// The file chooser `m_chooseFile` starts out with. A cancelled panel yields an empty path, passed
// on as no value.
std::optional<QString> openPanel(QWidget *parent, const QString &message)
{
    const QString file = QFileDialog::getOpenFileName(parent, message, QString(), PicturePickerModel::fileFilter());
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

} // namespace

PicturePicker::PicturePicker(ProjectWorkspace &workspace, const std::optional<QString> &assetName, QWidget *parent)
    : QDialog(parent), m_workspace(workspace), m_model(workspace), m_chooseFile(openPanel)
{
    setWindowTitle(QStringLiteral("Choose a Picture"));
    setFixedSize(700, 500);
    // The model is opened before any widget exists because the `refresh` at the end of the
    // constructor reads its state.
    m_model.open(assetName);
    const LookColors colors = LookColors::from(palette());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new QHBoxLayout();
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(10);
    header->addWidget(symbolLabel(QStringLiteral("photo.on.rectangle.angled"), 22, colors.accent, this), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Pictures this project ships"), this);
    title->setFont(scaled(font(), 1.0, true));
    titles->addWidget(title);
    // HEIC is left out of the list: this system has no decoder for it.
    auto *explanation = new QLabel(QStringLiteral("Everything in the project's assets folder travels inside the application "
                                                  "\u2014 PNG, JPEG, and PDF or SVG, which stay sharp at any size."),
                                   this);
    explanation->setWordWrap(true);
    explanation->setFont(scaled(font(), 0.85));
    tint(explanation, colors.secondaryLabel);
    titles->addWidget(explanation);
    header->addLayout(titles, 1);
    header->addSpacing(12);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(180);
    m_search->setAccessibleName(QStringLiteral("Search pictures"));
    header->addWidget(m_search, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new EditorDivider(Qt::Horizontal, this));

    // Body: folders beside the grid.
    auto *body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_folderColumn = new QWidget(this);
    auto *folderLayout = new QHBoxLayout(m_folderColumn);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(0);
    m_folders = new QListWidget(m_folderColumn);
    m_folders->setFixedWidth(170);
    m_folders->setFrameShape(QFrame::NoFrame);
    m_folders->setIconSize(QSize(16, 16));
    m_folders->setAccessibleName(QStringLiteral("Folders"));
    folderLayout->addWidget(m_folders);
    folderLayout->addWidget(new EditorDivider(Qt::Vertical, m_folderColumn));
    body->addWidget(m_folderColumn);

    m_area = new QStackedWidget(this);
    m_gridModel = new PictureGridModel([this](const QString &name) { return thumbnail(name); }, this);
    m_grid = new QListView(m_area);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    // Lets the view measure one cell for all of them, which holds because `cellSize` depends on
    // the font alone.
    m_grid->setUniformItemSizes(true);
    const QSize cell = PictureCellDelegate::cellSize(font());
    // The extra 10 in each direction is the space between cells; the delegate centres its cell in
    // the larger square.
    m_grid->setGridSize(cell + QSize(10, 10));
    // A bar that came and went would change the width left for cells, and with it the number of
    // columns, as the search narrows the list.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setItemDelegate(new PictureCellDelegate(m_grid));
    m_grid->setModel(m_gridModel);
    m_grid->setAccessibleName(QStringLiteral("Pictures"));
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The grid keeps its distance from the edges; its scroll bar keeps the right one.
    auto *gridFrame = new QWidget(m_area);
    auto *gridLayout = new QVBoxLayout(gridFrame);
    gridLayout->setContentsMargins(12, 12, 0, 12);
    gridLayout->addWidget(m_grid);
    // The order of the pages matters: `refresh` switches by number, 0 for this grid and 1 for the
    // empty page added below.
    m_area->addWidget(gridFrame);

    auto *empty = new QWidget(m_area);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(8);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(symbolLabel(QStringLiteral("photo"), 40, colors.tertiaryLabel, empty), 0, Qt::AlignHCenter);
    m_emptyTitle = new QLabel(empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    tint(m_emptyTitle, colors.secondaryLabel);
    emptyLayout->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    m_emptyHint = new QLabel(QStringLiteral("Add one below \u2014 it is copied into the project and travels with every "
                                            "application you build."),
                             empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setFixedWidth(320);
    m_emptyHint->setFont(scaled(font(), 0.85));
    tint(m_emptyHint, colors.tertiaryLabel);
    // Centred in a column, a wrapped label is not asked for its height at its width.
    m_emptyHint->setMinimumHeight(m_emptyHint->heightForWidth(320));
    emptyLayout->addWidget(m_emptyHint, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_area->addWidget(empty);
    body->addWidget(m_area, 1);
    column->addLayout(body, 1);
    column->addWidget(new EditorDivider(Qt::Horizontal, this));

    // Footer.
    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(10);
    m_add = new QPushButton(QStringLiteral("Add Picture\u2026"), this);
    // Push buttons in a dialog are auto-default, so Return would press whichever has the focus.
    // Turning that off here and for the other two leaves Return to Choose.
    m_add->setAutoDefault(false);
    footer->addWidget(m_add);
    m_problem = new QLabel(this);
    m_problem->setWordWrap(true);
    // Room for two lines of the small font: at a line spacing of 14 the label stops at 30, so a
    // long message cannot push the footer up.
    m_problem->setMaximumHeight(2 * QFontMetrics(scaled(font(), 0.85)).lineSpacing() + 2);
    m_problem->setFont(scaled(font(), 0.85));
    tint(m_problem, colors.hue(LookColors::Hue::orange));
    footer->addWidget(m_problem, 1);
    m_fieldValue = new QPushButton(QStringLiteral("Use the field's value"), this);
    m_fieldValue->setAutoDefault(false);
    footer->addWidget(m_fieldValue);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    footer->addWidget(m_cancel);
    m_choose = new QPushButton(QStringLiteral("Choose"), this);
    m_choose->setDefault(true);
    footer->addWidget(m_choose);
    column->addLayout(footer);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { setQuery(text); });
    // `refresh` clears and reselects this list, which fires the same signal; the flag keeps those
    // changes from being taken for the user's and sent back to the model.
    connect(m_folders, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!m_refreshing)
            setFolder(item ? item->data(Qt::UserRole).toString() : QString());
    });
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) {
        choose(index.data(PictureGridModel::nameRole).toString());
    });
    // The first press of a double click has already arrived as `clicked`; choosing again is
    // harmless and makes sure the picture under the pointer is the one accepted.
    connect(m_grid, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        choose(index.data(PictureGridModel::nameRole).toString());
        chooseCurrent();
    });
    connect(m_add, &QPushButton::clicked, this, &PicturePicker::addPicture);
    connect(m_fieldValue, &QPushButton::clicked, this, &PicturePicker::useFieldValue);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_choose, &QPushButton::clicked, this, &PicturePicker::chooseCurrent);
    // Runs last, as it touches widgets from the header to the footer.
    refresh();
}

// Returns false and leaves `assetName` alone when the dialog is cancelled. True does not imply a
// name: after `useFieldValue` the accepted result is empty.
bool PicturePicker::choose(ProjectWorkspace &workspace, std::optional<QString> &assetName, QWidget *parent)
{
    PicturePicker picker(workspace, assetName, parent);
    if (picker.exec() != QDialog::Accepted)
        return false;
    assetName = picker.result();
    return true;
}

// Serves typing as well as calls from code. When the text differs, `setText` emits `textChanged`
// and enters this method again; by then the texts match, so the recursion ends after one step.
void PicturePicker::setQuery(const QString &query)
{
    if (m_search->text() != query)
        m_search->setText(query);
    m_model.setQuery(query);
    refresh();
}

void PicturePicker::setFolder(const QString &folder)
{
    m_model.setFolder(folder);
    refresh();
}

void PicturePicker::choose(const QString &assetName)
{
    m_model.setChosen(assetName);
    refresh();
}

void PicturePicker::chooseCurrent()
{
    // With nothing chosen the dialog stays open.
    if (!m_model.chosen())
        return;
    m_result = m_model.chosen();
    accept();
}

// Accepts with no asset name, unlike Cancel, which rejects and so leaves the caller's earlier
// choice standing.
void PicturePicker::useFieldValue()
{
    m_result.reset();
    accept();
}

void PicturePicker::addPicture()
{
    const std::optional<QString> file = m_chooseFile(this, m_model.importMessage());
    // A cancelled panel changes nothing, so a problem already on show stays there.
    if (!file)
        return;
    // Success is not checked here; whatever the model reports as its problem appears through
    // `refresh`.
    m_model.addPicture(*file);
    refresh();
}

void PicturePicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Set on showing so that typing searches at once.
    m_search->setFocus(Qt::OtherFocusReason);
}

// Called by the grid model while cells are painted, so each name is decoded just once.
QImage PicturePicker::thumbnail(const QString &assetName)
{
    const auto kept = m_thumbnails.constFind(assetName);
    if (kept != m_thumbnails.constEnd())
        return *kept;
    const qreal ratio = devicePixelRatioF();
    // The box is in device pixels: at ratio 2 it is 184 × 124, which keeps the picture sharp in a
    // 92 × 62 cell.
    const QSize box = QSize(PictureCellDelegate::thumbnailWidth, PictureCellDelegate::thumbnailHeight) * ratio;
    QImage image = PicturePickerModel::decode(m_workspace.project().assets.value(assetName), assetName, box);
    if (!image.isNull())
        image.setDevicePixelRatio(ratio);
    // Null images are kept too; otherwise an asset that cannot be decoded would be tried again at
    // every repaint.
    m_thumbnails.insert(assetName, image);
    return image;
}

// Safe to call after any change of the model, since it compares or overwrites and adds nothing up.
// The folder list comes first, under `m_refreshing`, then the grid or the empty page, then the
// footer.
void PicturePicker::refresh()
{
    m_refreshing = true;
    const LookColors colors = LookColors::from(palette());
    const QStringList folders = m_model.folders();
    QStringList shown;
    for (int row = 0; row < m_folders->count(); ++row)
        shown.append(m_folders->item(row)->data(Qt::UserRole).toString());
    // The items are rebuilt only when the folders differ. A click on a folder gets here while the
    // list is still signalling about that item, and clearing it then would delete the item in use.
    if (shown != folders) {
        m_folders->clear();
        for (const QString &folder : folders) {
            // The entry with an empty path stands for all pictures, and gets its own symbol and
            // title.
            const bool all = folder.isEmpty();
            auto *item = new QListWidgetItem(
                SymbolImage::icon(all ? QStringLiteral("square.grid.2x2") : QStringLiteral("folder"), colors.accent),
                all ? QStringLiteral("All pictures") : PicturePickerModel::fileName(folder), m_folders);
            item->setData(Qt::UserRole, folder);
            item->setToolTip(all ? QString() : folder);
            item->setSizeHint(QSize(0, 26));
        }
    }
    // A folder not in the list gives -1, which leaves no row current.
    const qsizetype selected = folders.indexOf(m_model.folder());
    m_folders->setCurrentRow(int(selected));
    // With fewer than two entries there is nothing to pick between, so the column and its divider
    // make room for the grid.
    m_folderColumn->setVisible(folders.size() >= 2);
    m_refreshing = false;

    const QStringList visible = m_model.visiblePictures();
    // An unchanged list does not reset the model, so a mere click keeps the scroll position and
    // redraws at most the two cells whose mark changed.
    m_gridModel->setNames(visible);
    m_gridModel->setChosen(m_model.chosen());
    if (visible.isEmpty()) {
        // Tells a project without pictures from a search or folder without matches; the hint about
        // adding one is shown only for the former.
        const bool none = m_model.pictureNames().isEmpty();
        m_emptyTitle->setText(none ? QStringLiteral("This project ships no pictures yet.")
                                   : QStringLiteral("Nothing here matches."));
        m_emptyHint->setVisible(none);
        m_area->setCurrentIndex(1);
    } else {
        m_area->setCurrentIndex(0);
    }
    m_problem->setText(m_model.problem().value_or(QString()));
    // Depends on the choice alone, not on whether the chosen picture is among those visible.
    m_choose->setEnabled(m_model.chosen().has_value());
}

} // namespace brevastol
