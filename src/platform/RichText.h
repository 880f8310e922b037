#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace corvane {

// Our reader for the part of RTF that the help documents use: paragraphs and
// line breaks, bold, italic, underline, font size, centred paragraphs,
// \'xx escapes (Windows-1252), \uN with its fallback characters, HYPERLINK
// fields shown as links, and the tables and destinations a word processor
// writes around them, which are skipped. A damaged document (unbalanced
// braces, cut short) is shown as far as it reads.
namespace RichText {

// Replaces the document's content with the text of the RTF source.
void read(const QByteArray& rtf, QTextDocument* document);

// Reads the file into the document; a file that cannot be read throws
// "Cannot open file <path>" and leaves the document as it was.
void loadFile(const QString& path, QTextDocument* document);

} // namespace RichText
} // namespace corvane
