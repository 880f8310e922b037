/*
 * Provides the sandbox folder and the file helpers that fuzz targets use; where a step must
 * succeed it goes through Check, which aborts so the fuzzer reports the input. Sandbox picks a
 * base folder, makes a unique folder in it, and removes the whole tree when destroyed.
 */
#include "FuzzSandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace corvane::fuzz {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

Sandbox::Sandbox()
{
    struct stat info{};
    // /dev/shm is used only when stat finds a folder there and access grants write; otherwise
    // TMPDIR when it is set, else /tmp.
    std::string base = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0
        ? std::string("/dev/shm")
        : std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string name = base + "/corvane-fuzz-XXXXXX";
    // mkdtemp replaces the six X's inside name's own buffer, so root_ gets the folder actually
    // made.
    Check(::mkdtemp(name.data()) != nullptr);
    root_ = name;
}

Sandbox::~Sandbox()
{
    RemoveTree(root_);
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.insert(name);
    }
    ::closedir(dir);
    return names;
}

void RemoveTree(const std::string& path)
{
    struct stat info{};
    // lstat rather than stat means a link to a folder is unlinked as a link, not descended into,
    // so removal stays inside the tree.
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        for (const std::string& name : Names(path))
            RemoveTree(path + '/' + name);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

void MakeFolder(const std::string& path)
{
    Check(::mkdir(path.c_str(), 0755) == 0);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    Check(static_cast<bool>(in));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string LinkTarget(const std::string& path)
{
    char target[4096];
    const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
    // readlink writes no terminator, so the string takes the returned length; a path that is no
    // link gives an empty string.
    return size < 0 ? std::string() : std::string(target, static_cast<std::size_t>(size));
}

bool IsRegularFile(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace corvane::fuzz
