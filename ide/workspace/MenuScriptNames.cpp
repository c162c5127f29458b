/*
 * Derives script names from menu titles and finds the script file of a menu item. A title is first
 * reduced to a stem, which then gets a number until its file name is free among the form scripts.
 */
#include "workspace/MenuScriptNames.h"

#include <QChar>

namespace brevastol::MenuScriptNames {

QString scriptName(const QString &title)
{
    // By scalar, so a letter beyond the first plane stays whole and a combining accent
    // stays with its letter.
    QList<char32_t> kept;
    for (const char32_t scalar : title.toUcs4()) {
        if (QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar))
            kept.append(scalar);
    }
    if (kept.isEmpty())
        return QStringLiteral("item");
    // Just the first scalar is lower-cased: "Print Invoice" becomes "printInvoice".
    const QString first = QString::fromUcs4(&kept.front(), 1).toLower();
    return first + QString::fromUcs4(kept.constData() + 1, kept.size() - 1);
}

QString freeFileName(const QString &title, const QMap<QString, QString> &formScripts)
{
    const QString stem = scriptName(title);
    QString candidate = stem + QStringLiteral(".onSelect.js");
    // The keys of formScripts carry the "menus/" prefix, the returned name does not. If
    // "print.onSelect.js" is taken, "print2.onSelect.js" is tried next.
    for (int number = 2; formScripts.contains(QStringLiteral("menus/") + candidate); ++number)
        candidate = stem + QString::number(number) + QStringLiteral(".onSelect.js");
    return candidate;
}

std::optional<QString> fileOfItem(const QString &itemID, const MenuBar &menuBar,
                                  const QMap<QString, QString> &previousScriptFiles)
{
    const auto firstWithID = [&]() -> const MenuItem * {
        for (const ApplicationMenu &menu : menuBar.menus) {
            for (const MenuItem &item : menu.items) {
                if (item.id == itemID)
                    return &item;
            }
        }
        return nullptr;
    };
    if (const MenuItem *item = firstWithID()) {
        // An item without a script file falls through to the remembered file, as does an id that
        // is not in the menu bar.
        if (std::optional<QString> file = item->kind.scriptFile())
            return file;
    }
    if (const auto previous = previousScriptFiles.constFind(itemID); previous != previousScriptFiles.cend())
        return *previous;
    return std::nullopt;
}

} // namespace brevastol::MenuScriptNames
