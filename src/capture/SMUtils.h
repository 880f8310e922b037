#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The page-text routines of the capture pipeline. Texts are byte strings in the
// page's own single-byte code page: nothing is decoded, every search is byte-exact
// and case-sensitive unless said otherwise, case changes touch only A to Z, and a
// line break written by these routines is CR LF.
namespace corvane {

// ---- Small text helpers ------------------------------------------------------

// The text between the first occurrence of key and the next occurrence of
// terminator after it (empty when the terminator does not follow). When key does
// not occur, the terminator is looked for from the key's length on (counting from
// 1), as callers of the original routine have always relied on.
std::string TextBetween(std::string_view s, std::string_view key, std::string_view terminator);

// Number of positions at which sub begins in s; overlapping occurrences count and
// an empty sub never occurs.
std::size_t CountOccurrences(std::string_view s, std::string_view sub);

// True for a non-empty text of the characters 0 to 9 only.
bool IsAllDigits(std::string_view s);

std::string LowerAscii(std::string_view s);
std::string UpperAscii(std::string_view s);

// Removes every byte of code 0 to 32 from both ends.
std::string_view TrimControls(std::string_view s);

// A line ends at CR LF, a lone CR or a lone LF; a break at the very end does not
// start an empty last line, and an empty text has no lines.
std::vector<std::string> SplitLines(std::string_view text);

// Writes every line followed by CR LF, the last one included.
std::string JoinLines(const std::vector<std::string> &lines);

// ---- Paragraph re-flow -------------------------------------------------------

// The title-case form of a line: characters outside the title set become blanks,
// the rest is trimmed, and the first letter of each word is upper-cased. Nothing
// when no character of the title set is left.
std::optional<std::string> TitleCase(std::string_view line);

// Joins lines that look like running text into paragraphs. A text that contains
// "html>" is returned as it is.
std::string ReflowParagraphs(std::string_view text);

// ---- List markers ------------------------------------------------------------

// Puts "55555*555" after each ">" inside an unordered-list item that text follows.
std::string MarkUnorderedItems(std::string_view text);

// Puts a padded item number and "+++" after each ">" inside an ordered-list item
// that text follows; the count starts at the first list's "start=" value.
std::string NumberOrderedItems(std::string_view text);

// Puts "@@@@@" after the listed block-end tags (</p>, <br>, </li>, ...).
std::string MarkBlockEnds(std::string_view text);

// ---- Conversion and what the capture window does with its result ----------

// Turns a page source into plain text; pure and deterministic.
std::string HtmlToText(std::string_view source);

// Every byte that is not a blank, ".", "/", a digit or a letter A-Z/a-z becomes a
// blank: one line of the same length.
std::string SquashText(std::string_view text);

struct ImportantWords {
    bool found = false;       // at least one search word occurs
    std::string foundWords;   // each found word, lower-cased, preceded by a blank
};

// Looks for each search word (lower-cased; empty ones never match) as a substring
// of the lower-cased text, in the order given.
ImportantWords FindImportantWords(std::string_view squashedText,
                                  const std::vector<std::string> &searchWords);

// The change rule of a check: a squashed text counts as changed from the
// stored one when its length differs. With wholeText (the monitor's "Count
// any change of the text"), any difference counts, also at the same length.
bool TextCountsAsChanged(std::string_view stored, std::string_view text, bool wholeText);

} // namespace corvane
