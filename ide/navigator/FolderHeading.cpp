/*
 * Lays out one row of symbol, title and count, and appends a button the first time addButton() is
 * called. Title and count are set at construction; the count is kept only as its label's text,
 * which countText() reads back.
 */
#include "navigator/FolderHeading.h"

#include "Kit/LookColors.h"
#include "Kit/Views/ReportViewKit.h"
#include "Kit/Views/SymbolImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace brevastol {

FolderHeading::FolderHeading(const QString &title, const QString &symbol, qint64 count, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(5);
    auto *icon = new QLabel(this);
    const QColor secondary = ReportViewKit::color(this, ReportViewKit::Tone::secondary);
    icon->setPixmap(SymbolImage::icon(symbol, secondary).pixmap(QSize(13, 13)));
    row->addWidget(icon);
    QLabel *name = ReportViewKit::label(title, LookFont::TextStyle::callout, ReportViewKit::Tone::primary,
                                        FontWeight::medium, this);
    // A folder's name is whatever was typed, never markup.
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name);
    row->addSpacing(4);
    // Takes up the spare width, pushing the count, and a later button, to the right edge.
    row->addStretch(1);
    m_count = ReportViewKit::label(QString::number(count), LookFont::TextStyle::caption2, ReportViewKit::Tone::tertiary,
                                   FontWeight::regular, this);
    row->addWidget(m_count);
}

QToolButton *FolderHeading::addButton(const QString &objectName, const QString &help)
{
    // Made only once: a further call renames the same button, changes its tool tip and returns it,
    // keeping any menu it already has.
    if (!m_button) {
        m_button = new QToolButton(this);
        m_button->setAutoRaise(true);
        m_button->setIcon(SymbolImage::icon(QStringLiteral("plus"), ReportViewKit::color(this, ReportViewKit::Tone::accent)));
        m_button->setIconSize(QSize(12, 12));
        m_button->setFixedSize(18, 18);
        // Set explicitly so that a cursor set on a parent is not inherited here.
        m_button->setCursor(Qt::ArrowCursor);
        // The menu opens at once; no arrow beside the plus.
        m_button->setPopupMode(QToolButton::InstantPopup);
        m_button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
        // Added last, so it stands to the right of the count.
        layout()->addWidget(m_button);
    }
    m_button->setObjectName(objectName);
    m_button->setToolTip(help);
    return m_button;
}

void FolderHeading::mousePressEvent(QMouseEvent *event)
{
    // QWidget would ignore the press and let it travel on to the parent; accepting it ends it
    // here.
    event->accept();
}

QString FolderHeading::countText() const
{
    return m_count->text();
}

} // namespace brevastol

#include "moc_FolderHeading.cpp"
