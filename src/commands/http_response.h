#pragma once
// The reading side of the HTTP client: puts a response together from the blocks a connection
// delivers, however the server's writes were cut on the way, and tells when it is complete.

#include <cstdint>
#include <string>
#include <string_view>

namespace kesta {

class HttpResponseReader {
public:
    enum class State {
        Header, // the blank line that ends the header has not come yet
        Body, // the body is still coming
        Complete, // the declared length, or the last chunk, has arrived
        Malformed, // a chunked body that cannot be read
    };

    // A response to HEAD never has a body, whatever its header declares.
    explicit HttpResponseReader(bool head_request)
        : m_head_request(head_request)
    {
    }

    // Takes the next block. Bytes past the end of a complete response are dropped.
    void feed(std::string_view block);
    State state() const { return m_state; }
    bool finished() const { return m_state == State::Complete || m_state == State::Malformed; }
    // The status line and header as received, then the body; a chunked body without its chunk
    // lines, chunk by chunk in order. Until the header is complete, all that arrived.
    const std::string& text() const { return m_text; }

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    void take_header(size_t header_length);
    void feed_body(std::string_view bytes);
    void feed_chunked(std::string_view bytes);
    bool end_size_line();

    bool m_head_request;
    State m_state = State::Header;
    std::string m_text;
    size_t m_header_start = 0; // where the header being read begins (after any interim response)
    Framing m_framing = Framing::UntilClose;
    std::uint64_t m_remaining = 0; // body bytes still due (Length) or left of this chunk (Data)
    ChunkStep m_step = ChunkStep::Size;
    std::string m_line; // a chunk-size or trailer line that is still coming
    bool m_seen_cr = false; // the carriage return after a chunk's data has arrived
};

} // namespace kesta
