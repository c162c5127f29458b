#include "Reports/Views/WidgetPaperPrinter.h"
#include "Scripting/ComputedFields.h"
#include "Server/Views/ClientProgram.h"
#include "Support/Views/WidgetDesktopHost.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrevastolPlayer"));
    QApplication::setApplicationVersion(QStringLiteral(BREVASTOL_VERSION));
    brevastol::ComputedFields::installAsDefault();
    brevastol::WidgetDesktopHost::install();
    brevastol::WidgetPaperPrinter::install();
    if (brevastol::ClientProgram::isClientBundle(QCoreApplication::applicationDirPath()))
        return brevastol::ClientProgram::run();
    // Nothing to show yet: with no window open the program ends at once.
    if (QApplication::topLevelWidgets().isEmpty())
        return 0;
    return QApplication::exec();
}
