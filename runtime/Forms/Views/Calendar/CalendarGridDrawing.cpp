/*
 * Paints the calendar grid anew on every paint event, as a month of 42 cells, an agenda list, or
 * columns of hours for the remaining views. Each paint also rebuilds the lists of chip and "+N"
 * rectangles that the mouse, tool tip and menu code search, so what can be hit is what was last
 * painted. Later shapes cover earlier ones, which makes the order of the steps part of the result.
 * Drag and drop previews, the selection and the arrival progress are read from the view and its
 * controller, and the controller's data is not changed here.
 */
#include "Kit/LookColors.h"
#include "FormModel/Calendar/CalendarDateText.h"
#include "FormModel/Look/LookFont.h"
#include "Forms/Views/Calendar/CalendarGridView.h"
#include "Support/RuntimeText.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace brevastol {

namespace {

// Multiplies the alpha the colour already has instead of replacing it: a separator at 0.4 given
// 0.5 comes out at 0.2. Palette colours that are already translucent therefore stay proportionally
// lighter.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// Saves and restores the painter, because it switches the brush off and sets a wide pen that must
// not leak into what is drawn next.
void strokeRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color, double width)
{
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

// Leaves its pen set in the painter. Callers that draw with the painter directly afterwards have
// to set their own pen first, as drawMonth does for today's disc.
void line(QPainter &painter, const QPointF &from, const QPointF &to, const QColor &color, double width)
{
    painter.setPen(QPen(color, width));
    painter.drawLine(from, to);
}

QFont systemFont(double size, FontWeight weight = FontWeight::regular)
{
    return LookFont::system(size, weight).qfont();
}

void text(QPainter &painter, const QRectF &rect, const QString &value, const QFont &font, const QColor &color,
          Qt::Alignment alignment = Qt::AlignCenter)
{
    painter.setFont(font);
    painter.setPen(color);
    // The elision is measured with the same font that draws, so a title too long for the rectangle
    // ends in an ellipsis instead of running over its neighbour.
    const QString shown = QFontMetricsF(font).elidedText(value, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
}

} // namespace

void CalendarGridView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const LookColors colors = LookColors::from(palette());
    painter.fillRect(rect(), colors.textBackground);
    // Emptied before the problem check, so a calendar that shows a problem sentence has no chips
    // left over from the paint before that could still be clicked.
    m_chips.clear();
    m_allDayChips.clear();
    m_monthMore.clear();
    if (const auto problem = m_controller->problem()) {
        drawSentence(painter, colors, *problem);
        return;
    }
    // Week, day and lanes share one painter: they differ in what a column stands for, not in how
    // hours and chips are laid out.
    switch (m_controller->view) {
    case CalendarViewKind::month: drawMonth(painter, colors); break;
    case CalendarViewKind::agenda: drawAgenda(painter, colors); break;
    default: drawTimed(painter, colors); break;
    }
}

// --- Pieces

