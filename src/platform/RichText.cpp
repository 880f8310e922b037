/*
 * Turns RTF bytes into the content of a QTextDocument in one pass over the source. Reader::run
 * reads byte by byte: braces save and restore a State copy on a stack, control words go through
 * controlWord and apply, and text goes through text(), which gathers characters into a pending run
 * along with the state of its first character. flush writes that run with one character format
 * whenever the format changes, a group opens or closes, or a paragraph ends. For a HYPERLINK
 * field, the instruction's text is collected hidden and parsed when its group closes; the
 * following fldrslt group then carries the target as a link.
 */
#include "platform/RichText.h"

#include "platform/Error.h"

#include <QFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cctype>
#include <vector>

namespace corvane::RichText {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
QChar fromWindows1252(unsigned char byte)
{
    // Indexed by the byte minus 0x80, so byte 0x85 reads entry 5; bytes outside 0x80..0x9F map to
    // the code point of the same value.
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(high[byte - 0x80]);
    return QChar(byte);
}

// The names match exactly and case-sensitively; apply consults them only for the first control
// word of a group.
bool isSkippedDestination(const QByteArray& word)
{
    static const char* const names[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
        "headerl", "headerr", "footerl", "footerr", "listtable", "listoverridetable",
        "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles",
        "datastore", "xmlnstbl", "filetbl", "revtbl", "object", "nonshppict"};
    for (const char* name : names) {
        if (word == name)
            return true;
    }
    return false;
}

// A group's formatting. It is copied onto the stack at '{' and restored at '}', so a change made
// inside a group ends with that group.
struct State {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // RTF's \fs unit: 24 half points shows as 12 point, because flush divides by 2.
    int halfPoints = 24;
    bool centred = false;
    int unicodeSkip = 1;       // fallback characters after each \uN
    bool skip = false;         // inside a destination that is not shown
    bool fieldInstruction = false;
    QString href;              // inside a HYPERLINK field's result
};

// Keeps a reference to the source, so the bytes must outlive the reader; read holds them for the
// whole of run.
class Reader {
public:
    Reader(const QByteArray& source, QTextDocument* document)
        : src_(source), cursor_(document)
    {
    }

    void run()
    {
        while (pos_ < src_.size()) {
            const char c = src_[pos_++];
            // Flushing first keeps text before the group in the outer format. The saved state is
            // what '}' brings back.
            if (c == '{') {
                flush();
                stack_.push_back(state_);
                destinationStart_ = true;
                continue;
            }
            if (c == '}') {
                flush();
                closeGroup();
                continue;
            }
            // Any byte other than a line end clears the group-start mark. Line ends in the source
            // are not text and leave the mark as it was, so "{" followed by a newline and "\*"
            // still counts as a group start.
            const bool atStart = destinationStart_;
            destinationStart_ = false;
            if (c == '\\') {
                controlWord(atStart);
            } else if (c == '\r' || c == '\n') {
                destinationStart_ = atStart;
            } else {
                // Text bytes are in the document's code page, as its
                // escapes are.
                text(fromWindows1252(static_cast<unsigned char>(c)), true);
            }
        }
        flush();
    }

private:
    void closeGroup()
    {
        if (stack_.empty())
            return; // a stray closing brace: read on
        if (state_.fieldInstruction && !stack_.back().fieldInstruction)
            takeHyperlink();
        state_ = stack_.back();
        stack_.pop_back();
        pendingSkip_ = 0;
    }

    void takeHyperlink()
    {
        const QString instruction = instruction_.trimmed();
        instruction_.clear();
        if (!instruction.startsWith(QStringLiteral("HYPERLINK"), Qt::CaseInsensitive))
            return;
        QString target = instruction.mid(9).trimmed();
        const int open = target.indexOf(QLatin1Char('"'));
        if (open >= 0) {
            const int close = target.indexOf(QLatin1Char('"'), open + 1);
            target = target.mid(open + 1, close < 0 ? -1 : close - open - 1);
        } else {
            target = target.section(QLatin1Char(' '), 0, 0);
        }
        pendingHref_ = target;
    }

