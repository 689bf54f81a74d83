#include "engine/journal.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexanor"));
    QApplication::setApplicationVersion(QStringLiteral(VXN_VERSION_STRING));

    vxn::Journal journal(vxn::DefaultJournalPath());
    MainWindow window(&journal);
    window.show();
    return QApplication::exec();
}