void CalendarGridView::drawChip(QPainter &painter, const LookColors &colors, const CalendarAppointment &appointment,
                                const QRectF &rect, bool compact, const QString &prefix)
{
    // A chip this small has no room for its stripe and text. The callers decide for themselves
    // whether to record its rectangle as a target.
    if (rect.width() <= 4 || rect.height() <= 4)
        return;
    // A swatch that cannot be read as a hex colour falls back to the accent colour, so the chip
    // still shows.
    const QColor colour = colorFromHex(colors.isDark ? appointment.swatch.dark : appointment.swatch.light)
                              .value_or(colors.accent);
    fillRounded(painter, rect, 5, withAlpha(colour, colors.isDark ? 0.22 : 0.14));
    if (m_controller->selectedID() == appointment.id)
        strokeRounded(painter, rect, 5, colour, 2);
    fillRounded(painter, QRectF(rect.x(), rect.y(), 3, rect.height()), 1.5, colour);
    // The text starts 8 from the left, clear of the stripe, and ends 4 before the right edge. The
    // width is held at zero because a chip may be as narrow as 5.
    const QRectF area(rect.x() + 8, rect.y() + 2, std::max(rect.width() - 12, 0.0), rect.height() - 4);
    text(painter, QRectF(area.x(), area.y(), area.width(), 14), prefix + appointment.title,
         systemFont(11, FontWeight::medium), colors.label, Qt::AlignLeft | Qt::AlignVCenter);
    // The title uses the first 14 of the area and the body starts 15 down. A chip 44 high has an
    // area of 40 and leaves 24 for the body, which is two lines at a line spacing of 12. A compact
    // chip shows its title alone.
    if (!compact && !appointment.text.isEmpty() && rect.height() > 32) {
        painter.setFont(systemFont(10));
        painter.setPen(colors.secondaryLabel);
        const QRectF below(area.x(), area.y() + 15, area.width(), std::max(area.height() - 16, 0.0));
        const QFontMetricsF metrics(painter.font());
        const int lines = std::max(1, int(below.height() / metrics.lineSpacing()));
        QString shown = appointment.text;
        // With room for one line, line breaks are folded into spaces and the rest is elided.
        // Otherwise the word wrap would push the remainder onto a second line outside the chip.
        if (lines == 1)
            shown = metrics.elidedText(shown.simplified(), Qt::ElideRight, below.width());
        painter.drawText(below, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    }
}

// The ring stands 2 outside the chip so that it does not cover the selection outline. Callers pass
// 1 minus the arrival progress, so it starts at three quarters of the accent's alpha and fades
// out.
void CalendarGridView::drawGlow(QPainter &painter, const LookColors &colors, const QRectF &rect, double strength)
{
    strokeRounded(painter, rect.adjusted(-2, -2, 2, 2), 7, withAlpha(colors.accent, strength * 0.75), 2);
}

void CalendarGridView::drawSentence(QPainter &painter, const LookColors &colors, const QString &sentence)
{
    const QFont sentenceFont = systemFont(13);
    // The 10000 is just a height that the wrapped sentence will not reach. The measured height
    // then centres the text in the view, with 4 to spare so that rounding does not cut off the
    // last line.
    const QRectF bounds(12, 0, std::max(width() - 24.0, 0.0), 10000);
    const double h = QFontMetricsF(sentenceFont).boundingRect(bounds, Qt::AlignHCenter | Qt::TextWordWrap, sentence).height();
    painter.setFont(sentenceFont);
    painter.setPen(colors.secondaryLabel);
    painter.drawText(QRectF(12, height() / 2.0 - h / 2, bounds.width(), h + 4), Qt::AlignHCenter | Qt::TextWordWrap,
                     sentence);
}

void CalendarGridView::drawEmptySentence(QPainter &painter, const LookColors &colors, double below)
{
    // The object's own text wins, and an absent or empty one gives the standard sentence. The left
    // margin of 52 is the width of the hour column in the timed views.
    const QString own = m_controller->object().settings.emptyText.value_or(QString());
    const QString sentence = own.isEmpty() ? T(QStringLiteral("Nothing in this view.")) : own;
    text(painter, QRectF(52, below + 14, std::max(width() - 52.0 - 8, 0.0), 20), sentence, systemFont(12),
         colors.tertiaryLabel);
}

void CalendarGridView::drawDayHeaders(QPainter &painter, const LookColors &colors, const CalendarGridGeometry &geometry)
{
    const qint64 count = geometry.columnCount();
    const bool lanesView = m_controller->view == CalendarViewKind::lanes;
    const QStringList lanes = lanesView ? m_controller->lanes() : QStringList();
    // Several columns get the short weekday name with the day number, and a single column has room
    // for the full name.
    const QString skeleton = count > 1 ? QStringLiteral("EEEd") : QStringLiteral("EEEEd");
    const UserCalendar &calendar = m_controller->calendar;
    const QDate today = calendar.day(QDateTime::currentDateTime());
    for (qint64 i = 0; i < count; ++i) {
        // In the lanes view the columns are all the same day, the anchor's, so their headings are
        // highlighted together or not at all. A column beyond the list of lanes gets an empty
        // heading.
        const QDateTime date = lanesView ? calendar.startOfDay(m_controller->anchor) : geometry.dayStart(i);
        const QString title = lanesView ? (i < lanes.size() ? lanes.at(i) : QString())
                                        : CalendarDateText::text(date, skeleton, calendar.timeZone);
        const bool isToday = calendar.day(date) == today;
        text(painter, QRectF(geometry.columnLeft(i), 6, geometry.dayWidth(), 16), title,
             systemFont(11, isToday ? FontWeight::bold : FontWeight::regular), isToday ? colors.accent : colors.secondaryLabel);
    }
}

// --- Month

void CalendarGridView::drawMonth(QPainter &painter, const LookColors &colors)
{
    // The weekday names take the top 30, and six weeks of seven days share the rest. The grid
    // lines, the cells and the bars below all count on this 30, so it has to change in all of them
    // together.
    const CalendarGridGeometry geometry = this->geometry();
    const UserCalendar &calendar = m_controller->calendar;
    const double cw = geometry.monthColumnWidth();
    const double rh = geometry.monthRowHeight();
    const qint64 maxRows = geometry.monthBarRows();

    QFont weekdayFont = systemFont(10, FontWeight::semibold);
    weekdayFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    for (qint64 i = 0; i < 7; ++i)
        text(painter, QRectF(cw * double(i), 7, cw, 14),
             CalendarDateText::text(geometry.dayStart(i), QStringLiteral("EEE"), calendar.timeZone), weekdayFont,
             colors.tertiaryLabel);

    const QColor gridLine = withAlpha(colors.separator, 0.55);
    for (int r = 0; r <= 6; ++r)
        line(painter, QPointF(0, 30 + rh * r), QPointF(width(), 30 + rh * r), gridLine, 0.5);
    for (int c = 1; c <= 6; ++c)
        line(painter, QPointF(cw * c, 30), QPointF(cw * c, 30 + 6 * rh), gridLine, 0.5);

    // Turns a day index from 0 to 41 into its cell. Day 9 is column 2 of the second week, since 9
    // % 7 is 2 and 9 / 7 is 1.
    const auto cell = [&](qint64 i) { return QRectF(cw * double(i % 7), 30 + rh * double(i / 7), cw, rh); };
    // A drag in the month marks whole days. The end may lie outside the six weeks shown, so the
    // loop passes over indexes that have no cell.
    if (m_dragPreview) {
        const qint64 a = geometry.dayIndex(m_dragPreview->from);
        const qint64 b = geometry.dayIndex(m_dragPreview->to);
        for (qint64 j = std::min(a, b); j <= std::max(a, b); ++j) {
            if (j >= 0 && j < 42)
                fillRounded(painter, cell(j).adjusted(2, 2, -2, -2), 6, withAlpha(colors.accent, 0.16));
        }
    }

    const QList<CalendarLayout::Bar> bars =
        CalendarLayout::bars(m_controller->items(), geometry.visibleStart, 42, calendar.timeZone);
    // Counts how many bars cover each day, whether or not they will be drawn, for the "+N" links.
    // The indexing relies on the first and last day of a bar lying within the 42 days that were
    // asked for.
    QList<qint64> covering(42, 0);
    for (const CalendarLayout::Bar &bar : bars) {
        for (qint64 d = bar.firstDay; d <= bar.lastDay; ++d)
            ++covering[d];
    }

    const QDate today = calendar.day(QDateTime::currentDateTime());
    const int anchorMonth = calendar.day(m_controller->anchor).month();
    for (qint64 i = 0; i < 42; ++i) {
        // Day numbers outside the anchor's month are drawn fainter. Today's number takes
        // precedence over that and gets its disc even in a neighbouring month.
        const QDate day = calendar.day(geometry.dayStart(i));
        const QRectF box = cell(i);
        const QRectF number(box.x() + 6, box.y() + 8, 19, 14);
        if (day == today) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accent);
            painter.drawEllipse(QRectF(box.x() + 6, box.y() + 5, 19, 19));
            text(painter, number, QString::number(day.day()), systemFont(11, FontWeight::bold), colors.onAccent);
        } else {
            text(painter, number, QString::number(day.day()), systemFont(11, FontWeight::medium),
                 day.month() == anchorMonth ? colors.secondaryLabel : colors.quaternaryLabel);
        }
        // A day covered by 5 bars where 3 rows fit shows "+2". The target is slightly larger than
        // the text, and press looks at these links before it looks at chips.
        if (covering.at(i) > maxRows) {
            const QString more = QLatin1Char('+') + QString::number(covering.at(i) - maxRows);
            const QFont moreFont = systemFont(10, FontWeight::medium);
            const QSizeF size = QFontMetricsF(moreFont).size(Qt::TextSingleLine, more);
            const QPointF at(box.x() + 6, box.y() + rh - 15);
            text(painter, QRectF(at, size), more, moreFont, colors.accent, Qt::AlignLeft | Qt::AlignTop);
            m_monthMore.append({i, QRectF(at.x() - 3, at.y() - 2, size.width() + 6, size.height() + 4)});
        }
    }

    for (const CalendarLayout::Bar &bar : bars) {
        // Rows that do not fit are neither drawn nor recorded, so they cannot be clicked. The link
        // in the day's cell stands for them.
        if (bar.row >= maxRows)
            continue;
        const CalendarAppointment *appointment = m_controller->appointment(bar.id);
        if (!appointment)
            continue;
        // A bar that runs over a week's end is cut into one piece per week. Days 5 to 15 become
        // 5–6, 7–13 and 14–15, each recorded as its own chip under the same id, so a click on any
        // of them finds the appointment.
        for (qint64 s = bar.firstDay; s <= bar.lastDay;) {
            const qint64 week = s / 7;
            const qint64 e = std::min(week * 7 + 6, bar.lastDay);
            const double n = double(e - s + 1);
            // Bars start 22 below the top of the week, under the day number, and follow each other
            // every 17 with a height of 15. The piece stays 4 away from the cell lines on both
            // sides.
            const QRectF piece(4 + cw * double(s - week * 7), 30 + rh * double(week) + 22 + 17 * double(bar.row),
                               cw * n - 8, 15);
            // A piece that would reach into the last 2 of its week is left out, together with its
            // target, so it cannot cover the week below.
            if (piece.bottom() < 30 + rh * double(week + 1) - 2) {
                drawChip(painter, colors, *appointment, piece, true, QString());
                // In the month a moved appointment only glows at its new place. Gliding from the
                // old one is done in the timed views.
                if (m_controller->movedElsewhere.contains(bar.id) && m_arrival < 1)
                    drawGlow(painter, colors, piece, 1 - m_arrival);
                m_chips.append({bar.id, piece});
            }
            s = e + 1;
        }
    }
}

