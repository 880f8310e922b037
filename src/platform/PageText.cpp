/*
 * Turns the raw bytes of an HTML page into its title and its readable text. PageCharset picks the
 * character set: a byte-order mark first, then a charset named in a <meta> tag within the first
 * 4096 bytes, then UTF-8 if the bytes are valid UTF-8, else windows-1252. ReadPageText runs
 * libxml2's HTML parser in event mode, and the Reader callbacks route text into two TextSinks.
 * Text inside script, style and similar elements is dropped, as is head text other than the first
 * title, and block elements become line breaks. InitPageTextParser sets up libxml2's global state
 * through xmlInitParser.
 */
#include "platform/PageText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane {

namespace {

// Only so much of the start of a page is searched for its <meta> charset, as
// browsers do: a declaration further in would come too late to matter.
constexpr std::size_t CharsetScanBytes = 4096;

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return lowerAscii(c); });
    return lower;
}

// Checks each lead byte's range and that enough continuation bytes (10xxxxxx) follow it. For
// example, C3 A9 gives more=1; two bytes remain and A9 & C0 is 80, so it passes.
bool validUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int more = 0;
        if (c < 0x80) {
            ++p;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        // A sequence cut off by the end fails: a lone C3 as the last byte leaves end - p = 1,
        // which is not more than more = 1.
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += more + 1;
    }
    return true;
}

// The value after "charset=" in a <meta> tag, or empty.
std::string metaCharset(const std::string& head)
{
    // The lowered copy has the same length as head, so the offsets found in it also hold for the
    // tag.
    const std::string lower = lowerAscii(head);
    std::size_t at = 0;
    while ((at = lower.find("<meta", at)) != std::string::npos) {
        const std::size_t close = lower.find('>', at);
        const std::string tag = lower.substr(at, close == std::string::npos ? std::string::npos : close - at);
        // Stepping past "<meta" makes the next find move forward, which every continue below
        // relies on.
        at += 5;
        const std::size_t key = tag.find("charset");
        if (key == std::string::npos)
            continue;
        // 7 is the length of "charset". In <meta content="text/html; charset=ISO-8859-1"> the scan
        // reaches "=" and reads "iso-8859-1"; in <meta charset="utf-8"> it reads "utf-8".
        std::size_t v = key + 7;
        while (v < tag.size() && (tag[v] == ' ' || tag[v] == '\t' || tag[v] == '\n' || tag[v] == '\r'))
            ++v;
        if (v >= tag.size() || tag[v] != '=')
            continue;
        ++v;
        while (v < tag.size() && (tag[v] == ' ' || tag[v] == '"' || tag[v] == '\''))
            ++v;
        std::size_t end = v;
        // The name stops at the first character outside letters, digits and "-_:.", so a closing
        // quote or ";" ends it.
        while (end < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[end])) || tag[end] == '-'
                                    || tag[end] == '_' || tag[end] == ':' || tag[end] == '.'))
            ++end;
        if (end > v)
            return tag.substr(v, end - v);
    }
    return {};
}

// Names that browsers read as another set: a page declaring Latin-1 or ASCII
// is read as windows-1252, which only adds characters in 0x80 to 0x9F.
std::string browserCharset(const std::string& name)
{
    // The name is already lower case here, because metaCharset lowered the whole head.
    if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii" || name == "l1"
        || name == "iso8859-1" || name == "iso_8859-1" || name == "cp1252")
        return "windows-1252";
    if (name == "utf8" || name == "unicode-1-1-utf-8")
        return "UTF-8";
    if (name == "utf-8")
        return "UTF-8";
    return name;
}

enum class Kind { Inline, Block, Skip, Head, Title };

