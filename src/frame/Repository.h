#pragma once

#include <string>
#include <vector>

namespace corvane {

// The page name of an address: the text after its first "." up to, not
// including, the next "."; empty when that text holds no ".". An address
// without any "." counts whole as the text after the first ".".
std::string PageName(const std::string& address);

// The page file's name: page name + "[" + n + "].htm".
std::string PageFileName(const std::string& address, long long pageNumber);

// One snapshot entry, whole: the change list and the pick list show it so;
// only the stored entry is cut (StoredEntry). foundWords are the points of
// interest (empty for none); tagWords is the program-wide tag-word text,
// which begins with a blank when set.
std::string SnapshotEntry(const std::string& pageFileName, const std::string& longTime,
                          const std::string& shortDate, const std::string& foundWords,
                          const std::string& tagWords);

// The stored form of an entry: its first 240 bytes, never half a character.
std::string StoredEntry(const std::string& entry);

// The page file's name at the start of an entry: the text before its first
// " *"; empty for an entry without that pair, which names no file.
std::string EntryFileName(const std::string& entry);

} // namespace corvane
