/*
 * Builds the backup window's content from plain widgets and keeps it in step with a
 * BackupWindowContent, which holds the state and carries out the actions. Clicks and edits call
 * methods of that object; it answers through its `changed` callback, which leads to refresh(), and
 * refresh() writes the state into the widgets. Questions to the user go the other way: the content
 * calls the prompts set in installDialogs(), which run modal dialogs and return the answer. The
 * list of backups is rebuilt only when it differs from the copy in m_shownBackups, whose order
 * matches the rows and the restore buttons. The symbols are painted by hand, chosen by name.
 */
#include "Data/Views/BackupWindowContentView.h"

#include "Support/RuntimeText.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace brevastol {

namespace {

// Sizes of the window's text styles, in pixels.
constexpr int headlineSize = 20;
constexpr int calloutSize = 13;
constexpr int captionSize = 11;

const QColor orange(255, 149, 0);
const QColor green(52, 199, 89);

QColor tintColor(BackupWindowContent::Tint tint)
{
    return tint == BackupWindowContent::Tint::orange ? orange : green;
}

// Takes the colour by value, so the caller's colour keeps its own opacity.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The muted text colours are the window's text colour made partly transparent, so they suit light
// and dark palettes alike. They are worked out when called: a widget coloured once while it is
// built keeps that colour if the palette changes later.
QColor secondary(const QWidget *widget)
{
    return withAlpha(widget->palette().color(QPalette::WindowText), 0.6);
}

QColor tertiary(const QWidget *widget)
{
    return withAlpha(widget->palette().color(QPalette::WindowText), 0.42);
}

// Keeps the family of the widget's font and replaces size and weight. The size is in pixels, so it
// does not follow the point size of the system font.
QFont sizedFont(const QWidget *widget, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Changes a copy of the widget's palette and sets it back, since a palette can't be edited in
// place. Only WindowText changes, the role that labels and plain frames draw with.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The font is derived from the parent, not from the new label. Without a colour the label keeps
// the palette's normal text colour. The parent owns the result.
QLabel *label(QWidget *parent, const QString &text, int pixels, const std::optional<QColor> &color = std::nullopt,
              QFont::Weight weight = QFont::Normal)
{
    auto *result = new QLabel(text, parent);
    result->setFont(sizedFont(parent, pixels, weight));
    if (color)
        setTextColor(result, *color);
    return result;
}

QPushButton *smallButton(QWidget *parent, const QString &title)
{
    auto *button = new QPushButton(title, parent);
    button->setFont(sizedFont(parent, captionSize + 1));
    // Push buttons inside a dialog become auto-default, which would let one of these small buttons
    // take the Return key.
    button->setAutoDefault(false);
    return button;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    // A plain QFrame line is drawn in the WindowText colour, so tinting that role is what makes
    // the line faint.
    setTextColor(line, withAlpha(parent->palette().color(QPalette::WindowText), 0.15));
    return line;
}

} // namespace

// The system symbols the window uses, drawn as simple shapes in one colour; the name
// is kept as the widget's "symbol" property.
class BackupSymbolView : public QWidget {
public:
    // The point size is the side of the square the symbol is drawn in, not the size of the widget.
    // The two differ where a backdrop needs room around the symbol.
    BackupSymbolView(double pointSize, QWidget *parent) : QWidget(parent), m_size(pointSize) {}

