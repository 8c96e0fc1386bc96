#include "store/AppPaths.h"
#include "store/CalculateIntent.h"

#include <QApplication>
#include <QLabel>

#include <iostream>
#include <string_view>

int main(int argc, char* argv[])
{
    // The command answers before any application object exists: no window, no display connection, no plugins.
    if (argc > 1 && std::string_view(argv[1]) == "calculate") {
        return CalculateIntent().runCommand(
            std::vector<std::string>(argv + 2, argv + argc), AppPaths::dataDirectory(), std::cin, std::cout, std::cerr);
    }

    AppPaths::applyNames();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Numbrook"));
    QLabel window("Numbrook");
    window.resize(1000, 680);
    window.show();
    return QApplication::exec();
}
