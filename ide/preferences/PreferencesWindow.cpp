/*
 * Puts together the Preferences window: two settings pages, each inside its own scroll area, in a
 * tab widget. The window has a fixed size, so scrolling is the only way to reach what does not
 * fit. Reading and storing settings is left to the pages, which get what they need from the
 * controller.
 */
#include "preferences/PreferencesWindow.h"

#include "Kit/Views/SymbolImage.h"
#include "preferences/AssistantSettingsTab.h"
#include "preferences/GeneralSettingsTab.h"
#include "shell/ApplicationController.h"
#include "shell/ProgramMark.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace brevastol {

namespace {

// A tab's page scrolls when the desktop's fonts make it taller than the window.
QScrollArea *scrolling(QWidget *page)
{
    auto *scroll = new QScrollArea;
    // Lets the page take the width of the view; with the horizontal bar off, anything wider could
    // not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

} // namespace

PreferencesWindow::PreferencesWindow(ApplicationController &controller, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowIcon(ProgramMark::icon());
    setFixedSize(contentSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    // The pages start without a parent and are owned by their scroll areas from setWidget() on.
    // The tabs hold those scroll areas, so tabs()->widget(0) is not m_general.
    m_general = new GeneralSettingsTab(controller);
    m_assistant = new AssistantSettingsTab(controller.ai());
    m_tabs->addTab(scrolling(m_general), SymbolImage::icon(QStringLiteral("gearshape")), QStringLiteral("&General"));
    m_tabs->addTab(scrolling(m_assistant), SymbolImage::icon(QStringLiteral("sparkles")), QStringLiteral("&Assistant"));
    column->addWidget(m_tabs);
}

} // namespace brevastol

#include "moc_PreferencesWindow.cpp"