    // The one place that asks for a repaint. A name that draw() does not know leaves the symbol
    // empty, so new names need a branch there.
    void setSymbol(const QString &name, const QColor &color)
    {
        setProperty("symbol", name);
        m_name = name;
        m_color = color;
        update();
    }
    // A filled circle of the colour behind the symbol.
    void setBackdrop(double opacity) { m_backdrop = opacity; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        if (m_backdrop > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(m_color, m_backdrop));
            painter.drawEllipse(area);
        }
        const double s = m_size;
        // Centres the square in the widget and moves the origin to its corner, so that the drawing
        // methods can work in fractions of `s`. With a widget of 56 pixels and a symbol of 24, the
        // origin lands at 28 - 12 = 16 on both axes.
        painter.translate(area.center() - QPointF(s / 2, s / 2));
        draw(painter, s);
    }

private:
    // Draws the tick as two joined strokes through a, b and c. The brush is cleared because the
    // shapes painted before it leave theirs set.
    void check(QPainter &painter, const QPointF &a, const QPointF &b, const QPointF &c, double width, const QColor &color)
    {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{a, b, c});
    }

    // Writes a single character centred in the box, at four fifths of its height but never under 6
    // pixels. A badge 10.56 high gives 8.448, cut to 8.
    void mark(QPainter &painter, const QRectF &box, const QString &text, const QColor &color)
    {
        QFont font = painter.font();
        font.setPixelSize(int(std::max(6.0, box.height() * 0.8)));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, text);
    }

    // The face spans 0.06 to 0.82 of the square, not all of it, with its centre at 0.44. That
    // leaves the lower right corner for the badge some clock symbols add.
    void clock(QPainter &painter, double s)
    {
        painter.setPen(QPen(m_color, s * 0.09));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.76, s * 0.76));
        painter.setPen(QPen(m_color, s * 0.08, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre(s * 0.44, s * 0.44);
        painter.drawLine(centre, QPointF(s * 0.44, s * 0.2));
        painter.drawLine(centre, QPointF(s * 0.62, s * 0.52));
    }

    // Draws the shackle first and the body after it, so that the body covers the shackle's foot.
    // The box may be the whole symbol or a small area on top of a document.
    void lock(QPainter &painter, const QRectF &box, const QColor &color, bool open)
    {
        const double w = box.width();
        painter.setPen(QPen(color, w * 0.13));
        painter.setBrush(Qt::NoBrush);
        const QRectF shackle(box.left() + w * 0.22, box.top(), w * 0.56, box.height() * 0.7);
        QPainterPath arc;
        arc.moveTo(shackle.left(), shackle.center().y());
        // Qt counts angles counter-clockwise from three o'clock, so starting at 180 and sweeping
        // -180 runs from the left side over the top to the right.
        arc.arcTo(shackle, 180, -180);
        // Closed, the right leg ends at 0.35 + 0.1 = 0.45 of the height, just where the body
        // begins. Open, it stops short at 0.30.
        arc.lineTo(shackle.right(), shackle.center().y() + (open ? -box.height() * 0.05 : box.height() * 0.1));
        // An open shackle is moved right and slightly up. The same shift is undone after the path
        // is drawn, or the body would move with it.
        if (open)
            painter.translate(w * 0.28, -box.height() * 0.08);
        painter.drawPath(arc);
        if (open)
            painter.translate(-w * 0.28, box.height() * 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(box.left(), box.top() + box.height() * 0.45, w, box.height() * 0.55), w * 0.12,
                                w * 0.12);
    }

    // A page with its upper right corner cut off, filled in the symbol's colour; the lock of a
    // protected backup is drawn over it in white.
    void document(QPainter &painter, double s)
    {
        QPainterPath page;
        page.moveTo(s * 0.18, s * 0.04);
        page.lineTo(s * 0.6, s * 0.04);
        page.lineTo(s * 0.84, s * 0.28);
        page.lineTo(s * 0.84, s * 0.96);
        page.lineTo(s * 0.18, s * 0.96);
        page.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawPath(page);
    }

    // Picks the shapes by name. Every branch sets its own pen and brush, because the helpers leave
    // the painter in whatever state they last used. Details that lie on a filled shape are white,
    // so they stand out from m_color.
    void draw(QPainter &painter, double s)
    {
        const QColor white(Qt::white);
        if (m_name == QLatin1String("checkmark.shield.fill")) {
            QPainterPath shield;
            shield.moveTo(s * 0.5, s * 0.02);
            shield.cubicTo(s * 0.66, s * 0.12, s * 0.8, s * 0.14, s * 0.92, s * 0.14);
            shield.cubicTo(s * 0.92, s * 0.62, s * 0.74, s * 0.86, s * 0.5, s * 0.98);
            shield.cubicTo(s * 0.26, s * 0.86, s * 0.08, s * 0.62, s * 0.08, s * 0.14);
            shield.cubicTo(s * 0.2, s * 0.14, s * 0.34, s * 0.12, s * 0.5, s * 0.02);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_color);
            painter.drawPath(shield);
            check(painter, {s * 0.32, s * 0.5}, {s * 0.46, s * 0.64}, {s * 0.7, s * 0.36}, s * 0.1, white);
        } else if (m_name == QLatin1String("exclamationmark.triangle.fill")) {
            QPainterPath triangle;
            triangle.moveTo(s * 0.5, s * 0.06);
            triangle.lineTo(s * 0.98, s * 0.92);
            triangle.lineTo(s * 0.02, s * 0.92);
            triangle.closeSubpath();
            painter.setPen(QPen(m_color, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(m_color);
            painter.drawPath(triangle);
            mark(painter, QRectF(s * 0.3, s * 0.3, s * 0.4, s * 0.56), QStringLiteral("!"), white);
        } else if (m_name == QLatin1String("clock.badge.questionmark")
                   || m_name == QLatin1String("clock.badge.exclamationmark")) {
            // The clock goes first, so that the filled badge covers the part of the rim it
            // overlaps.
            clock(painter, s);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_color);
            const QRectF badge(s * 0.56, s * 0.56, s * 0.44, s * 0.44);
            painter.drawEllipse(badge);
            mark(painter, badge, m_name.endsWith(QLatin1String("questionmark")) ? QStringLiteral("?") : QStringLiteral("!"),
                 white);
        } else if (m_name == QLatin1String("clock.arrow.circlepath")) {
            clock(painter, s);
        } else if (m_name == QLatin1String("doc.fill") || m_name == QLatin1String("lock.doc.fill")) {
            document(painter, s);
            if (m_name == QLatin1String("lock.doc.fill"))
                lock(painter, QRectF(s * 0.35, s * 0.42, s * 0.32, s * 0.4), white, false);
        } else if (m_name == QLatin1String("folder")) {
            QPainterPath folder;
            folder.moveTo(s * 0.04, s * 0.2);
            folder.lineTo(s * 0.38, s * 0.2);
            folder.lineTo(s * 0.46, s * 0.3);
            folder.lineTo(s * 0.96, s * 0.3);
            folder.lineTo(s * 0.96, s * 0.86);
            folder.lineTo(s * 0.04, s * 0.86);
            folder.closeSubpath();
            painter.setPen(QPen(m_color, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(folder);
        } else if (m_name == QLatin1String("lock.fill") || m_name == QLatin1String("lock.open")) {
            lock(painter, QRectF(s * 0.2, s * 0.04, s * 0.6, s * 0.92), m_color, m_name == QLatin1String("lock.open"));
        } else if (m_name == QLatin1String("checkmark.circle.fill")) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_color);
            painter.drawEllipse(QRectF(0, 0, s, s));
            check(painter, {s * 0.28, s * 0.52}, {s * 0.44, s * 0.68}, {s * 0.72, s * 0.34}, s * 0.11, white);
        }
    }

    double m_size;
    QString m_name;
    QColor m_color;
    double m_backdrop = 0;
};

