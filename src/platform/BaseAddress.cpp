#include "platform/BaseAddress.h"

#include <QUrl>

#include <algorithm>
#include <optional>

namespace corvane {

namespace {

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool startsWithNoCase(const QByteArray& data, qsizetype at, const char* word)
{
    for (qsizetype k = 0; word[k]; ++k) {
        if (at + k >= data.size() || lower(data[at + k]) != word[k])
            return false;
    }
    return true;
}

bool endsName(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '>' || c == '/';
}

// A tag found in the source: where its "<" stands and where its ">" ends it.
struct Tag {
    qsizetype start;
    qsizetype end; // one past the ">"
};

// The first tag named name (lower case, without "<") in [from, to), its end
// found past quoted attribute values, which may hold ">".
std::optional<Tag> findTag(const QByteArray& data, const char* name, qsizetype from, qsizetype to)
{
    const qsizetype nameSize = qstrlen(name);
    for (qsizetype at = data.indexOf('<', from); at >= 0 && at < to; at = data.indexOf('<', at + 1)) {
        const qsizetype after = at + 1 + nameSize;
        if (!startsWithNoCase(data, at + 1, name) || after >= data.size() || !endsName(data[after]))
            continue;
        char quote = 0;
        for (qsizetype k = after; k < data.size(); ++k) {
            const char c = data[k];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return Tag{at, k + 1};
            }
        }
        return std::nullopt; // a tag never closed
    }
    return std::nullopt;
}

// The value of the attribute name (lower case) in a tag, as written; nothing
// when the tag has no such attribute.
std::optional<QByteArray> attribute(const QByteArray& tag, const char* name)
{
    const qsizetype nameSize = qstrlen(name);
    for (qsizetype at = 0; at + nameSize < tag.size(); ++at) {
        if (!endsName(tag[at]) || !startsWithNoCase(tag, at + 1, name))
            continue;
        qsizetype k = at + 1 + nameSize;
        while (k < tag.size() && (tag[k] == ' ' || tag[k] == '\t' || tag[k] == '\n' || tag[k] == '\r'))
            ++k;
        if (k >= tag.size() || tag[k] != '=')
            continue;
        ++k;
        while (k < tag.size() && (tag[k] == ' ' || tag[k] == '\t' || tag[k] == '\n' || tag[k] == '\r'))
            ++k;
        if (k >= tag.size())
            return QByteArray();
        if (tag[k] == '"' || tag[k] == '\'') {
            const qsizetype close = tag.indexOf(tag[k], k + 1);
            return tag.mid(k + 1, close < 0 ? -1 : close - k - 1);
        }
        // An unquoted value ends at a blank or the tag's end; "/" is part of it.
        qsizetype e = k;
        while (e < tag.size() && tag[e] != '>' && !(endsName(tag[e]) && tag[e] != '/'))
            ++e;
        return tag.mid(k, e - k);
    }
    return std::nullopt;
}

// Where the head's part of the page ends at the latest: its end tag, or the
// body's start.
qsizetype headEnd(const QByteArray& data)
{
    qsizetype end = data.size();
    for (const char* name : {"/head", "body"}) {
        if (const std::optional<Tag> tag = findTag(data, name, 0, end))
            end = tag->start;
    }
    return end;
}

// Where the base element goes: after the character-set declaration, else
// after the head's or the html element's start tag, else after the document
// type, else at the start (after a UTF-8 byte-order mark).
qsizetype insertionPoint(const QByteArray& data, qsizetype head)
{
    for (qsizetype from = 0;;) {
        const std::optional<Tag> meta = findTag(data, "meta", from, head);
        if (!meta)
            break;
        if (data.mid(meta->start, meta->end - meta->start).toLower().contains("charset"))
            return meta->end;
        from = meta->end;
    }
    for (const char* name : {"head", "html", "!doctype"}) {
        if (const std::optional<Tag> tag = findTag(data, name, 0, head))
            return tag->end;
    }
    return data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QByteArray attributeText(const QByteArray& url)
{
    QByteArray text = url;
    text.replace('&', "&amp;");
    return text;
}

} // namespace

QByteArray WithBaseAddress(const QByteArray& source, const QString& address)
{
    const QUrl original(address);
    if (!original.isValid() || (original.scheme() != QLatin1String("http") && original.scheme() != QLatin1String("https"))
        || original.host().isEmpty())
        return source;
    if (source.startsWith("\xFF\xFE") || source.startsWith("\xFE\xFF"))
        return source;

    const qsizetype head = headEnd(source);
    qsizetype at = insertionPoint(source, head);
    QUrl base = original;
    // The first base element counts: ours goes before the page's own, and
    // carries its address made whole.
    if (const std::optional<Tag> own = findTag(source, "base", 0, head)) {
        std::optional<QByteArray> href = attribute(source.mid(own->start, own->end - own->start), "href");
        if (href && !href->trimmed().isEmpty()) {
            const QUrl resolved = original.resolved(QUrl::fromEncoded(href->trimmed().replace("&amp;", "&")));
            if (resolved.isValid())
                base = resolved;
        }
        at = std::min(at, own->start);
    }
    QByteArray page = source;
    page.insert(at, "<base href=\"" + attributeText(base.toEncoded()) + "\">");
    return page;
}

} // namespace corvane