    // pos_ points just after the backslash. A parameter is an optional '-' followed by digits, at
    // most 10 characters in all. Longer digit runs leave their remaining digits to be read as
    // text. When toInt fails (a lone '-' or an overflow), the word counts as having no parameter,
    // so "\b-" turns bold on.
    void controlWord(bool atGroupStart)
    {
        if (pos_ >= src_.size())
            return;
        const char c = src_[pos_];
        if (!isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c, atGroupStart);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < src_.size() && isalpha(static_cast<unsigned char>(src_[pos_])))
            ++pos_;
        const QByteArray word = src_.mid(start, pos_ - start);
        bool hasParam = false;
        int param = 0;
        const qsizetype numberStart = pos_;
        if (pos_ < src_.size() && (src_[pos_] == '-' || isdigit(static_cast<unsigned char>(src_[pos_])))) {
            ++pos_;
            while (pos_ < src_.size() && isdigit(static_cast<unsigned char>(src_[pos_])) && pos_ - numberStart < 10)
                ++pos_;
            bool ok = false;
            param = src_.mid(numberStart, pos_ - numberStart).toInt(&ok);
            hasParam = ok;
        }
        if (pos_ < src_.size() && src_[pos_] == ' ')
            ++pos_; // the delimiting blank belongs to the control word
        apply(word, hasParam, param, atGroupStart);
    }

    void controlSymbol(char c, bool atGroupStart)
    {
        switch (c) {
        case '\\': case '{': case '}':
            text(QChar::fromLatin1(c), true);
            break;
        case '~':
            text(QChar(0x00A0), true);
            break;
        case '_':
            text(QChar(0x2011), true);
            break;
        case '\'': {
            // Two hex digits; an escape cut short yields nothing.
            qsizetype digits = 0;
            while (digits < 2 && pos_ + digits < src_.size()
                   && isxdigit(static_cast<unsigned char>(src_[pos_ + digits])))
                ++digits;
            const int byte = src_.mid(pos_, digits).toInt(nullptr, 16);
            pos_ += digits;
            if (digits == 2)
                text(fromWindows1252(static_cast<unsigned char>(byte)), true);
            break;
        }
        // The star only marks the next word when it opens a group. Restoring destinationStart_
        // lets the word after the star still count as the group's first.
        case '*':
            if (atGroupStart)
                starred_ = true;
            destinationStart_ = atGroupStart;
            break;
        // A backslash followed by a line end in the source is a paragraph break.
        case '\r': case '\n':
            paragraph();
            break;
        default:
            break; // \- (optional hyphen) and symbols we do not know
        }
    }