// What an element does to the text a reader sees.
Kind kindOf(const xmlChar* name)
{
    // The table is built once, on first use. Its string_view keys point at string literals, which
    // last for the whole run.
    static const std::unordered_map<std::string_view, Kind> kinds = [] {
        std::unordered_map<std::string_view, Kind> k;
        for (const char* n : {"script", "style", "noscript", "template", "iframe", "object"})
            k.emplace(n, Kind::Skip);
        for (const char* n : {"address", "article", "aside", "blockquote", "br", "caption", "dd", "details",
                              "dialog", "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form",
                              "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "main", "nav", "ol", "p",
                              "pre", "section", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "tr",
                              "ul", "body", "html", "option", "legend", "center"})
            k.emplace(n, Kind::Block);
        k.emplace("head", Kind::Head);
        k.emplace("title", Kind::Title);
        return k;
    }();
    if (!name)
        return Kind::Inline;
    const auto found = kinds.find(reinterpret_cast<const char*>(name));
    return found == kinds.end() ? Kind::Inline : found->second;
}

// Collects text with blanks collapsed, one line per block.
class TextSink {
public:
    // Blanks and breaks are only noted, and are written just before the next visible byte. So runs
    // collapse, nothing leads or trails, and a break outranks a blank: "  a \n b" becomes "a b".
    // The bytes arrive as UTF-8 from libxml2, which is why C2 A0 is a no-break space.
    void text(const char* bytes, int length)
    {
        for (int i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            // A no-break space reads as a blank.
            if (c == 0xC2 && i + 1 < length && static_cast<unsigned char>(bytes[i + 1]) == 0xA0) {
                blank();
                ++i;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                blank();
                continue;
            }
            // No newline is written before the first text, and several pending breaks give a
            // single newline.
            if (pendingBreak_ && !out_.empty())
                out_ += '\n';
            else if (pendingBlank_ && !out_.empty() && out_.back() != '\n')
                out_ += ' ';
            pendingBreak_ = pendingBlank_ = false;
            out_ += char(c);
        }
    }
    void blank() { pendingBlank_ = true; }
    void lineBreak() { pendingBreak_ = true; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
    bool pendingBlank_ = false;
    bool pendingBreak_ = false;
};

// Follows the parser's events: no document tree is built, which keeps a
// large page cheap to read.
struct Reader {
    TextSink title;
    TextSink body;
    // Counts the elements opened inside a skipped one, so the skipped element's own end tag ends
    // the skipping: <script><b></b></script> goes 1, 2, 1, 0.
    int skipDepth = 0; // inside script, style and the like
    bool inHead = false;
    bool inTitle = false;
    bool titleDone = false;

    // The context is the parser context, whose _private field parse sets to this Reader.
    static Reader& of(void* context)
    {
        return *static_cast<Reader*>(static_cast<htmlParserCtxtPtr>(context)->_private);
    }

    static void start(void* context, const xmlChar* name, const xmlChar**)
    {
        Reader& r = of(context);
        if (r.skipDepth > 0) {
            ++r.skipDepth;
            return;
        }
        switch (kindOf(name)) {
        case Kind::Skip:
            r.skipDepth = 1;
            break;
        case Kind::Head:
            r.inHead = true;
            break;
        case Kind::Title:
            // Only the first title is collected; a later title element is ignored once titleDone
            // is set.
            r.inTitle = !r.titleDone;
            break;
        case Kind::Block:
            r.body.lineBreak();
            break;
        case Kind::Inline:
            break;
        }
    }

    static void end(void* context, const xmlChar* name)
    {
        Reader& r = of(context);
        if (r.skipDepth > 0) {
            --r.skipDepth;
            return;
        }
        switch (kindOf(name)) {
        case Kind::Head:
            r.inHead = false;
            break;
        case Kind::Title:
            if (r.inTitle)
                r.titleDone = true;
            r.inTitle = false;
            break;
        case Kind::Block:
            r.body.lineBreak();
            break;
        default:
            break;
        }
    }

