/*
 * Checks WithBaseAddress, which adds a base element carrying a page's address to saved HTML bytes.
 * The table test shows where the element lands. It goes after a character-set declaration in the
 * head, else just inside the head's start tag, else after the document type or a byte-order mark,
 * else at the very start. When the page has its own base with an href, that href is resolved
 * against the address and written in place of the given address. Further tests check how the
 * address is escaped inside the attribute, and that the page comes back unchanged when no usable
 * web address or single-byte markup is given.
 */
#include "platform/BaseAddress.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane;

namespace {

// The saved page's address. Base is the element expected for it, written with double quotes.
const QString Address = QStringLiteral("http://www.example.org/news/today.html");
const QByteArray Base = "<base href=\"http://www.example.org/news/today.html\">";

TEST(WithBaseAddress, GoesIntoTheHeadAfterTheCharacterSetDeclaration)
{
    const struct {
        const char* name;
        QByteArray page;
        QByteArray expected;
    } cases[] = {
        {"after the head's start tag", "<!DOCTYPE html><html><head><title>T</title></head><body>x</body></html>",
         "<!DOCTYPE html><html><head>" + Base + "<title>T</title></head><body>x</body></html>"},
        {"capitals and attributes", "<HTML LANG=en><HEAD PROFILE=\"a>b\"><TITLE>T</TITLE>",
         "<HTML LANG=en><HEAD PROFILE=\"a>b\">" + Base + "<TITLE>T</TITLE>"},
        {"after a meta charset", "<html><head><title>T</title><meta charset=\"iso-8859-1\"><link rel=stylesheet href=a.css>",
         "<html><head><title>T</title><meta charset=\"iso-8859-1\">" + Base + "<link rel=stylesheet href=a.css>"},
        {"after an http-equiv declaration",
         "<head>\r\n<meta name=x content=y>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n",
         "<head>\r\n<meta name=x content=y>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
             + Base + "\r\n"},
        {"a charset in the body is not the page's", "<html><head></head><body><meta charset=utf-8>",
         "<html><head>" + Base + "</head><body><meta charset=utf-8>"},
        {"a header is no head", "<html><body><header>top</header>", "<html>" + Base + "<body><header>top</header>"},
        {"after the document type", "<!doctype html>\n<p>text", "<!doctype html>" + Base + "\n<p>text"},
        {"at the start of a fragment", "<p>text</p>", Base + "<p>text</p>"},
        {"after a UTF-8 byte-order mark", "\xEF\xBB\xBF<p>text</p>", "\xEF\xBB\xBF" + Base + "<p>text</p>"},
        {"the page's own relative base, made whole", "<html><head><meta charset=utf-8><base href=\"/archive/\"><link href=a.css>",
         "<html><head><meta charset=utf-8><base href=\"http://www.example.org/archive/\"><base href=\"/archive/\"><link href=a.css>"},
        {"an own base before the charset still comes second", "<head><base href='../up/'><meta charset=utf-8>",
         "<head><base href=\"http://www.example.org/up/\"><base href='../up/'><meta charset=utf-8>"},
        {"the page's own absolute base", "<head><base href=https://cdn.example.net/x/ target=_top>",
         "<head><base href=\"https://cdn.example.net/x/\"><base href=https://cdn.example.net/x/ target=_top>"},
        {"a base without an address only sets a target", "<head><base target=_blank>",
         "<head>" + Base + "<base target=_blank>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are converted to std::string so that gtest prints a readable difference when
        // a case fails. SCOPED_TRACE names the failing case.
        EXPECT_EQ(WithBaseAddress(c.page, Address).toStdString(), c.expected.toStdString());
    }
}

// The ampersand in the query becomes &amp;, so &copy is not read as an entity. The double quote
// and angle brackets of the second address are percent-encoded, so that text can neither end the
// attribute nor add a script element.
TEST(WithBaseAddress, TheAddressIsWrittenAsAnAttributeCannotBeLeft)
{
    const QByteArray page = "<head><title>T</title>";
    EXPECT_EQ(WithBaseAddress(page, QStringLiteral("http://h.example/a?x=1&copy=2")).toStdString(),
              "<head><base href=\"http://h.example/a?x=1&amp;copy=2\"><title>T</title>");
    const std::string quoted = WithBaseAddress(page, QStringLiteral("http://h.example/a\"><script>x</script>")).toStdString();
    EXPECT_EQ(quoted.find("<script>"), std::string::npos) << quoted;
    EXPECT_NE(quoted.find("%22%3E%3Cscript%3E"), std::string::npos) << quoted;
}

// The bytes come back unchanged in each of these cases: with no address, with a file: or
// javascript: scheme, with an empty host, or for a UTF-16 page marked by its byte-order mark.
// Inserting single-byte markup between UTF-16 code units would break the text.
TEST(WithBaseAddress, LeavesThePageAsItIsWhereNoBaseCanHelp)
{
    const struct {
        const char* name;
        QByteArray page;
        QString address;
    } cases[] = {
        {"no address known", "<head><title>T</title>", QString()},
        {"not a web address", "<head><title>T</title>", QStringLiteral("file:///etc/passwd")},
        {"a script for an address", "<head><title>T</title>", QStringLiteral("javascript:alert(1)")},
        {"no host", "<head><title>T</title>", QStringLiteral("http:///x")},
        {"UTF-16, little end first", QByteArray("\xFF\xFE<\0h\0", 6), Address},
        {"UTF-16, big end first", QByteArray("\xFE\xFF\0<\0h", 6), Address},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Equality is checked on the raw QByteArray, so the six UTF-16 bytes, embedded zeros
        // included, must survive as they are.
        EXPECT_EQ(WithBaseAddress(c.page, c.address), c.page);
    }
}

} // namespace