// --- Week, day and lanes

QList<CalendarLayout::Item> CalendarGridView::itemsInColumn(const CalendarGridGeometry &geometry, qint64 column) const
{
    // Outside the lanes view the full list is returned for each column. What separates the days
    // there is the column's interval, which drawTimed hands to the placement along with the items.
    const QList<CalendarLayout::Item> all = m_controller->items();
    if (m_controller->view != CalendarViewKind::lanes)
        return all;
    const QStringList lanes = m_controller->lanes();
    // The geometry can have more columns than there are lanes, or fewer. A column without a lane
    // is empty.
    if (column >= lanes.size() || column >= geometry.columnCount())
        return {};
    const QString &name = lanes.at(column);
    QList<CalendarLayout::Item> result;
    // Items and appointments are read by the same index, so the controller has to keep both lists
    // in the same order and of the same length.
    const QList<CalendarAppointment> &appointments = m_controller->appointments();
    for (qsizetype i = 0; i < appointments.size(); ++i) {
        // An appointment without a lane belongs to the lane named "—". The name here has to match
        // the one in the controller's list of lanes, or such appointments would show nowhere.
        if (m_controller->laneOf(appointments.at(i)).value_or(QStringLiteral("—")) == name)
            result.append(all.at(i));
    }
    return result;
}

