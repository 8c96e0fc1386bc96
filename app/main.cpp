#include "store/AppPaths.h"
#include "store/CommandLine.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // Help, the version, wrong arguments and `calculate` are answered before any application object exists: no
    // window, no display connection, no plugins.
    if (auto status
        = CommandLine::answer(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr))
        return *status;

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