    void apply(const QByteArray& word, bool hasParam, int param, bool atGroupStart)
    {
        // The star is read and cleared here, so it applies to one word only.
        const bool starred = starred_;
        starred_ = false;
        if (atGroupStart || starred) {
            if (word == "fldinst") {
                flush();
                state_.fieldInstruction = true;
                state_.skip = true;
                return;
            }
            // The field's result group takes the target parsed from the instruction, so its
            // visible text becomes a link.
            if (word == "fldrslt") {
                state_.href = pendingHref_;
                pendingHref_.clear();
                return;
            }
            if (starred || isSkippedDestination(word)) {
                state_.skip = true;
                return;
            }
        }
        // With no parameter or a non-zero one the format turns on: \b and \b1 turn bold on, \b0
        // turns it off.
        const bool on = !hasParam || param != 0;
        if (word == "par") {
            paragraph();
        } else if (word == "line") {
            text(QChar(QChar::LineSeparator), false);
        } else if (word == "tab") {
            text(QLatin1Char('\t'), false);
        } else if (word == "b") {
            setFormat(state_.bold, on);
        } else if (word == "i") {
            setFormat(state_.italic, on);
        } else if (word == "ul") {
            setFormat(state_.underline, on);
        } else if (word == "ulnone") {
            setFormat(state_.underline, false);
        } else if (word == "fs") {
            // Sizes of zero or below are ignored, and an unchanged size does not split the run.
            if (hasParam && param > 0 && param != state_.halfPoints) {
                flush();
                state_.halfPoints = param;
            }
        } else if (word == "plain") {
            flush();
            state_.bold = state_.italic = state_.underline = false;
            state_.halfPoints = 24;
        } else if (word == "pard") {
            state_.centred = false;
        } else if (word == "qc") {
            state_.centred = true;
        } else if (word == "ql" || word == "qj" || word == "qr") {
            state_.centred = false;
        } else if (word == "uc") {
            if (hasParam && param >= 0)
                state_.unicodeSkip = param;
        } else if (word == "u") {
            if (hasParam) {
                text(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)), false);
                pendingSkip_ = state_.unicodeSkip;
            }
        } else if (word == "emdash") {
            text(QChar(0x2014), false);
        } else if (word == "endash") {
            text(QChar(0x2013), false);
        } else if (word == "bullet") {
            text(QChar(0x2022), false);
        } else if (word == "lquote") {
            text(QChar(0x2018), false);
        } else if (word == "rquote") {
            text(QChar(0x2019), false);
        } else if (word == "ldblquote") {
            text(QChar(0x201C), false);
        } else if (word == "rdblquote") {
            text(QChar(0x201D), false);
        }
    }

    // Flushing only on a real change keeps runs long when a document repeats \b or \b0.
    void setFormat(bool& flag, bool on)
    {
        if (flag == on)
            return;
        flush();
        flag = on;
    }

    // fallbackCandidate: a character that a preceding \uN may ask to skip.
    void text(QChar ch, bool fallbackCandidate)
    {
        // Fallback counting comes before the hidden-text checks, so a fallback character is
        // consumed even inside a field instruction. Any non-candidate character ends the skipping.
        if (fallbackCandidate && pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (!fallbackCandidate)
            pendingSkip_ = 0;
        if (state_.fieldInstruction) {
            instruction_ += ch;
            return;
        }
        if (state_.skip)
            return;
        // Control characters other than tab and the line separator are dropped.
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\t') && ch != QChar(QChar::LineSeparator))
            return;
        // A run keeps the state of its first character; a format change in between flushes first.
        if (pending_.isEmpty())
            pendingState_ = state_;
        pending_ += ch;
    }

    // A paragraph break inside a skipped destination is ignored. The new block gets its alignment
    // at its first flush.
    void paragraph()
    {
        if (state_.skip)
            return;
        flush();
        cursor_.insertBlock();
        blockStyled_ = false;
    }

    void flush()
    {
        if (pending_.isEmpty())
            return;
        const State& s = pendingState_;
        // The alignment comes from the first run written in the block, so a \qc that appears after
        // text in the same paragraph has no effect.
        if (!blockStyled_) {
            QTextBlockFormat block = cursor_.blockFormat();
            block.setAlignment(s.centred ? Qt::AlignHCenter : Qt::AlignLeft);
            cursor_.setBlockFormat(block);
            blockStyled_ = true;
        }
        QTextCharFormat format;
        format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(s.italic);
        // Link text is always underlined and blue, whatever the group's own underline setting.
        format.setFontUnderline(s.underline || !s.href.isEmpty());
        format.setFontPointSize(s.halfPoints / 2.0);
        if (!s.href.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(s.href);
            format.setForeground(Qt::blue);
        }
        cursor_.insertText(pending_, format);
        pending_.clear();
    }

    const QByteArray& src_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    State state_;
    State pendingState_;
    std::vector<State> stack_;
    QString pending_;
    QString instruction_;
    QString pendingHref_;
    int pendingSkip_ = 0;
    bool destinationStart_ = false;
    bool starred_ = false;
    bool blockStyled_ = false;
};

} // namespace

void read(const QByteArray& rtf, QTextDocument* document)
{
    // Clearing first replaces the document's content. Groups left open at the end lose nothing,
    // because run flushes once more after the loop.
    document->clear();
    Reader reader(rtf, document);
    reader.run();
}

void loadFile(const QString& path, QTextDocument* document)
{
    QFile file(path);
    // The throw happens before read, so the document keeps its content.
    if (!file.open(QIODevice::ReadOnly))
        throw CorvaneError(QStringLiteral("Cannot open file %1").arg(path));
    read(file.readAll(), document);
}

} // namespace corvane::RichText