// Useful for lanes only: in the other views each column yields the full list, so a known id would
// give column 0 whatever its day.
std::optional<qint64> CalendarGridView::columnOfAppointment(const CalendarGridGeometry &geometry, const QUuid &id) const
{
    for (qint64 k = 0; k < geometry.columnCount(); ++k) {
        const QList<CalendarLayout::Item> items = itemsInColumn(geometry, k);
        if (std::any_of(items.cbegin(), items.cend(), [&](const CalendarLayout::Item &item) { return item.id == id; }))
            return k;
    }
    return std::nullopt;
}

void CalendarGridView::drawTimed(QPainter &painter, const LookColors &colors)
{
    // A local copy, because it was built with the band height of the previous paint and is
    // corrected below, once the all-day rows have been counted.
    CalendarGridGeometry geometry = this->geometry();
    const UserCalendar &calendar = m_controller->calendar;
    const qint64 columns = geometry.columnCount();
    const bool lanesView = m_controller->view == CalendarViewKind::lanes;

    // 1. The all-day band.
    QList<CalendarLayout::Item> allDay;
    for (const CalendarLayout::Item &item : m_controller->items()) {
        if (item.isAllDay)
            allDay.append(item);
    }
    const QList<CalendarLayout::Bar> bars = CalendarLayout::bars(allDay, geometry.visibleStart, columns, calendar.timeZone);
    qint64 rows = 0;
    for (const CalendarLayout::Bar &bar : bars)
        rows = std::max(rows, bar.row + 1);
    // Two rows give 46, and none gives no band at all. The height goes into the member as well as
    // the local copy, since later calls of geometry() turn mouse positions into times with it.
    // Everything drawn from here on must use the corrected copy.
    m_allDayHeight = rows > 0 ? double(rows) * 20 + 6 : 0;
    geometry.allDayHeight = m_allDayHeight;
    const double top = geometry.gridTop();
    const double bottom = geometry.gridBottom();
    const double w = geometry.dayWidth();

    // 2. Day or lane names.
    drawDayHeaders(painter, colors, geometry);

    // 3. Hour lines and labels.
    const QFont hourFont = systemFont(10);
    // The loop includes the last hour so that the grid gets its closing line, but that line has no
    // label. From 8 to 18 there are 11 lines and 10 labels.
    for (qint64 h = geometry.firstHour; h <= geometry.lastHour; ++h) {
        const double y = top + double(h - geometry.firstHour) * CalendarGridGeometry::hourHeight;
        line(painter, QPointF(52, y), QPointF(width(), y), withAlpha(colors.separator, 0.5), 0.5);
        if (h < geometry.lastHour)
            text(painter, QRectF(8, y + 2, 40, 12), QString::asprintf("%02d:00", int(h)), hourFont,
                 colors.tertiaryLabel, Qt::AlignLeft | Qt::AlignTop);
    }

    // 4. Hours outside office hours, and weekends.
    if (m_controller->tintsOutsideOfficeHours()) {
        // The tint is translucent and adds up: on a weekend the hours outside office hours receive
        // it twice and come out darker. The comparisons leave out a strip when office hours reach
        // the edge of the grid.
        const QColor tint = withAlpha(colors.secondaryLabel, 0.055);
        const double yFrom = top + double(m_controller->officeFrom() - geometry.firstHour) * CalendarGridGeometry::hourHeight;
        const double yTo = top + double(m_controller->officeTo() - geometry.firstHour) * CalendarGridGeometry::hourHeight;
        if (top < yFrom)
            painter.fillRect(QRectF(52, top, width() - 52, yFrom - top), tint);
        if (yTo < bottom)
            painter.fillRect(QRectF(52, yTo, width() - 52, bottom - yTo), tint);
        // Lanes all show one day, so there is no single column to set apart as a weekend.
        if (!lanesView) {
            for (qint64 k = 0; k < columns; ++k) {
                if (calendar.isWeekend(geometry.columnInterval(k).start))
                    painter.fillRect(QRectF(geometry.columnLeft(k), top, w, bottom - top), tint);
            }
        }
    }

    // 5. Today's column and the column lines.
    const QDate today = calendar.day(QDateTime::currentDateTime());
    for (qint64 k = 0; k < columns; ++k) {
        if (calendar.day(geometry.columnInterval(k).start) == today)
            painter.fillRect(QRectF(geometry.columnLeft(k), top, w, bottom - top), withAlpha(colors.accent, 0.06));
        // The lines begin at 26, above the hours, so that they also divide the all-day band. The
        // first column needs none at its left edge.
        if (k > 0)
            line(painter, QPointF(geometry.columnLeft(k), 26), QPointF(geometry.columnLeft(k), bottom), colors.separator,
                 0.5);
    }

    // 6. All-day bars.
    for (const CalendarLayout::Bar &bar : bars) {
        const CalendarAppointment *appointment = m_controller->appointment(bar.id);
        if (!appointment)
            continue;
        // Bars lie 20 apart from 29 down, the same 20 per row that the band height was computed
        // with. They go into a list of their own, which chip searches after the timed chips.
        const QRectF rect(52 + w * double(bar.firstDay) + 2, 29 + 20 * double(bar.row),
                          w * double(bar.lastDay - bar.firstDay + 1) - 4, 17);
        drawChip(painter, colors, *appointment, rect, true, QString());
        m_allDayChips.append({bar.id, rect});
    }

    // 7. Timed chips.
    const auto draggedID = [this]() -> std::optional<QUuid> {
        // Only a move or a resize concerns an existing appointment. For a span being created the
        // result is empty, and then no chip is left out below.
        if (const auto *moving = std::get_if<Moving>(&m_drag))
            return moving->id;
        if (const auto *resizing = std::get_if<Resizing>(&m_drag))
            return resizing->id;
        return std::nullopt;
    }();
    for (qint64 k = 0; k < columns; ++k) {
        for (const CalendarLayout::Placement &p : CalendarLayout::place(itemsInColumn(geometry, k), geometry.columnInterval(k))) {
            const CalendarAppointment *appointment = m_controller->appointment(p.id);
            // The dragged appointment is left out here and drawn in step 8 at its new times, so it
            // does not show twice.
            if (!appointment || p.id == draggedID)
                continue;
            // Appointments that overlap share the column. With a width of 126 and 3 columns each
            // takes 40, and one in column 1 spanning 2 starts 43 from the left and is 78 wide. A
            // very short appointment is still 16 high, so it can be read and hit.
            const double sub = (w - 6) / double(p.columns);
            const QRectF placed(geometry.columnLeft(k) + 3 + sub * double(p.column), geometry.y(p.from),
                                sub * double(p.span) - 2, std::max(geometry.y(p.to) - geometry.y(p.from) - 2, 16.0));
            QRectF drawn = placed;
            double glow = 0;
            const auto old = m_controller->movedElsewhere.constFind(p.id);
            if (old != m_controller->movedElsewhere.constEnd() && m_arrival < 1) {
                glow = 1 - m_arrival;
                // Finds the column the chip came from. In the lanes view it is taken to have
                // stayed in its lane, so it glides up or down only. If the old day is not among
                // the visible columns the chip stays put and just glows.
                const qint64 o = lanesView ? k : geometry.dayIndex(old->from);
                if (o >= 0 && o < columns) {
                    const QRectF before(geometry.columnLeft(o) + 3 + sub * double(p.column), geometry.y(old->from),
                                        placed.width(), std::max(geometry.y(old->to) - geometry.y(old->from) - 2, 16.0));
                    // Moves the chip from its old rectangle to the new one by the arrival
                    // progress. At 0.875 a chip going from 100 to 180 stands at 170. The width
                    // does not change on the way.
                    drawn = QRectF(before.x() + (placed.x() - before.x()) * m_arrival,
                                   before.y() + (placed.y() - before.y()) * m_arrival, placed.width(),
                                   before.height() + (placed.height() - before.height()) * m_arrival);
                }
            }
            drawChip(painter, colors, *appointment, drawn, drawn.height() < 34, QString());
            if (glow > 0)
                drawGlow(painter, colors, drawn, glow);
            // The outline marks the same appointments whose problem the tool tip shows.
            if (m_controller->problems().contains(p.id))
                strokeRounded(painter, drawn.adjusted(-1, -1, 1, 1), 6, colors.hue(LookColors::Hue::red), 2);
            // The final rectangle is recorded, not the gliding one, so a click during the
            // animation goes by where the chip will come to rest.
            m_chips.append({p.id, placed});
        }
    }

    // 8. The appointment being moved or resized, at its new times.
    if (m_dragPreview && draggedID) {
        if (const CalendarAppointment *appointment = m_controller->appointment(*draggedID)) {
            // In the lanes view the chip stays in its own lane during the drag. Elsewhere it
            // follows the day on which the previewed time starts, and is not drawn once that day
            // is out of view.
            const qint64 c = lanesView ? columnOfAppointment(geometry, *draggedID).value_or(0)
                                       : geometry.dayIndex(m_dragPreview->from);
            if (c >= 0 && c < columns) {
                // Only a copy gets the preview's times. The controller's appointment keeps its own
                // until the button is released.
                CalendarAppointment copy = *appointment;
                copy.from = m_dragPreview->from;
                copy.to = m_dragPreview->to;
                const QRectF rect(geometry.columnLeft(c) + 3, geometry.y(copy.from), w - 6,
                                  std::max(geometry.y(copy.to) - geometry.y(copy.from) - 2, 16.0));
                drawChip(painter, colors, copy, rect, rect.height() < 34, QString());
                // Recorded last, so that chip, which searches from the end, finds the dragged chip
                // before those beneath it.
                m_chips.append({copy.id, rect});
            }
        }
    }

    // 9. The span being drawn out, or where a dropped record would land.
    std::optional<Span> span = m_dropPreview;
    // A record being dragged in takes precedence. Moves and resizes are excluded here because step
    // 8 already shows them as chips.
    if (!span && std::holds_alternative<Creating>(m_drag))
        span = m_dragPreview;
    if (span) {
        // In the board the box stands in the lane under the pointer, where the new
        // appointment goes.
        qint64 c = geometry.dayIndex(span->from);
        if (lanesView) {
            CalendarGridGeometry lanesGeometry = geometry;
            lanesGeometry.laneCount = m_controller->lanes().size();
            c = lanesGeometry.laneIndex(mapFromGlobal(QCursor::pos())).value_or(0);
        }
        // A span that has just begun has no length yet, and the minimum height of 8 makes it
        // visible from the first press.
        if (c >= 0 && c < columns)
            fillRounded(painter,
                        QRectF(geometry.columnLeft(c) + 3, geometry.y(span->from), w - 6,
                               std::max(geometry.y(span->to) - geometry.y(span->from), 8.0)),
                        5, withAlpha(colors.accent, 0.25));
    }

    // 10. Now, and 11. the times of the drag.
    drawNowLine(painter, geometry);
    // Drawn last so that no chip covers it.
    if (m_dragPreview)
        drawTimeBadge(painter, *m_dragPreview);
}

