#include "store/AppPaths.h"
#include "store/CalculateIntent.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // The command answers before any application object exists: no window, no display connection, no plugins.
    if (argc > 1 && std::string_view(argv[1]) == "calculate") {
        return CalculateIntent().runCommand(
            std::vector<std::string>(argv + 2, argv + argc), AppPaths::dataDirectory(), std::cin, std::cout, std::cerr);
    }

    // The windowed application lives in a binary of its own, so that this one links no GUI libraries and
    // `numbrook calculate` starts without loading them.
    std::string error;
    std::filesystem::path application = AppPaths::windowedApplication(&error);
    if (application.empty()) {
        std::cerr << "Couldn't start Numbrook: " << error << "\n";
        return 1;
    }
    execv(application.c_str(), argv);
    std::cerr << "Couldn't start " << application.string() << ": " << std::strerror(errno) << "\n";
    return 1;
}
