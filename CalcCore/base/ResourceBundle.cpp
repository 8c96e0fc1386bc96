/*
 * Resolves resource names to files in one directory and loads them whole. The shared engine bundle
 * picks its directory on first use, and reading relies on the path lookup to refuse anything but a
 * regular file.
 */
#include "CalcCore/base/ResourceBundle.h"

#include <fstream>
#include <iterator>
#include <system_error>

ResourceBundle::ResourceBundle(std::filesystem::path directory)
    : m_directory(std::move(directory))
{
}

const ResourceBundle& ResourceBundle::engine()
{
    static const ResourceBundle bundle = [] {
        std::error_code error;
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        // If the link cannot be read, the working directory stands in for the executable's.
        std::filesystem::path binDir = error ? std::filesystem::current_path(error) : executable.parent_path();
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
    // Opens at the end so that the position gives the file's size; seekg must then return to the
    // start before reading.
    std::ifstream stream(*file, std::ios::binary | std::ios::ate);
    if (!stream)
        return std::nullopt;
    // One buffer of the file's size: the engine's scripts are large, and every page a growing copy touches adds to
    // the engine's start-up.
    std::streamoff size = stream.tellg();
    // tellg gives -1 on failure, which must not reach the conversion to size_t below.
    if (size < 0 || !stream.seekg(0))
        return std::nullopt;
    std::string contents(size_t(size), '\0');
    stream.read(contents.data(), size);
    // Cuts the buffer to what was really read, in case the file shrank after it was measured.
    contents.resize(size_t(stream.gcount()));
    // A full read leaves the stream good, so bytes the file gained meanwhile are added; after a
    // short read this is skipped.
    if (stream)
        contents.append(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    // A short read sets the end and fail bits but not the bad bit, so only a real input error
    // gives nothing.
    if (stream.bad())
        return std::nullopt;
    return contents;
}
