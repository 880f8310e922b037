#pragma once

#include <QString>

#include <vector>

namespace corvane {

// One stretch of a word-by-word comparison of two texts.
struct DiffPiece {
    enum class Kind { Same, Removed, Added };
    Kind kind = Kind::Same;
    // Words with the blanks and line breaks between them. A run of blanks
    // reads as one blank, a line break as one, several as an empty line.
    QString text;

    bool operator==(const DiffPiece&) const = default;
};

struct WordDiff {
    // The newer text with the words of the older one that it lost, in
    // reading order: within each changed stretch, the removed words come
    // before the added ones. Neighbouring pieces are never of the same kind,
    // and a changed piece holds words only: the blanks around it are Same.
    std::vector<DiffPiece> pieces;
    int removedWords = 0;
    int addedWords = 0;

    bool unchanged() const { return removedWords == 0 && addedWords == 0; }
};

// Compares two texts word by word (a word is a run of characters other than
// blanks and line breaks, so "24.99" and "price:" are words) with dtl's
// O(NP) algorithm: first line by line, then word by word within each
// stretch of changed lines. Blanks and line breaks between words are not
// compared. Where much changed, the script may be longer than the shortest,
// never wrong. Safe to run on any thread.
WordDiff DiffWords(const QString& older, const QString& newer);

} // namespace corvane