    static void characters(void* context, const xmlChar* text, int length)
    {
        Reader& r = of(context);
        if (r.skipDepth > 0)
            return;
        // Head text outside the title is dropped.
        if (r.inTitle)
            r.title.text(reinterpret_cast<const char*>(text), length);
        else if (!r.inHead)
            r.body.text(reinterpret_cast<const char*>(text), length);
    }
};

void silent(void*, const char*, ...) {}
void silentStructured(void*, xmlErrorPtr) {}

// False when the parser cannot read the source in this character set.
bool parse(const std::string& source, const std::string& charset, Reader& reader)
{
    // The parser's options quiet its markup errors, not its encoding errors;
    // the handlers belong to the calling thread.
    xmlSetGenericErrorFunc(nullptr, silent);
    xmlSetStructuredErrorFunc(nullptr, silentStructured);
    // A charset name libxml2 does not know returns false before anything is parsed, so the Reader
    // is still untouched when the caller tries again.
    xmlCharEncodingHandlerPtr encoding = xmlFindCharEncodingHandler(charset.c_str());
    if (!encoding)
        return false;
    // The parser takes an int length, so a source longer than INT_MAX bytes is read only up to
    // that size.
    const int size = int(std::min<std::size_t>(source.size(), INT_MAX));
    htmlParserCtxtPtr ctxt = htmlCreateMemoryParserCtxt(source.data(), size);
    if (!ctxt) {
        xmlCharEncCloseFunc(encoding);
        return false;
    }
    // HTML_PARSE_IGNORE_ENC makes the parser disregard the page's own declarations, so the charset
    // chosen here holds; HTML_PARSE_NONET keeps it off the network.
    htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
                                 | HTML_PARSE_IGNORE_ENC);
    xmlSwitchToEncoding(ctxt, encoding);
    // The whole SAX handler is replaced, so only the three Reader callbacks run and no tree is
    // built. Whitespace counted as ignorable also reaches characters, so the gap between two
    // inline elements still gives a blank.
    std::memset(ctxt->sax, 0, sizeof(htmlSAXHandler));
    ctxt->sax->initialized = 1;
    ctxt->sax->startElement = &Reader::start;
    ctxt->sax->endElement = &Reader::end;
    ctxt->sax->characters = &Reader::characters;
    ctxt->sax->ignorableWhitespace = &Reader::characters;
    ctxt->_private = &reader;
    htmlParseDocument(ctxt);
    // Frees a document the parser may have created despite the emptied handler.
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    htmlFreeParserCtxt(ctxt);
    return true;
}

} // namespace

// The order is byte-order mark, then declared charset, then a check of the bytes. For example, a
// page starting with FF FE is UTF-16LE whatever its <meta> says.
std::string PageCharset(const std::string& source)
{
    const auto byte = [&source](std::size_t i) { return static_cast<unsigned char>(source[i]); };
    if (source.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return "UTF-8";
    if (source.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
        return "UTF-16LE";
    if (source.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
        return "UTF-16BE";
    const std::string declared = metaCharset(source.substr(0, CharsetScanBytes));
    // A page cannot declare UTF-16 in bytes that read as ASCII; browsers
    // then take UTF-8.
    if (!declared.empty() && declared.rfind("utf-16", 0) != 0)
        return browserCharset(declared);
    // With no usable declaration, a page that is valid UTF-8 is read as UTF-8, and any other as
    // windows-1252.
    return validUtf8(source) ? "UTF-8" : "windows-1252";
}

PageText ReadPageText(const std::string& source)
{
    PageText page;
    // An empty source gives an empty title and empty text without starting the parser.
    if (source.empty())
        return page;
    Reader reader;
    // A charset the parser does not know: read the bytes as browsers read
    // undeclared pages.
    if (!parse(source, PageCharset(source), reader))
        parse(source, validUtf8(source) ? "UTF-8" : "windows-1252", reader);
    page.title = reader.title.take();
    page.text = reader.body.take();
    return page;
}

// Sets up libxml2's shared state through xmlInitParser.
void InitPageTextParser()
{
    xmlInitParser();
}

} // namespace corvane
