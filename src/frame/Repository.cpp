/*
 * Turns an address into its page file's name, builds the snapshot entry for that file, cuts it to
 * its stored size, and reads the file name back from an entry's start.
 */
#include "frame/Repository.h"

#include "frame/Tables.h"
#include "platform/Utf8.h"

namespace corvane {

std::string PageName(const std::string& address)
{
    const std::size_t firstDot = address.find('.');
    const std::string afterFirst = firstDot == std::string::npos ? address : address.substr(firstDot + 1);
    const std::size_t nextDot = afterFirst.find('.');
    if (nextDot == std::string::npos)
        return {};
    return afterFirst.substr(0, nextDot);
}

std::string PageFileName(const std::string& address, long long pageNumber)
{
    return PageName(address) + "[" + std::to_string(pageNumber) + "].htm";
}

std::string SnapshotEntry(const std::string& pageFileName, const std::string& longTime,
                          const std::string& shortDate, const std::string& foundWords,
                          const std::string& tagWords)
{
    std::string entry = pageFileName + " *" + longTime;
    // Found words take the place of the tag words, which are added only when nothing was found.
    if (!foundWords.empty()) {
        entry += "]," + shortDate + " (" + foundWords + ")";
    } else {
        entry += "," + shortDate;
        if (!tagWords.empty())
            entry += " (" + tagWords + ")";
    }
    return entry;
}

std::string StoredEntry(const std::string& entry)
{
    return utf8Prefix(entry, tables::SnapShotSize);
}

std::string EntryFileName(const std::string& entry)
{
    const std::size_t star = entry.find(" *");
    return star == std::string::npos ? std::string() : entry.substr(0, star);
}

} // namespace corvane