// One line of text cut off at its head when it does not fit.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Keeps the whole text apart from what is displayed, so that it can be cut anew at each width.
    // The tooltip shows the part that is cut away.
    void setFullText(const QString &text)
    {
        m_text = text;
        setToolTip(text);
        updateText();
    }
    const QString &fullText() const { return m_text; }
    // A minimum width of zero lets the layout squeeze the label below its text; otherwise a long
    // path would force the window wider instead of being cut.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    // Measured on the full text, not on the shortened one on display. Otherwise a label once cut
    // would ask for no more than its cut width and would not grow back.
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(m_text), QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        updateText();
    }

private:
    // Cuts at the left, so that the end of a path, its most telling part, stays readable.
    void updateText() { setText(fontMetrics().elidedText(m_text, Qt::ElideLeft, width())); }
    QString m_text;
};

// A small spinning arc, shown while a backup runs.
class SpinningIndicator : public QWidget {
public:
    explicit SpinningIndicator(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        // A step of 30 degrees every 60 ms takes 12 steps for a turn, about 0.7 seconds. The
        // modulo keeps the angle below 360.
        m_timer.setInterval(60);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }
    // The timer runs only while the indicator is visible, so an idle window causes no repaints.
    void setSpinning(bool spinning)
    {
        setVisible(spinning);
        if (spinning)
            m_timer.start();
        else
            m_timer.stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, hence the factor 16. The negative start makes
        // the arc turn clockwise as m_angle grows; its span is three quarters of a circle.
        painter.drawArc(QRectF(2, 2, 12, 12), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

namespace {

// A box of the footer: a row on a faint rounded background.
class FooterBox : public QWidget {
public:
    explicit FooterBox(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(10);
    }
    // The cast holds because the constructor installs a QHBoxLayout; the box must not be given a
    // different layout.
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(palette().color(QPalette::WindowText), 0.07));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QVBoxLayout *textColumn(int spacing)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(spacing);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// Asks in a modal dialog with password fields; nothing when cancelled.
std::optional<QStringList> askPasswords(QWidget *parent, const QString &message, const QString &informative,
                                        const QStringList &placeholders, const QString &accept, int fieldWidth)
{
    // The dialog lives on the stack and owns its fields, so the typed texts are copied out before
    // it goes. On acceptance the result has exactly one entry per placeholder, in the same order,
    // and callers index it on that basis. The entries may be empty: nothing is checked here.
    QDialog dialog(parent);
    dialog.setWindowTitle(QString());
    auto *layout = new QVBoxLayout(&dialog);
    layout->setSpacing(10);
    layout->setContentsMargins(20, 20, 20, 16);
    auto *title = new QLabel(message, &dialog);
    title->setFont(sizedFont(&dialog, calloutSize, QFont::DemiBold));
    title->setWordWrap(true);
    auto *body = new QLabel(informative, &dialog);
    body->setFont(sizedFont(&dialog, captionSize + 1));
    body->setWordWrap(true);
    // Gives the wrapped text a width to wrap at, a little wider than the fields: 300 pixels for
    // fields of 260.
    body->setMinimumWidth(fieldWidth + 40);
    layout->addWidget(title);
    layout->addWidget(body);
    QList<QLineEdit *> fields;
    for (const QString &placeholder : placeholders) {
        auto *field = new QLineEdit(&dialog);
        field->setEchoMode(QLineEdit::Password);
        field->setPlaceholderText(placeholder);
        field->setFixedWidth(fieldWidth);
        layout->addWidget(field);
        fields.append(field);
    }
    auto *buttons = new QDialogButtonBox(&dialog);
    // As the default button it answers Return, so a password can be typed and confirmed without
    // the mouse.
    buttons->addButton(accept, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(T(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (!fields.isEmpty())
        fields.first()->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList texts;
    for (const QLineEdit *field : std::as_const(fields))
        texts.append(field->text());
    return texts;
}

} // namespace

// MARK: Building

BackupWindowContentView::BackupWindowContentView(std::shared_ptr<BackupService> service,
                                                 BackupWindowContent::RestoreAction restore, QWidget *parent)
    : QWidget(parent), m_content(std::make_unique<BackupWindowContent>(std::move(service), std::move(restore)))
{
    // The order below matters. The widgets are all made before `changed` is set and refresh()
    // runs, because refresh() writes to the headline, the list and the footer without checking
    // that they exist. The prompts are installed before that as well.
    setMinimumSize(460, 340);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeadline(column);
    column->addWidget(divider(this));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("backupList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSpacing(0);
    {
        // A light selection keeps the rows' own text colours readable.
        QPalette palette = m_list->palette();
        const QColor accent = palette.color(QPalette::Highlight);
        const QColor base = palette.color(QPalette::Base);
        // Mixes 78 percent of the background with 22 percent of the accent, per channel: a
        // background of 1.0 and an accent of 0.5 give 0.89. The selected text then takes the
        // normal text colour, since the usual highlighted one is meant for a full accent.
        palette.setColor(QPalette::Highlight, QColor::fromRgbF(base.redF() * 0.78 + accent.redF() * 0.22,
                                                               base.greenF() * 0.78 + accent.greenF() * 0.22,
                                                               base.blueF() * 0.78 + accent.blueF() * 0.22));
        palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
        m_list->setPalette(palette);
    }
    m_listArea = new QStackedWidget(this);
    m_listArea->addWidget(m_list);
    column->addWidget(m_listArea, 1);
    // Rows, m_shownBackups and m_restoreButtons share one index. A row of -1, meaning no current
    // row, leaves the selection as it was. Only the current row shows its restore button, so that
    // button acts on the backup just written to `selection`.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_shownBackups.size())
            return;
        m_content->selection = m_shownBackups.at(row).url;
        for (int index = 0; index < m_restoreButtons.size(); ++index)
            m_restoreButtons.at(index)->setVisible(index == row);
    });

    // Shown in place of the list while it is empty.
    m_emptyState = new QWidget(m_listArea);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    m_listArea->addWidget(m_emptyState);
    {
        auto *empty = new QVBoxLayout(m_emptyState);
        empty->setContentsMargins(60, 0, 60, 0);
        empty->setSpacing(6);
        // This stretch and the one at the end share the spare height, which keeps the message in
        // the middle.
        empty->addStretch(1);
        auto *symbol = new BackupSymbolView(30, m_emptyState);
        symbol->setFixedSize(36, 36);
        symbol->setSymbol(QStringLiteral("clock.arrow.circlepath"), secondary(this));
        auto *title = label(m_emptyState, QStringLiteral("No backup yet"), headlineSize - 3, std::nullopt, QFont::DemiBold);
        auto *text = label(m_emptyState,
                           T(QStringLiteral("One is made on quitting, once something has changed. “Back up now” makes one straight away.")),
                           calloutSize, secondary(this));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        title->setAlignment(Qt::AlignCenter);
        empty->addWidget(symbol, 0, Qt::AlignHCenter);
        empty->addWidget(title);
        empty->addWidget(text);
        empty->addStretch(1);
    }

    column->addWidget(divider(this));
    buildFooter(column);
    installDialogs();
    m_content->changed = [this] { refresh(); };
    refresh();
}

BackupWindowContentView::~BackupWindowContentView()
{
    // The callback captures `this`. Dropping it first keeps a late notification from calling
    // refresh() while members and child widgets are being destroyed.
    m_content->changed = nullptr;
}

// Creates the symbol, the two texts and the main button. The texts start empty; refresh() fills
// them from the content's state.
void BackupWindowContentView::buildHeadline(QVBoxLayout *into)
{
    auto *area = new QWidget(this);
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(16);
    row->setAlignment(Qt::AlignTop);

    m_headlineSymbol = new BackupSymbolView(24, area);
    m_headlineSymbol->setObjectName(QStringLiteral("headlineSymbol"));
    m_headlineSymbol->setFixedSize(56, 56);
    m_headlineSymbol->setBackdrop(0.15);
    row->addWidget(m_headlineSymbol, 0, Qt::AlignTop);

    auto *texts = textColumn(4);
    m_headline = label(area, QString(), headlineSize, std::nullopt, QFont::DemiBold);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_detail = label(area, QString(), calloutSize, secondary(this));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWordWrap(true);
    texts->addWidget(m_headline);
    texts->addWidget(m_detail);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    m_backUpNow = new QPushButton(T(QStringLiteral("Back up now")), area);
    m_backUpNow->setObjectName(QStringLiteral("backUpNow"));
    m_backUpNow->setFont(sizedFont(this, calloutSize + 1, QFont::DemiBold));
    // Return starts a backup when the view sits in a dialog.
    m_backUpNow->setDefault(true);
    {
        QPalette palette = m_backUpNow->palette();
        palette.setColor(QPalette::Button, palette.color(QPalette::Highlight));
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::HighlightedText));
        m_backUpNow->setPalette(palette);
    }
    // The button keeps its size while a spinning indicator stands in for its title.
    m_backUpNow->setFixedSize(m_backUpNow->sizeHint().width() + 8, std::max(32, m_backUpNow->sizeHint().height()));
    // A child of the button, so refresh() places it in the button's own coordinates.
    m_working = new SpinningIndicator(m_backUpNow);
    m_working->setSpinning(false);
    connect(m_backUpNow, &QPushButton::clicked, this, [this] { m_content->backUpNow(); });
    row->addWidget(m_backUpNow, 0, Qt::AlignTop);
    into->addWidget(area);
}

// Builds the footer from top to bottom: the status line, the folder, a note, the password and the
// automatic backups. Widgets whose content changes are kept in members for refresh(); fixed ones
// such as the folder symbol are set up once here.
void BackupWindowContentView::buildFooter(QVBoxLayout *into)
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    // Status line.
    m_status = new QWidget(area);
    m_status->setObjectName(QStringLiteral("status"));
    {
        auto *row = new QHBoxLayout(m_status);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        m_statusSymbol = new BackupSymbolView(14, m_status);
        m_statusSymbol->setFixedSize(16, 16);
        m_statusText = label(m_status, QString(), calloutSize);
        m_statusText->setObjectName(QStringLiteral("statusText"));
        m_statusText->setWordWrap(true);
        row->addWidget(m_statusSymbol, 0, Qt::AlignTop);
        row->addWidget(m_statusText, 1);
    }
    column->addWidget(m_status);

    // Folder box.
    {
        auto *box = new FooterBox(area);
        auto *symbol = new BackupSymbolView(15, box);
        symbol->setFixedSize(16, 16);
        symbol->setSymbol(QStringLiteral("folder"), secondary(this));
        box->row()->addWidget(symbol);
        auto *texts = textColumn(1);
        m_folderName = label(box, QString(), calloutSize);
        m_folderName->setObjectName(QStringLiteral("folderName"));
        m_folderParent = new ElidedLabel(box);
        m_folderParent->setObjectName(QStringLiteral("folderParent"));
        m_folderParent->setFont(sizedFont(this, captionSize));
        setTextColor(m_folderParent, tertiary(this));
        texts->addWidget(m_folderName);
        texts->addWidget(m_folderParent);
        box->row()->addLayout(texts, 1);
        box->row()->addSpacing(8);
        auto *change = smallButton(box, T(QStringLiteral("Change…")));
        change->setObjectName(QStringLiteral("changeFolder"));
        // The buttons only pass the request on. The content may ask back through its prompts, and
        // the new folder shows once refresh() runs.
        connect(change, &QPushButton::clicked, this, [this] { m_content->chooseFolder(); });
        auto *show = smallButton(box, T(QStringLiteral("Show")));
        show->setObjectName(QStringLiteral("showFolder"));
        connect(show, &QPushButton::clicked, this, [this] { m_content->showFolder(); });
        box->row()->addWidget(change);
        box->row()->addWidget(show);
        column->addWidget(box);
    }

    auto *caption = label(area,
                          QStringLiteral("A copy here protects against a mistake. It does not protect against a failed "
                                         "disk — for that, choose a folder on another one."),
                          captionSize, tertiary(this));
    caption->setWordWrap(true);
    column->addWidget(caption);

    // Password box.
    {
        auto *box = new FooterBox(area);
        m_passwordSymbol = new BackupSymbolView(15, box);
        m_passwordSymbol->setObjectName(QStringLiteral("passwordSymbol"));
        m_passwordSymbol->setFixedSize(16, 16);
        box->row()->addWidget(m_passwordSymbol);
        auto *texts = textColumn(1);
        m_passwordTitle = label(box, QString(), calloutSize);
        m_passwordTitle->setObjectName(QStringLiteral("passwordTitle"));
        m_passwordDetail = label(box, QString(), captionSize, tertiary(this));
        m_passwordDetail->setObjectName(QStringLiteral("passwordDetail"));
        m_passwordDetail->setWordWrap(true);
        // Limits the detail to two lines: with a line spacing of 13 pixels, 13 * 2 + 2 = 28.
        m_passwordDetail->setMaximumHeight(QFontMetrics(m_passwordDetail->font()).lineSpacing() * 2 + 2);
        texts->addWidget(m_passwordTitle);
        texts->addWidget(m_passwordDetail);
        box->row()->addLayout(texts, 1);
        box->row()->addSpacing(8);
        m_passwordButton = smallButton(box, QString());
        m_passwordButton->setObjectName(QStringLiteral("passwordButton"));
        connect(m_passwordButton, &QPushButton::clicked, this, [this] { m_content->setOwnPassword(); });
        m_removePassword = smallButton(box, T(QStringLiteral("Remove")));
        m_removePassword->setObjectName(QStringLiteral("removePassword"));
        connect(m_removePassword, &QPushButton::clicked, this, [this] { m_content->removeOwnPassword(); });
        box->row()->addWidget(m_passwordButton);
        box->row()->addWidget(m_removePassword);
        column->addWidget(box);
    }

    // Automatic backups.
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        m_automatic = new QCheckBox(T(QStringLiteral("Back up automatically")), area);
        m_automatic->setObjectName(QStringLiteral("automatic"));
        m_automatic->setFont(sizedFont(this, calloutSize));
        // Acts only when the box differs from the settings, so bringing the box in line with them
        // does not write them again.
        connect(m_automatic, &QCheckBox::toggled, this, [this](bool on) {
            if (on != m_content->settings.isAutomatic)
                m_content->setAutomatic(on);
        });
        row->addWidget(m_automatic);
        row->addStretch(1);
        row->addWidget(label(area, T(QStringLiteral("Keep")), calloutSize, secondary(this)));
        m_keep = new QLineEdit(area);
        m_keep->setObjectName(QStringLiteral("keep"));
        m_keep->setFont(sizedFont(this, calloutSize));
        m_keep->setFixedWidth(46);
        m_keep->setAlignment(Qt::AlignRight);
        // Fires on Return and when the field loses focus, not at every key. If commitKeep() turns
        // the text down, the number still in force is put back.
        connect(m_keep, &QLineEdit::editingFinished, this, [this] {
            if (!m_content->commitKeep(m_keep->text()))
                m_keep->setText(QLocale().toString(qint64(m_content->settings.keep)));
        });
        row->addWidget(m_keep);
        row->addWidget(label(area, T(QStringLiteral("copies")), calloutSize, secondary(this)));
        column->addLayout(row);
    }
    into->addWidget(area);
}

// Gives the content its means of asking the user. Each prompt captures `this`, as the parent of
// its dialog, and blocks until the dialog closes; nullopt or false tells the content that the user
// backed out.
void BackupWindowContentView::installDialogs()
{
    BackupWindowContent::Prompts &prompts = m_content->prompts;
    prompts.askForPassword = [this]() -> std::optional<QString> {
        // The list with one empty placeholder asks for a single field without a hint, which is why
        // first() below has an entry to return.
        const auto texts = askPasswords(this, QStringLiteral("This backup is protected by a password."),
                                        QStringLiteral("It was made to be kept elsewhere, and cannot be opened without that password."),
                                        {QString()}, T(QStringLiteral("Restore")), 260);
        return texts ? std::optional(texts->first()) : std::nullopt;
    };
    prompts.confirmRestore = [this](const DatabaseBackup::Info &backup) {
        QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Replace everything with this backup?"),
                        QMessageBox::NoButton, this);
        // The date is worded in the service environment's time zone, the same one the rows use, so
        // the question names the backup just as the list does.
        box.setInformativeText(QStringLiteral("What is in the application now will be replaced by the copy from ")
                               + BackupWindowContent::dateText(backup.created, true,
                                                               m_content->service().environment().timeZone)
                               + QStringLiteral(".\n\nThe current state is backed up first, so this can be undone. "
                                                "The application closes and opens again."));
        QPushButton *restore = box.addButton(T(QStringLiteral("Restore")), QMessageBox::AcceptRole);
        box.addButton(T(QStringLiteral("Cancel")), QMessageBox::RejectRole);
        box.setDefaultButton(restore);
        box.exec();
        // Compares with the button itself, so Cancel, Escape and closing the box all count as no.
        return box.clickedButton() == restore;
    };
    prompts.chooseFolder = [this]() -> std::optional<QString> {
        // Opens at the folder now in use. The file dialog returns an empty text when it is
        // cancelled, and that is turned into nullopt.
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Where should the backups go?"),
                                                                 m_content->service().chosenFolder());
        return folder.isEmpty() ? std::nullopt : std::optional(folder);
    };
    prompts.askNewPassword = [this]() -> std::optional<std::pair<QString, QString>> {
        const auto texts = askPasswords(
            this, QStringLiteral("A password for every copy from now on."),
            QStringLiteral("It protects the backups wherever they are kept, and it is needed to restore them — on this "
                           "computer and on any other. Forgetting it means the copy is gone; nobody can open it without "
                           "the password, including Brevastol."),
            {QStringLiteral("Password"), QStringLiteral("The same password again")}, T(QStringLiteral("Protect")), 240);
        if (!texts)
            return std::nullopt;
        // Hands over both entries as typed. They are not compared here; that is left to the
        // caller.
        return std::pair(texts->at(0), texts->at(1));
    };
}

