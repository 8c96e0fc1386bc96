#pragma once

#include "CalcCore/base/ResourceBundle.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// A resource folder of the test's own, removed afterwards.
class TempBundle {
public:
    TempBundle()
    {
        static int counter = 0;
        m_directory = std::filesystem::temp_directory_path()
            / ("numbrook-bundle-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_directory);
    }
    ~TempBundle() { std::filesystem::remove_all(m_directory); }

    TempBundle(const TempBundle&) = delete;
    TempBundle& operator=(const TempBundle&) = delete;

    TempBundle& write(const std::string& fileName, const std::string& contents)
    {
        std::ofstream(m_directory / fileName, std::ios::binary) << contents;
        return *this;
    }
    // The math.js, decimal.js and unit table that the application ships.
    TempBundle& copyRealLibraries()
    {
        for (const char* name : {"math", "decimal", "unit-table"})
            std::filesystem::copy_file(
                *ResourceBundle::engine().path(name, "js"), m_directory / (std::string(name) + ".js"));
        return *this;
    }
    ResourceBundle bundle() const { return ResourceBundle(m_directory); }

private:
    std::filesystem::path m_directory;
};
