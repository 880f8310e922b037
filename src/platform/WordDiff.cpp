#include "platform/WordDiff.h"

#include <QHash>
#include <QStringView>

#include <dtl/dtl.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>

namespace corvane {

namespace {

// What stands between two words, once blanks are collapsed.
enum class Gap : unsigned char { None, Blank, LineBreak, EmptyLine };

QStringView gapText(Gap gap)
{
    switch (gap) {
    case Gap::None:
        return {};
    case Gap::Blank:
        return u" ";
    case Gap::LineBreak:
        return u"\n";
    case Gap::EmptyLine:
        return u"\n\n";
    }
    return {};
}

// A text cut into words, each word a number that is the same for the same
// word in both texts: dtl then compares integers, not strings.
struct Words {
    std::vector<int> ids;
    std::vector<QStringView> words;
    std::vector<Gap> gaps; // before each word; the first word's is None
};

Words cut(const QString& text, QHash<QStringView, int>& dictionary)
{
    Words result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int lineBreaks = 0;
    bool blank = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
                ++lineBreaks;
            blank = true;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && !text.at(end).isSpace())
            ++end;
        const QStringView word = QStringView(text).mid(i, end - i);
        const auto found = dictionary.constFind(word);
        const int id = found != dictionary.constEnd() ? *found : int(dictionary.size());
        if (found == dictionary.constEnd())
            dictionary.insert(word, id);
        Gap gap = Gap::None;
        if (!result.ids.empty() && blank)
            gap = lineBreaks >= 2 ? Gap::EmptyLine : lineBreaks == 1 ? Gap::LineBreak : Gap::Blank;
        result.ids.push_back(id);
        result.words.push_back(word);
        result.gaps.push_back(gap);
        lineBreaks = 0;
        blank = false;
        i = end;
    }
    return result;
}

enum class Op : unsigned char { Common, Delete, Add };

struct Step {
    Op op;
    std::size_t index; // in the older text for Delete, in the newer one otherwise
};

using Ids = std::span<const int>;

// Appends dtl's shortest edit script from a to b, whose first elements are
// number aAt of the older text and bAt of the newer one. The common start
// and end are taken off before dtl runs.
void dtlScript(Ids a, std::size_t aAt, Ids b, std::size_t bAt, std::vector<Step>& out)
{
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    for (std::size_t k = 0; k < prefix; ++k)
        out.push_back({Op::Common, bAt + k});

    const Ids middleA = a.subspan(prefix, a.size() - prefix - suffix);
    const Ids middleB = b.subspan(prefix, b.size() - prefix - suffix);
    std::size_t i = aAt + prefix;
    std::size_t j = bAt + prefix;
    if (middleA.empty() || middleB.empty()) {
        for (std::size_t k = 0; k < middleA.size(); ++k)
            out.push_back({Op::Delete, i++});
        for (std::size_t k = 0; k < middleB.size(); ++k)
            out.push_back({Op::Add, j++});
    } else {
        dtl::Diff<int> diff(std::vector<int>(middleA.begin(), middleA.end()),
                            std::vector<int>(middleB.begin(), middleB.end()));
        diff.compose();
        // Positions are counted along the script rather than read from its
        // elements: dtl's own indices lose their offset when a very large
        // comparison restarts more than once.
        for (const auto& [element, info] : diff.getSes().getSequence()) {
            (void)element;
            switch (info.type) {
            case dtl::SES_COMMON:
                out.push_back({Op::Common, j++});
                ++i;
                break;
            case dtl::SES_DELETE:
                out.push_back({Op::Delete, i++});
                break;
            case dtl::SES_ADD:
                out.push_back({Op::Add, j++});
                break;
            }
        }
    }
    for (std::size_t k = b.size() - suffix; k < b.size(); ++k)
        out.push_back({Op::Common, bAt + k});
}

// The most words of each side that dtl compares at once. dtl keeps at most
// two million points of its search; past them it restarts from the best
// point on its last diagonal, which a long insertion reaches by a poor path,
// and the script turns into a rewrite of everything. Windows this small stay
// well below that: (800 + 1) * (800 + 800 + 1) points at worst.
constexpr std::size_t WindowWords = 800;