void CalendarGridView::drawNowLine(QPainter &painter, const CalendarGridGeometry &geometry)
{
    const QDateTime now = QDateTime::currentDateTime();
    const DateInterval range = m_controller->visible();
    // The end is exclusive: at the very moment the visible period ends, the line is gone.
    if (now < range.start || now >= range.end)
        return;
    const double y = geometry.y(now);
    const QColor red = LookColors::from(palette()).hue(LookColors::Hue::red);
    painter.fillRect(QRectF(49, y - 2, 6, 4), red);
    line(painter, QPointF(52, y), QPointF(width(), y), withAlpha(red, 0.85), 1);
}

void CalendarGridView::drawTimeBadge(QPainter &painter, const Span &span)
{
    const QTimeZone &zone = m_controller->calendar.timeZone;
    const QString label = CalendarDateText::text(span.from, QStringLiteral("Hmm"), zone) + QStringLiteral(" – ")
        + CalendarDateText::text(span.to, QStringLiteral("Hmm"), zone);
    const QFont badgeFont = systemFont(11, FontWeight::medium);
    const QSizeF size = QFontMetricsF(badgeFont).size(Qt::TextSingleLine, label);
    const QPointF pointer = mapFromGlobal(QCursor::pos());
    // The badge follows the pointer but stops 4 before the right edge. In a width of 700 a label
    // of 80 starts no further right than 604, and its badge ends at 696.
    const double x = std::min(width() - size.width() - 16, pointer.x() + 12);
    const QRectF badge(x, pointer.y() - 10, size.width() + 12, size.height() + 6);
    QColor black(0, 0, 0);
    black.setAlphaF(0.78f);
    fillRounded(painter, badge, 5, black);
    text(painter, QRectF(x + 6, badge.y() + 3, size.width(), size.height()), label, badgeFont, Qt::white,
         Qt::AlignLeft | Qt::AlignTop);
}

