#pragma once

#include "Kit/Views/EditorMasterDetail.h"
#include "Support/RuntimeText.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QLayout;
class QPushButton;
class QScrollArea;

namespace brevastol {

// The small pieces the find and sort editors build alike.
namespace EditorViewKit {

// One saved item in the master list: it stands for its name.
struct SavedRow {
    QString name;
    QString symbol;
    QString help;
};

// A borderless button drawn like a link, in the given colour.
QPushButton *linkButton(const QString &symbol, const QString &title, const QColor &color, QWidget *parent);
// Scrolls the content up and down only, without a frame.
QScrollArea *verticalScroll(QWidget *content);
// Takes every item out of the layout; its widgets are hidden at once and deleted later.
void clearLayout(QLayout *layout);

// The list of saved items beside an editor's detail: plus names a new one, minus removes
// the chosen one, the more menu offers saving and duplicating; choosing a row goes to the
// model, which has beginNaming, removeChosen, duplicateChosen and chooseSaved.
template <typename Model>
EditorMasterDetail *savedList(Model &model, const QString &addTitle, const QString &removeHelp, double width,
                              const QString &moreTitle, const QString &saveItem, QWidget *detail)
{
    auto *pane = new EditorMasterDetail(
        addTitle, removeHelp, width, [&model] { model.beginNaming(); }, [&model] { model.removeChosen(); }, moreTitle,
        detail);
    pane->moreMenu()->addAction(saveItem, pane, [&model] { model.beginNaming(); });
    pane->moreMenu()->addAction(T(QStringLiteral("Duplicate the chosen one")), pane, [&model] { model.duplicateChosen(); });
    QObject::connect(pane, &EditorMasterDetail::selectionChanged, pane, [&model](const QVariant &id) {
        model.chooseSaved(id.isValid() ? std::optional(id.toString()) : std::nullopt);
    });
    return pane;
}

// Shows the rows (rebuilt only when their names changed), the chosen one, and whether
// it can be removed or duplicated.
void showSaved(EditorMasterDetail &pane, const QList<SavedRow> &rows, const std::optional<QString> &chosen,
               bool canRemove);

} // namespace EditorViewKit

} // namespace brevastol
