#pragma once

#include <string>

namespace corvane {

// What a reader sees of a page: its title and its text, both UTF-8. This is
// the catalog's text, read with a real HTML parser; the capture's comparison
// text is another thing and stays as the converter makes it.
struct PageText {
    std::string title;
    // The visible text: script, style, template and comment contents left
    // out, blanks collapsed, one line per block (paragraph, heading, list
    // item, table row and the like).
    std::string text;
};

// The character set a page's source is written in, as a name the parser
// knows: a byte-order mark first, then a charset named in a <meta> tag near
// the start, then "UTF-8" when the bytes are valid UTF-8, else
// "windows-1252" (what browsers read undeclared and Latin-1 pages as).
std::string PageCharset(const std::string& source);

// Reads a page's source with libxml2's HTML parser, which recovers from
// malformed markup as browsers do. Never throws for bad input: a source the
// parser cannot read at all gives an empty title and text.
PageText ReadPageText(const std::string& source);

// Prepares the HTML parser for use from several threads; call once on the
// main thread before any other thread reads pages.
void InitPageTextParser();

} // namespace corvane
