#pragma once

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace brevastol {

// The small pieces the report editor and the report manager are built of: labels in
// the interface's text styles and colours, symbol buttons and dividers.
namespace ReportViewKit {

enum class Tone { primary, secondary, tertiary, accent };

QColor color(const QWidget *widget, Tone tone);
QLabel *label(const QString &text, LookFont::TextStyle style, Tone tone = Tone::primary,
              FontWeight weight = FontWeight::regular, QWidget *parent = nullptr);
// A small heading in capitals: caption 2, semibold, tertiary.
QLabel *heading(const QString &text, QWidget *parent = nullptr);
// A heading inside a block: caption, semibold, secondary.
QLabel *subheading(const QString &text, QWidget *parent = nullptr);
// A borderless button showing a symbol, with a tool tip.
QToolButton *symbolButton(const QString &symbol, const QString &toolTip, QWidget *parent = nullptr);
QFrame *divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
void setTextColor(QWidget *widget, const QColor &color);

} // namespace ReportViewKit

} // namespace brevastol
