#include "Forms/Views/FormWindows/FormWindow.h"

#include "Forms/FormWindows/FormInstance.h"
#include "Kit/LookColors.h"
#include "Forms/Views/FormWindows/FormRenderer.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace brevastol {

namespace {

QSize onPixels(const QSizeF &size)
{
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

} // namespace

FormWindow::FormWindow(std::shared_ptr<FormInstance> form, ApplicationRuntime &runtime, const FormWindowStyle &style,
                       FormWindowEvents events)
    : QWidget(nullptr, flags(style)), m_form(std::move(form)), m_style(style), m_events(std::move(events))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(style.title);
    if (style.appearance)
        setPalette(LookColors::forAppearance(*style.appearance == FormWindowStyle::Appearance::dark).palette());

    // The desktop draws the title bar, so the form starts below it even when it asks to
    // run under a transparent one.
    m_renderer = new FormRenderer(m_form, runtime, true, true);
    auto *content = new QVBoxLayout(this);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(m_renderer);

    const QSize size = onPixels(style.contentSize);
    resize(size);
    m_reportedSize = size;
    if (!style.isResizable) {
        setFixedSize(size);
    } else {
        if (style.minimumSize)
            setMinimumSize(onPixels(*style.minimumSize));
        if (style.maximumSize)
            setMaximumSize(onPixels(*style.maximumSize));
    }
}

FormWindow::~FormWindow() = default;

FormInstance &FormWindow::form() const
{
    return *m_form;
}

Qt::WindowFlags FormWindow::flags(const FormWindowStyle &style)
{
    Qt::WindowFlags flags;
    switch (style.windowType) {
    case WindowType::document: flags = Qt::Window; break;
    case WindowType::palette: flags = Qt::Tool | Qt::WindowStaysOnTopHint; break;
    case WindowType::modal:
    case WindowType::sheet: flags = Qt::Dialog; break;
    }
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style.isClosable)
        flags |= Qt::WindowCloseButtonHint;
    if (style.isMinimizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style.isResizable)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

void FormWindow::centreOnScreen()
{
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect free = where->availableGeometry();
    move(free.center() - QPoint(width() / 2, height() / 2));
}

void FormWindow::attachAsSheet(QWidget *parent)
{
    m_sheetParent = parent;
    // A parent keeps the dialog in front of it and centred over it on most desktops.
    setParent(parent, windowFlags());
    setWindowModality(Qt::WindowModal);
    if (parent)
        move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

void FormWindow::setMenuBar(QMenuBar *menuBar)
{
    if (m_menuBar == menuBar)
        return;
    const QSize content(width(), height() - m_menuBarHeight);
    delete m_menuBar.data();
    m_menuBar = menuBar;
    layout()->setMenuBar(menuBar);
    m_menuBarHeight = menuBar ? menuBar->sizeHint().height() : 0;
    const QSize grown = content + QSize(0, m_menuBarHeight);
    if (!m_style.isResizable) {
        setFixedSize(grown);
        return;
    }
    if (m_style.minimumSize)
        setMinimumSize(onPixels(*m_style.minimumSize) + QSize(0, m_menuBarHeight));
    if (m_style.maximumSize)
        setMaximumSize(onPixels(*m_style.maximumSize) + QSize(0, m_menuBarHeight));
    // The form keeps its size, so no change of it is reported.
    m_reportedSize = content;
    resize(grown);
}

void FormWindow::closeForGood()
{
    m_isClosing = true;
    m_sheetParent = nullptr;
    close();
    hide();
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    if (m_isClosing) {
        event->accept();
        return;
    }
    // The running application decides, and closes the window itself when it may go.
    event->ignore();
    if (m_events.closeRequested)
        m_events.closeRequested();
}

void FormWindow::tellActivation(bool isActive)
{
    if (isActive == m_toldActive || m_isClosing)
        return;
    m_toldActive = isActive;
    if (m_events.activationChanged)
        m_events.activationChanged(isActive);
}

void FormWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only changes of the form's own size count: showing the window at its first size is
    // none, and neither is the menu bar's room.
    const QSize content = size() - QSize(0, m_menuBarHeight);
    if (content == m_reportedSize || m_isClosing)
        return;
    m_reportedSize = content;
    if (m_events.resized)
        m_events.resized(QSizeF(content));
}

} // namespace brevastol

#include "moc_FormWindow.cpp"
