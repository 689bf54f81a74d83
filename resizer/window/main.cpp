#include "resizer/window/resizerwindow.h"
#include "resizer/window/translations.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[]) {
    // Everything after the program's name is the source path, unparsed: words the shell split are
    // joined again with blanks. Qt is given only the program's name, so a file named like a Qt option
    // ("-reverse") is still a file.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // The window's language follows the system's.
    const resizer::Translations translations;

    resizer::ResizerWindow window(words.join(' '));
    window.show();
    return app.exec();
}
