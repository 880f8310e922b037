// libFuzzer entry: every byte string is a page archive. Extracting all of it
// into a page folder that holds a page and two links must write nothing
// outside that folder, never through a link, nothing larger than a page may
// be, and no half-written file; and adding a page to it must either leave the
// archive exactly as it was or give an archive from which that page comes back
// whole.

#include "FuzzSandbox.h"

#include "platform/Error.h"
#include "platform/ZipArchive.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace {

using corvane::fuzz::Check;
namespace fz = corvane::fuzz;

const std::string OutsidePage = "a page outside the page folder\n";
const std::string KeptPage = "<html>a page of the folder</html>\r\n";
const std::string FreshPage = "<html>the page added after extracting</html>\r\n";

struct Layout {
    std::string outside; // beside the repository: nothing may appear here
    std::string repository;
    std::string archive;
    std::string pages;   // the page folder entries are extracted into
    std::string check;   // where the added page is extracted again
};

const Layout& layout()
{
    static const fz::Sandbox sandbox;
    static const Layout paths{sandbox.path("outside"), sandbox.path("repo"), sandbox.path("repo/snaparchives.zip"),
                              sandbox.path("repo/ClipDocs"), sandbox.path("check")};
    return paths;
}

// The page folder as a user's may be: a page, a link to a page outside it,
// and a link to a file outside that does not exist.
void prepare(const Layout& at, const std::string& archive)
{
    fz::RemoveTree(at.outside);
    fz::RemoveTree(at.repository);
    fz::RemoveTree(at.check);
    fz::MakeFolder(at.outside);
    fz::MakeFolder(at.repository);
    fz::MakeFolder(at.pages);
    fz::MakeFolder(at.check);
    fz::WriteBytes(at.outside + "/existing.htm", OutsidePage);
    fz::WriteBytes(at.pages + "/keep.htm", KeptPage);
    Check(::symlink((at.outside + "/existing.htm").c_str(), (at.pages + "/linked.htm").c_str()) == 0);
    Check(::symlink((at.outside + "/victim.htm").c_str(), (at.pages + "/victim.htm").c_str()) == 0);
    fz::WriteBytes(at.archive, archive);
}

std::set<std::string> asNames(const QStringList& list)
{
    std::set<std::string> names;
    for (const QString& name : list)
        names.insert(QFile::encodeName(name).toStdString());
    return names;
}

void checkNothingOutside(const Layout& at)
{
    Check(fz::Names(at.outside) == std::set<std::string>{"existing.htm"});
    Check(fz::ReadBytes(at.outside + "/existing.htm") == OutsidePage);
    // The archive's lock file is the one file a save adds beside it.
    for (const std::string& name : fz::Names(at.repository))
        Check(name == "snaparchives.zip" || name == "snaparchives.zip.lock" || name == "ClipDocs");
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// written: the names extraction says it wrote, or nothing when it failed for
// some entries and so does not say.
void checkPageFolder(const Layout& at, const std::optional<std::set<std::string>>& written)
{
    for (const std::string& name : fz::Names(at.pages)) {
        const std::string path = at.pages + '/' + name;
        const bool replaced = fz::IsRegularFile(path);
        if (name == "keep.htm")
            Check(replaced);
        else if (name == "linked.htm")
            Check(replaced || fz::LinkTarget(path) == at.outside + "/existing.htm");
        else if (name == "victim.htm")
            Check(replaced || fz::LinkTarget(path) == at.outside + "/victim.htm");
        else
            Check(replaced && (written ? written->count(name) == 1 : !startsWith(name, ".corvane-extract")));
        // A link is replaced, never written through, and no file grows
        // beyond what a page may be.
        struct stat info{};
        Check(::lstat(path.c_str(), &info) == 0);
        if (replaced)
            Check(info.st_size <= corvane::ZipArchive::MaxEntrySize);
    }
    if (written) {
        for (const std::string& name : *written)
            Check(fz::IsRegularFile(at.pages + '/' + name));
        if (written->count("keep.htm") == 0)
            Check(fz::ReadBytes(at.pages + "/keep.htm") == KeptPage);
    }
    Check(fz::Names(at.pages).count("keep.htm") == 1);
}

void extractAll(const Layout& at)
{
    const corvane::ZipArchive archive(QString::fromStdString(at.archive));
    try {
        (void)archive.entryNames();
    } catch (const corvane::CorvaneError&) {
    }
    std::optional<std::set<std::string>> written;
    try {
        written = asNames(corvane::ZipArchive(archive).extract(QStringLiteral("*"), QString::fromStdString(at.pages)));
    } catch (const corvane::CorvaneError&) {
    }
    checkNothingOutside(at);
    checkPageFolder(at, written);
}

void addPage(const Layout& at)
{
    const std::string before = fz::ReadBytes(at.archive);
    const std::string name = "fresh[7].htm";
    fz::WriteBytes(at.pages + '/' + name, FreshPage);
    corvane::ZipArchive archive(QString::fromStdString(at.archive));
    try {
        const QList<corvane::ArchivedFile> archived =
            archive.freshen(QString::fromStdString(at.pages), {QString::fromStdString(name)});
        Check(archived.size() == 1 && archived.front().name == QString::fromStdString(name));
    } catch (const corvane::CorvaneError&) {
        // A save that fails leaves the old archive as it was.
        Check(fz::ReadBytes(at.archive) == before);
        checkNothingOutside(at);
        return;
    }
    checkNothingOutside(at);
    const QStringList back = archive.extract(QString::fromStdString(name), QString::fromStdString(at.check),
                                             corvane::ZipArchive::Match::Name);
    Check(back == QStringList{QString::fromStdString(name)});
    Check(fz::ReadBytes(at.check + '/' + name) == FreshPage);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Layout& at = layout();
    prepare(at, std::string(reinterpret_cast<const char*>(data), size));
    extractAll(at);
    addPage(at);
    return 0;
}
