// The HTTP response reader: the same response cut into blocks at every place gives the same
// text, a chunked body comes back whole and in order, and the reader knows when it is complete.
#include "commands/http_response.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kesta::HttpResponseReader;
using State = HttpResponseReader::State;

namespace {

const std::string kChunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
// Several chunks, one with an extension, one with upper-case hexadecimal, then a trailer.
const std::string kChunkedBody = "5\r\nHello\r\n"
                                 "1;name=value\r\n,\r\n"
                                 "C\r\n chunked and\r\n"
                                 "7\r\n whole!\r\n"
                                 "0\r\nX-Trailer: t\r\n\r\n";
const std::string kDecoded = "Hello, chunked and whole!";

// Feeds `wire` cut at the given offsets (ascending).
HttpResponseReader read_cut(const std::string& wire, const std::vector<size_t>& cuts, bool head = false)
{
    HttpResponseReader reader(head);
    size_t from = 0;
    for (size_t cut : cuts) {
        reader.feed(std::string_view(wire).substr(from, cut - from));
        from = cut;
    }
    reader.feed(std::string_view(wire).substr(from));
    return reader;
}

TEST(HttpResponse, ChunkedBodyCutAnywhereComesBackWhole)
{
    std::string wire = kChunkedHeader + kChunkedBody;
    std::string expected = kChunkedHeader + kDecoded;
    for (size_t first = 0; first <= wire.size(); ++first)
        for (size_t second = first; second <= wire.size(); ++second) {
            HttpResponseReader reader = read_cut(wire, { first, second });
            ASSERT_EQ(reader.state(), State::Complete) << first << " " << second;
            ASSERT_EQ(reader.text(), expected) << first << " " << second;
        }
    std::vector<size_t> every_byte;
    for (size_t i = 1; i < wire.size(); ++i)
        every_byte.push_back(i);
    HttpResponseReader reader = read_cut(wire, every_byte);
    EXPECT_EQ(reader.state(), State::Complete);
    EXPECT_EQ(reader.text(), expected);
}

TEST(HttpResponse, BytesAfterTheEndAreDropped)
{
    HttpResponseReader chunked = read_cut(kChunkedHeader + kChunkedBody + "HTTP/1.1 200 OK\r\n", {});
    EXPECT_EQ(chunked.text(), kChunkedHeader + kDecoded);
    std::string header = "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\n";
    HttpResponseReader sized = read_cut(header + "12345678", { header.size() - 1 });
    EXPECT_EQ(sized.state(), State::Complete);
    EXPECT_EQ(sized.text(), header + "12345");
}

struct FramingCase {
    const char* name;
    std::string wire;
    bool head;
    State state;
    std::string text; // empty: the wire itself
};

TEST(HttpResponse, Framing)
{
    const FramingCase cases[] = {
        { "length-complete", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc", false, State::Complete, "" },
        { "length-short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, State::Body, "" },
        { "length-zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Complete, "" },
        { "length-negative", "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\nabcd", false, State::Complete,
          "HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n" },
        { "length-huge", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nab", false,
          State::Body, "" },
        { "until-close", "HTTP/1.0 200 OK\r\n\r\nbody", false, State::Body, "" },
        { "head-ignores-length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", true, State::Complete, "" },
        { "no-content", "HTTP/1.1 204 No Content\r\n\r\n", false, State::Complete, "" },
        { "not-modified", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", false, State::Complete, "" },
        { "interim-then-real", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
          false, State::Complete, "" },
        { "chunked-wins-over-length",
          "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
          false, State::Complete, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: gzip, Chunked\r\n\r\nabc" },
        { "chunked-bare-line-feeds", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\nab\n0\n\n", false,
          State::Complete, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nab" },
        { "chunked-cut-short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", false, State::Body,
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nab" },
        { "chunked-bad-size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n", false,
          State::Malformed, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" },
        { "chunked-no-line-end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n", false,
          State::Malformed, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nab" },
        { "chunked-size-too-long",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", false, State::Malformed,
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" },
        { "header-never-ends", "garbage without a blank line\r\n", false, State::Header, "" },
    };
    for (const FramingCase& c : cases) {
        HttpResponseReader reader = read_cut(c.wire, {}, c.head);
        EXPECT_EQ(reader.state(), c.state) << c.name;
        EXPECT_EQ(reader.text(), c.text.empty() ? c.wire : c.text) << c.name;
    }
}

TEST(HttpResponse, EndlessChunkLineIsMalformed)
{
    HttpResponseReader reader(false);
    reader.feed(kChunkedHeader);
    reader.feed(std::string(20000, 'a'));
    EXPECT_EQ(reader.state(), State::Malformed);
}

} // namespace