// --- Agenda

void CalendarGridView::drawAgenda(QPainter &painter, const LookColors &colors)
{
    // Sorts pointers instead of copies. They point into the controller's list and hold for this
    // paint only.
    QList<const CalendarAppointment *> ordered;
    for (const CalendarAppointment &appointment : m_controller->appointments())
        ordered.append(&appointment);
    // The sort is stable, so appointments with the same start keep the controller's order and do
    // not swap places from one paint to the next.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const CalendarAppointment *a, const CalendarAppointment *b) { return a->from < b->from; });
    if (ordered.isEmpty()) {
        drawEmptySentence(painter, colors, 0);
        return;
    }
    const UserCalendar &calendar = m_controller->calendar;
    double y = 8;
    std::optional<QDate> lastDay;
    for (const CalendarAppointment *appointment : std::as_const(ordered)) {
        const QDate day = calendar.day(appointment->from);
        // The last day starts out empty, so the first appointment always gets a heading. After
        // that a heading appears whenever the starting day changes.
        if (day != lastDay) {
            text(painter, QRectF(12, y + 4, std::max(width() - 24.0, 0.0), 16),
                 CalendarDateText::text(calendar.startOfDay(appointment->from), QStringLiteral("EEEEdMMMM"),
                                        calendar.timeZone),
                 systemFont(11, FontWeight::semibold), colors.secondaryLabel, Qt::AlignLeft | Qt::AlignTop);
            y += 24;
            lastDay = day;
        }
        const QString prefix = appointment->isAllDay
            ? QString()
            : CalendarDateText::text(appointment->from, QStringLiteral("Hmm"), calendar.timeZone) + QStringLiteral("  ");
        // The running position drives the layout: it begins at 8, a heading takes 24 and a row 30.
        // The first heading is therefore followed by rows at 32 and 62 if both are on the same
        // day.
        const QRectF row(12, y, std::max(width() - 24.0, 0.0), 26);
        drawChip(painter, colors, *appointment, row, true, prefix);
        if (m_controller->movedElsewhere.contains(appointment->id) && m_arrival < 1)
            drawGlow(painter, colors, row, 1 - m_arrival);
        m_chips.append({appointment->id, row});
        y += 30;
    }
}

} // namespace brevastol
