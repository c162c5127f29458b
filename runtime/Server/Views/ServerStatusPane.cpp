/*
 * Calls the subclass's refresh on each change of the source, not during construction, when refresh
 * is still pure virtual.
 */
#include "Server/Views/ServerStatusPane.h"

#include "Server/ServerStatusSource.h"

namespace brevastol {

ServerStatusPane::ServerStatusPane(ServerStatusSource &source, QWidget *parent) : QWidget(parent), m_source(&source)
{
    connect(&source, &ServerStatusSource::changed, this, [this] {
        if (m_source)
            refresh();
    });
}

} // namespace brevastol

#include "moc_ServerStatusPane.cpp"