// The script between two stretches of words, window by window: from each
// window's script the part up to its last common word in the first three
// quarters of both sides is kept, and the next window starts there, so
// that a change near a window's end is compared again with what follows.
void wordScript(Ids a, std::size_t aAt, Ids b, std::size_t bAt, std::vector<Step>& out)
{
    std::size_t i = 0;
    std::size_t j = 0;
    std::vector<Step> window;
    while (true) {
        const std::size_t ka = std::min(WindowWords, a.size() - i);
        const std::size_t kb = std::min(WindowWords, b.size() - j);
        window.clear();
        dtlScript(a.subspan(i, ka), aAt + i, b.subspan(j, kb), bAt + j, window);
        if (i + ka == a.size() && j + kb == b.size()) {
            out.insert(out.end(), window.begin(), window.end());
            return;
        }
        const std::size_t limitA = i + ka == a.size() ? ka : ka * 3 / 4;
        const std::size_t limitB = j + kb == b.size() ? kb : kb * 3 / 4;
        std::size_t ca = 0;
        std::size_t cb = 0;
        std::size_t cut = 0;
        std::size_t cutA = 0;
        std::size_t cutB = 0;
        std::size_t leading = 0; // steps within the limits, common or not
        std::size_t leadingA = 0;
        std::size_t leadingB = 0;
        for (std::size_t k = 0; k < window.size(); ++k) {
            const Op op = window[k].op;
            ca += op != Op::Add ? 1 : 0;
            cb += op != Op::Delete ? 1 : 0;
            if (ca > limitA || cb > limitB)
                break;
            leading = k + 1;
            leadingA = ca;
            leadingB = cb;
            if (op == Op::Common) {
                cut = k + 1;
                cutA = ca;
                cutB = cb;
            }
        }
        if (cut == 0) {
            // Nothing in common early on: its changes are kept as they are.
            cut = std::max<std::size_t>(leading, 1);
            cutA = leading > 0 ? leadingA : (window[0].op != Op::Add ? 1 : 0);
            cutB = leading > 0 ? leadingB : (window[0].op != Op::Delete ? 1 : 0);
        }
        out.insert(out.end(), window.begin(), window.begin() + long(cut));
        i += cutA;
        j += cutB;
    }
}

// A text's lines (a line break or an empty line starts one), each a number
// that is the same for the same words in both texts.
struct Lines {
    std::vector<int> ids;
    std::vector<std::size_t> firstWord; // one more than ids: the end of the last line
};

Lines linesOf(const Words& words, QHash<QByteArray, int>& dictionary)
{
    Lines lines;
    const std::size_t n = words.ids.size();
    std::size_t first = 0;
    for (std::size_t w = 1; w <= n; ++w) {
        if (w < n && words.gaps[w] != Gap::LineBreak && words.gaps[w] != Gap::EmptyLine)
            continue;
        const QByteArray key(reinterpret_cast<const char*>(words.ids.data() + first),
                             qsizetype((w - first) * sizeof(int)));
        const auto found = dictionary.constFind(key);
        const int id = found != dictionary.constEnd() ? *found : int(dictionary.size());
        if (found == dictionary.constEnd())
            dictionary.insert(key, id);
        lines.ids.push_back(id);
        lines.firstWord.push_back(first);
        first = w;
    }
    lines.firstWord.push_back(n);
    return lines;
}