// MARK: Drawing the state

void BackupWindowContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_content->reload();
}

// Writes the whole state into the widgets, whatever has changed. It runs once from the constructor
// and then whenever the content reports a change, so it must be fit to run repeatedly and must not
// set off the handlers that write to the content.
void BackupWindowContentView::refresh()
{
    const BackupWindowContent &content = *m_content;
    const BackupWindowContent::Headline state = content.state();
    m_headlineSymbol->setSymbol(state.symbol, tintColor(state.tint));
    m_headline->setText(state.headline);
    m_detail->setText(state.detail);

    m_backUpNow->setEnabled(!content.isWorking);
    // While a backup runs, the title gives way to the spinner, and the disabled button can't start
    // a second one.
    m_backUpNow->setText(content.isWorking ? QString() : T(QStringLiteral("Back up now")));
    // Centres the spinner: in a button of 120 by 32 pixels, one of 16 goes to (52, 8).
    m_working->move((m_backUpNow->width() - m_working->width()) / 2, (m_backUpNow->height() - m_working->height()) / 2);
    m_working->setSpinning(content.isWorking);

    // Rebuilding replaces all the row widgets, so it is left out when the backups are the same;
    // the rows and the scroll position then survive other changes.
    if (content.backups != m_shownBackups)
        rebuildRows();
    // The cast gives both results of the conditional the same pointer type.
    m_listArea->setCurrentWidget(content.backups.isEmpty() ? m_emptyState : static_cast<QWidget *>(m_list));

    // The status pairs a text with a flag: true stands for a problem and brings the orange
    // triangle, false the green tick.
    if (const auto status = content.status()) {
        m_status->show();
        m_statusText->setText(status->first);
        m_statusSymbol->setSymbol(status->second ? QStringLiteral("exclamationmark.triangle.fill")
                                                 : QStringLiteral("checkmark.circle.fill"),
                                  status->second ? orange : green);
    } else {
        m_status->hide();
    }

    m_folderName->setText(content.folderName());
    m_folderParent->setFullText(content.folderParent());

    const bool own = content.hasOwnPassword;
    m_passwordSymbol->setSymbol(own ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"), secondary(this));
    m_passwordTitle->setText(own ? QStringLiteral("Copies are protected by your password")
                                 : QStringLiteral("Copies are protected by the application's own key"));
    m_passwordDetail->setText(own ? QStringLiteral("Needed to restore them anywhere. Forgetting it means the copy is gone.")
                                  : QStringLiteral("A password of your own protects copies kept elsewhere — a NAS, a "
                                                   "stick, a cloud folder."));
    m_passwordButton->setText(own ? QStringLiteral("Change…") : QStringLiteral("Set…"));
    m_removePassword->setVisible(own);

    // Keeps setChecked() from reaching the toggled handler. The blocker lasts to the end of the
    // method.
    const QSignalBlocker blockAutomatic(m_automatic);
    m_automatic->setChecked(content.settings.isAutomatic);
    // While the user is typing in the field, the text is left alone; otherwise a change reported
    // meanwhile would overwrite a half-typed number.
    if (!m_keep->hasFocus())
        m_keep->setText(QLocale().toString(qint64(content.settings.keep)));
}

// Throws away all rows and makes them anew from the content's backups, then restores the selection
// by the backup's url, because its row number may have changed.
void BackupWindowContentView::rebuildRows()
{
    // Clearing and selecting would otherwise run the currentRowChanged handler while rows, backups
    // and buttons are out of step, and could change the content's selection.
    const QSignalBlocker blockList(m_list);
    m_list->clear();
    // The buttons go with their rows, so the pointers to them must not outlive clear().
    m_restoreButtons.clear();
    // A copy, not a reference: the row handler keeps looking up the backups that are really on
    // display, and refresh() has something to compare the next list with.
    m_shownBackups = m_content->backups;
    const QTimeZone zone = m_content->service().environment().timeZone;
    const QColor accent = palette().color(QPalette::Highlight);
    int selectedRow = -1;
    for (int index = 0; index < m_shownBackups.size(); ++index) {
        const DatabaseBackup::Info &backup = m_shownBackups.at(index);
        // Takes the first backup as the newest, so it relies on the content keeping the list in
        // that order. The newest row gets the accent colour, a heavier title and the badge.
        const bool isNewest = index == 0;
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("backupRow"));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(14, 4, 14, 4);
        layout->setSpacing(12);

        auto *icon = new BackupSymbolView(17, row);
        icon->setFixedSize(22, 22);
        icon->setSymbol(backup.needsPassword ? QStringLiteral("lock.doc.fill") : QStringLiteral("doc.fill"),
                        isNewest ? accent : secondary(this));
        layout->addWidget(icon);

        auto *texts = textColumn(2);
        auto *first = new QHBoxLayout;
        first->setSpacing(6);
        auto *date = label(row, BackupWindowContent::rowTitle(backup, zone), calloutSize, std::nullopt,
                           isNewest ? QFont::DemiBold : QFont::Normal);
        date->setObjectName(QStringLiteral("rowTitle"));
        first->addWidget(date);
        if (isNewest) {
            auto *badge = label(row, T(QStringLiteral("NEWEST")), 9, QColor(Qt::white), QFont::Bold);
            badge->setObjectName(QStringLiteral("newestBadge"));
            QFont font = badge->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            badge->setFont(font);
            badge->setContentsMargins(5, 2, 5, 2);
            badge->setAutoFillBackground(false);
            // The radius is half the badge's height, which rounds its ends fully. The 4 stands for
            // the margins of 2 above and below: a font height of 11 gives (11 + 4) / 2 = 7.
            badge->setStyleSheet(QStringLiteral("color: white; background-color: %1; border-radius: %2px;")
                                     .arg(accent.name())
                                     .arg((QFontMetrics(font).height() + 4) / 2));
            first->addWidget(badge);
        }
        first->addStretch(1);
        texts->addLayout(first);

        auto *second = new QHBoxLayout;
        second->setSpacing(6);
        const QStringList facts = BackupWindowContent::rowFacts(backup);
        for (int fact = 0; fact < facts.size(); ++fact) {
            // A dot goes before each fact but the first, so three facts get two dots.
            if (fact > 0)
                second->addWidget(label(row, QStringLiteral("·"), captionSize, tertiary(this)));
            auto *piece = label(row, facts.at(fact), captionSize, secondary(this));
            piece->setObjectName(QStringLiteral("rowFact"));
            second->addWidget(piece);
        }
        second->addStretch(1);
        texts->addLayout(second);
        layout->addLayout(texts, 1);

        auto *restore = smallButton(row, T(QStringLiteral("Restore…")));
        restore->setObjectName(QStringLiteral("restoreButton"));
        restore->setVisible(false);
        // Needs no row number: the button is visible only in the selected row, and the content
        // knows the selection.
        connect(restore, &QPushButton::clicked, this, [this] { m_content->restoreSelected(); });
        layout->addWidget(restore);
        // Appended once per row, without exception, so that the button's position equals the row's
        // number.
        m_restoreButtons.append(restore);

        auto *item = new QListWidgetItem(m_list);
        // The item does not measure the widget laid over it, so the height is passed on by hand,
        // with at least 44 pixels.
        item->setSizeHint(QSize(0, std::max(row->sizeHint().height(), 44)));
        // The list takes ownership of the row widget, which was made without a parent, and
        // disposes of it in the next clear().
        m_list->setItemWidget(item, row);
        if (m_content->selection == backup.url)
            selectedRow = index;
    }
    // If the selected backup is no longer in the list, no row becomes current and no restore
    // button shows. Otherwise the button is shown by hand, since the blocked signal does not reach
    // the handler that normally does it.
    if (selectedRow >= 0) {
        m_list->setCurrentRow(selectedRow);
        m_restoreButtons.at(selectedRow)->setVisible(true);
    }
}

} // namespace brevastol

#include "moc_BackupWindowContentView.cpp"
