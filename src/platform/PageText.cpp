#include "platform/PageText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <string_view>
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
    const std::string lower = lowerAscii(head);
    std::size_t at = 0;
    while ((at = lower.find("<meta", at)) != std::string::npos) {
        const std::size_t close = lower.find('>', at);
        const std::string tag = lower.substr(at, close == std::string::npos ? std::string::npos : close - at);
        at += 5;
        const std::size_t key = tag.find("charset");
        if (key == std::string::npos)
            continue;
        std::size_t v = key + 7;
        while (v < tag.size() && (tag[v] == ' ' || tag[v] == '\t' || tag[v] == '\n' || tag[v] == '\r'))
            ++v;
        if (v >= tag.size() || tag[v] != '=')
            continue;
        ++v;
        while (v < tag.size() && (tag[v] == ' ' || tag[v] == '"' || tag[v] == '\''))
            ++v;
        std::size_t end = v;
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
    if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii" || name == "l1"
        || name == "iso8859-1" || name == "iso_8859-1" || name == "cp1252")
        return "windows-1252";
    if (name == "utf8" || name == "unicode-1-1-utf-8")
        return "UTF-8";
    if (name == "utf-8")
        return "UTF-8";
    return name;
}

bool named(const xmlNode* node, const char* name)
{
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool skipped(const xmlNode* node)
{
    static constexpr std::array names{"script", "style", "noscript", "template", "head", "iframe", "object"};
    return std::any_of(names.begin(), names.end(), [node](const char* n) { return named(node, n); });
}

bool block(const xmlNode* node)
{
    static constexpr std::array names{"address", "article", "aside", "blockquote", "br", "caption", "dd",
                                      "details", "dialog", "div", "dl", "dt", "fieldset", "figcaption",
                                      "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
                                      "header", "hr", "li", "main", "nav", "ol", "p", "pre", "section",
                                      "summary", "table", "tbody", "td", "tfoot", "th", "thead", "title",
                                      "tr", "ul", "body", "html", "option", "legend", "center"};
    return std::any_of(names.begin(), names.end(), [node](const char* n) { return named(node, n); });
}

// Collects text with blanks collapsed, one line per block.
class TextSink {
public:
    void text(const char* bytes)
    {
        for (const char* p = bytes; *p; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            // A no-break space reads as a blank.
            if (c == 0xC2 && static_cast<unsigned char>(p[1]) == 0xA0) {
                blank();
                ++p;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                blank();
                continue;
            }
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

void collect(const xmlNode* node, TextSink& sink)
{
    // Walks without recursion: a hostile page may nest elements very deeply.
    std::vector<const xmlNode*> stack;
    for (const xmlNode* n = node; n; n = n->next)
        stack.push_back(n);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const xmlNode* n = stack.back();
        stack.pop_back();
        if (!n) {
            // The end of a block element.
            sink.lineBreak();
            continue;
        }
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (n->content)
                sink.text(reinterpret_cast<const char*>(n->content));
            continue;
        }
        if (n->type != XML_ELEMENT_NODE || skipped(n))
            continue;
        const bool isBlock = block(n);
        if (isBlock) {
            sink.lineBreak();
            stack.push_back(nullptr);
        }
        std::vector<const xmlNode*> children;
        for (const xmlNode* c = n->children; c; c = c->next)
            children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

const xmlNode* findElement(const xmlNode* node, const char* name)
{
    std::vector<const xmlNode*> stack{node};
    while (!stack.empty()) {
        const xmlNode* n = stack.back();
        stack.pop_back();
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            if (named(n, name))
                return n;
            if (n->children)
                stack.push_back(n->children);
        }
    }
    return nullptr;
}

void silent(void*, const char*, ...) {}
void silentStructured(void*, xmlErrorPtr) {}

htmlDocPtr parse(const std::string& source, const std::string& charset)
{
    // The parser's options quiet its markup errors, not its encoding errors;
    // the handlers belong to the calling thread.
    xmlSetGenericErrorFunc(nullptr, silent);
    xmlSetStructuredErrorFunc(nullptr, silentStructured);
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET
                        | HTML_PARSE_COMPACT | HTML_PARSE_IGNORE_ENC;
    const int size = int(std::min<std::size_t>(source.size(), INT_MAX));
    return htmlReadMemory(source.data(), size, nullptr, charset.c_str(), options);
}

} // namespace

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
    return validUtf8(source) ? "UTF-8" : "windows-1252";
}

PageText ReadPageText(const std::string& source)
{
    PageText page;
    if (source.empty())
        return page;
    htmlDocPtr doc = parse(source, PageCharset(source));
    // A charset the parser does not know: read the bytes as browsers read
    // undeclared pages.
    if (!doc)
        doc = parse(source, validUtf8(source) ? "UTF-8" : "windows-1252");
    if (!doc)
        return page;
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (const xmlNode* title = findElement(root, "title")) {
        TextSink sink;
        collect(title->children, sink);
        page.title = sink.take();
    }
    TextSink sink;
    collect(root, sink);
    page.text = sink.take();
    xmlFreeDoc(doc);
    return page;
}

void InitPageTextParser()
{
    xmlInitParser();
}

} // namespace corvane