// The edit script from the older words to the newer ones: lines first, then
// the words of each stretch of changed lines. A page that changed in a few
// places costs little more than reading it, and a removed or added block of
// any size is found as such.
std::vector<Step> script(const Words& a, const Words& b)
{
    QHash<QByteArray, int> dictionary;
    const Lines la = linesOf(a, dictionary);
    const Lines lb = linesOf(b, dictionary);
    std::vector<Step> lineSteps;
    dtlScript(la.ids, 0, lb.ids, 0, lineSteps);

    std::vector<Step> steps;
    steps.reserve(std::max(a.ids.size(), b.ids.size()) + 16);
    const Ids wordsA = a.ids;
    const Ids wordsB = b.ids;
    std::size_t s = 0;
    while (s < lineSteps.size()) {
        if (lineSteps[s].op == Op::Common) {
            const std::size_t line = lineSteps[s++].index;
            for (std::size_t w = lb.firstWord[line]; w < lb.firstWord[line + 1]; ++w)
                steps.push_back({Op::Common, w});
            continue;
        }
        std::size_t removedFrom = SIZE_MAX;
        std::size_t removedTo = 0;
        std::size_t addedFrom = SIZE_MAX;
        std::size_t addedTo = 0;
        for (; s < lineSteps.size() && lineSteps[s].op != Op::Common; ++s) {
            const std::size_t line = lineSteps[s].index;
            if (lineSteps[s].op == Op::Delete) {
                removedFrom = std::min(removedFrom, la.firstWord[line]);
                removedTo = std::max(removedTo, la.firstWord[line + 1]);
            } else {
                addedFrom = std::min(addedFrom, lb.firstWord[line]);
                addedTo = std::max(addedTo, lb.firstWord[line + 1]);
            }
        }
        if (removedFrom == SIZE_MAX)
            removedFrom = removedTo = 0;
        if (addedFrom == SIZE_MAX)
            addedFrom = addedTo = 0;
        wordScript(wordsA.subspan(removedFrom, removedTo - removedFrom), removedFrom,
                   wordsB.subspan(addedFrom, addedTo - addedFrom), addedFrom, steps);
    }
    return steps;
}

class Pieces {
public:
    void put(DiffPiece::Kind kind, QStringView text)
    {
        if (text.isEmpty())
            return;
        if (!pieces_.empty() && pieces_.back().kind == kind)
            pieces_.back().text += text;
        else
            pieces_.push_back({kind, text.toString()});
    }
    bool empty() const { return pieces_.empty(); }
    std::vector<DiffPiece> take() { return std::move(pieces_); }

private:
    std::vector<DiffPiece> pieces_;
};

} // namespace

WordDiff DiffWords(const QString& older, const QString& newer)
{
    QHash<QStringView, int> dictionary;
    const Words a = cut(older, dictionary);
    const Words b = cut(newer, dictionary);
    const std::vector<Step> steps = script(a, b);

    WordDiff result;
    Pieces pieces;
    std::size_t s = 0;
    bool afterChange = false;
    while (s < steps.size()) {
        if (steps[s].op == Op::Common) {
            const std::size_t j = steps[s].index;
            // A word that follows removed words at the very start still
            // needs a blank between them.
            const Gap gap = afterChange && b.gaps[j] == Gap::None ? Gap::Blank : b.gaps[j];
            pieces.put(DiffPiece::Kind::Same, gapText(gap));
            afterChange = false;
            pieces.put(DiffPiece::Kind::Same, b.words[j]);
            ++s;
            continue;
        }
        // One changed stretch: its removed words, then its added ones.
        std::vector<std::size_t> removed;
        std::vector<std::size_t> added;
        for (; s < steps.size() && steps[s].op != Op::Common; ++s)
            (steps[s].op == Op::Delete ? removed : added).push_back(steps[s].index);
        if (!pieces.empty()) {
            const Gap before = added.empty() ? a.gaps[removed.front()] : b.gaps[added.front()];
            pieces.put(DiffPiece::Kind::Same, gapText(before == Gap::None ? Gap::Blank : before));
        }
        for (std::size_t k = 0; k < removed.size(); ++k) {
            if (k > 0)
                pieces.put(DiffPiece::Kind::Removed, gapText(a.gaps[removed[k]]));
            pieces.put(DiffPiece::Kind::Removed, a.words[removed[k]]);
        }
        if (!removed.empty() && !added.empty())
            pieces.put(DiffPiece::Kind::Same, u" ");
        for (std::size_t k = 0; k < added.size(); ++k) {
            if (k > 0)
                pieces.put(DiffPiece::Kind::Added, gapText(b.gaps[added[k]]));
            pieces.put(DiffPiece::Kind::Added, b.words[added[k]]);
        }
        afterChange = true;
        result.removedWords += int(removed.size());
        result.addedWords += int(added.size());
    }
    result.pieces = pieces.take();
    return result;
}

} // namespace corvane
