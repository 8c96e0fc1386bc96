/*
 * Finds and loads resource files from one directory. Reading goes through the path lookup, so both
 * give nothing for a name that is not a regular file.
 */
#include "CalcCore/ResourceBundle.h"

#include <fstream>
#include <sstream>
#include <system_error>

ResourceBundle::ResourceBundle(std::filesystem::path directory)
    : m_directory(std::move(directory))
{
}

const ResourceBundle& ResourceBundle::engine()
{
    // Initialised once, on the first call, even when several threads arrive together; the
    // directory is not looked up again.
    static const ResourceBundle bundle = [] {
        std::error_code error;
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        std::filesystem::path binDir = error ? std::filesystem::current_path(error) : executable.parent_path();
        // An executable in /usr/bin leads to /usr/share/numbrook; without bridge.js there, the
        // executable's own directory serves.
        std::filesystem::path shared = binDir.parent_path() / "share" / "numbrook";
        if (std::filesystem::exists(shared / "bridge.js", error))
            return ResourceBundle(shared);
        return ResourceBundle(binDir);
    }();
    return bundle;
}

std::optional<std::filesystem::path> ResourceBundle::path(std::string_view name, std::string_view extension) const
{
    std::filesystem::path file = m_directory / (std::string(name) + "." + std::string(extension));
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

std::optional<std::string> ResourceBundle::read(std::string_view name, std::string_view extension) const
{
    auto file = path(name, extension);
    if (!file)
        return std::nullopt;
    std::ifstream stream(*file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::ostringstream contents;
    contents << stream.rdbuf();
    // Only the input stream is checked: inserting an empty file marks the output stream as failed,
    // yet it must give an empty string.
    if (stream.bad())
        return std::nullopt;
    return std::move(contents).str();
}
