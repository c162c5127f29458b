/*
 * Paints a timer object as a bordered, rounded tile with a small symbol and the object's name
 * beside it, the two centred as one group. Name and colours are read again at each paint.
 */
#include "Forms/Views/Display/TimerFace.h"

#include "Kit/LookColors.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/FormWindows/FormObjectView.h"
#include "Kit/Views/SymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>

namespace brevastol {

TimerFace::TimerFace(FormObjectView &view) : FormControl(view)
{
    setToolTip(view.object().name);
}

void TimerFace::paintEvent(QPaintEvent *)
{
    const LookColors colors = LookColors::from(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the middle of the 1 wide border on pixel centres, which keeps the
    // line crisp.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the shorter side caps the radius: a tile 8 high is 7 after the inset and gets 3.5, not
    // 5.
    const double radius = std::min({cornerRadius, face.width() / 2, face.height() / 2});
    painter.setPen(QPen(colors.separator, 1));
    painter.setBrush(colors.controlBackground);
    painter.drawRoundedRect(face, radius, radius);

    const QFont font = LookFont::style(LookFont::TextStyle::caption).qfont();
    const QFontMetricsF metrics(font);
    // The 8 leaves 4 free at each end. A tile 60 wide has 59 - 8 - 11 - 4 = 36 for the name.
    const double room = std::max(0.0, face.width() - 8 - symbolSize - spacing);
    const QString name = metrics.elidedText(view().object().name, Qt::ElideRight, room);
    const double width = symbolSize + spacing + metrics.horizontalAdvance(name);
    double x = face.center().x() - width / 2;
    const double middle = face.center().y();
    SymbolImage::paint(painter, QRectF(x, middle - symbolSize / 2, symbolSize, symbolSize), QStringLiteral("timer"),
                       colors.secondaryLabel);
    x += symbolSize + spacing;
    painter.setFont(font);
    painter.setPen(colors.secondaryLabel);
    painter.drawText(QRectF(x, face.top(), face.right() - x, face.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
}

} // namespace brevastol

#include "moc_TimerFace.cpp"
