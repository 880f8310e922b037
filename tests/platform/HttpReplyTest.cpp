// What the HTTP client checks of a reply itself: the Content-Length value,
// the reply's head read line by line, and the body kept up to its limit.

#include "platform/HttpReply.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace corvane::http {
namespace {

// Accepted: decimal digits with optional whitespace around them, or a comma-separated list of one
// equal value repeated. Rejected with no length: signs, hex, inner spaces, differing or empty list
// items, and values above 9223372036854775807, the largest long long.
TEST(HttpReply, ContentLengthIsDigitsOrOneValueRepeated)
{
    struct Case {
        const char* value;
        std::optional<long long> length;
    };
    const Case cases[] = {
        {"0", 0},
        {"8", 8},
        {"  8\t", 8},
        {"8, 8", 8},
        {"8,8 , 8", 8},
        {"9223372036854775807", 9223372036854775807LL},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"8abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"8, 9", std::nullopt},
        {"8,", std::nullopt},
        {",", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.value + "\"");
        EXPECT_EQ(parseContentLength(c.value), c.length);
    }
}

// Feeds the lines in order and stops at the first addLine that returns false, so later lines are
// never seen.
ReplyHead headOf(std::initializer_list<const char*> lines)
{
    ReplyHead head;
    for (const char* line : lines)
        if (!head.addLine(line))
            break;
    return head;
}

TEST(HttpReply, TheHeadKeepsTheFinalStatusLengthEncodingAndCookies)
{
    // The 100 Continue head and its blank line are passed over, and the 404 head after them is the
    // one kept. Its two equal Content-Length fields, written in different case, count as one.
    const ReplyHead head = headOf({"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 404 Not Found\r\n",
                                   "content-length: 12\r\n", "CONTENT-ENCODING: gzip\r\n", "Set-Cookie: a=1; Path=/\r\n",
                                   "Set-Cookie: b=2\r\n", "Content-Length: 12\r\n", "\r\n"});
    EXPECT_TRUE(head.complete());
    EXPECT_TRUE(head.fault().empty()) << head.fault();
    EXPECT_EQ(head.status(), 404);
    EXPECT_EQ(head.reasonPhrase(), "Not Found");
    EXPECT_EQ(head.contentLength(), 12);
    EXPECT_TRUE(head.encoded());
    EXPECT_EQ(head.setCookies(), (std::vector<std::string>{"a=1; Path=/", "b=2"}));

    // An HTTP/2 status line with an empty reason is accepted. An identity encoding does not count
    // as encoded, and a missing Content-Length gives an empty value.
    const ReplyHead http2 = headOf({"HTTP/2 200 \r\n", "content-encoding: identity\r\n", "\r\n"});
    EXPECT_EQ(http2.status(), 200);
    EXPECT_EQ(http2.reasonPhrase(), "");
    EXPECT_FALSE(http2.encoded());
    EXPECT_FALSE(http2.contentLength());

    // The interim head's fields do not carry over into the final one.
    const ReplyHead interim = headOf({"HTTP/1.1 103 Early Hints\r\n", "Content-Length: 5\r\n", "\r\n",
                                      "HTTP/1.1 200 OK\r\n", "\r\n"});
    // The 5 from the 103 head is dropped once the 200 head starts.
    EXPECT_FALSE(interim.contentLength());
}

TEST(HttpReply, AFaultyHeadSaysWhatIsWrongWithIt)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        std::string fault;
    };
    // The fault text quotes the offending value, with the escape byte shown as a question mark.
    const Case cases[] = {
        {"negative length", {"HTTP/1.1 200 OK", "Content-Length: -5"},
         "the server's reply has an invalid Content-Length (\"-5\")"},
        {"two lengths", {"HTTP/1.1 200 OK", "Content-Length: 3", "Content-Length: 8"},
         "the server's reply has two different Content-Lengths (\"3\" and \"8\")"},
        {"status of letters", {"HTTP/1.1 abc OK"}, "the server's reply has an invalid status line (\"HTTP/1.1 abc OK\")"},
        {"unprintable bytes are not repeated",
         {"HTTP/1.1 200 OK", "Content-Length: 1\x1b[2J"},
         "the server's reply has an invalid Content-Length (\"1?[2J\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplyHead head = headOf(c.lines);
        EXPECT_EQ(head.fault(), c.fault);
        // The head is copied because it is const, and feeding the copy another line must return
        // false.
        ReplyHead after = head;
        EXPECT_FALSE(after.addLine("HTTP/1.1 200 OK")) << "a faulty head stays faulty";
    }
}

TEST(HttpReply, TheBodyIsKeptWholeUpToItsLimitAndNoFurther)
{
    // Pieces that cross the first small block and a large one.
    std::string expected;
    BodyBuffer body(3 * 1024 * 1024);
    // Piece i holds 1000 + i % 7919 bytes of one letter, so pieces grow from 1000 bytes. The loop
    // ends once 2 MiB + 100 bytes are held, which is below the 3 MiB limit, so every append must
    // succeed.
    for (int i = 0; expected.size() < 2 * 1024 * 1024 + 100; ++i) {
        const std::string piece(static_cast<std::size_t>(1000 + i % 7919), static_cast<char>('a' + i % 26));
        ASSERT_TRUE(body.append(piece.data(), piece.size()));
        expected += piece;
    }
    EXPECT_EQ(body.size(), static_cast<long long>(expected.size()));
    // take hands back every byte in order and leaves the buffer empty.
    EXPECT_EQ(body.take(), expected);
    EXPECT_EQ(body.size(), 0);

    BodyBuffer limited(10);
    EXPECT_TRUE(limited.append("12345", 5));
    EXPECT_TRUE(limited.append("67890", 5)) << "exactly the limit fits";
    // One byte past the 10-byte limit is refused, and the refused append keeps none of its bytes.
    EXPECT_FALSE(limited.append("x", 1));
    EXPECT_EQ(limited.take(), "1234567890") << "nothing past the limit was kept";
}

} // namespace
} // namespace corvane::http
