/*
 * Builds one HTTP response from blocks of any size: feed gathers bytes until the blank line that
 * ends a header, take_header reads the status and the Transfer-Encoding and Content-Length fields
 * to choose how the body ends, and feed_body then appends body bytes by that framing. Interim 1xx
 * responses other than 101 stay in the text, and the next header is looked for after them. A
 * chunked body goes through feed_chunked, which moves from size line to data to the line end after
 * the data, then to trailer lines after a zero size, with any piece able to arrive split across
 * blocks. All state lives in the reader, so blocks must be fed in the order they arrived.
 */
#include "commands/http_response.h"

#include "core/numbers.h"
#include "incw/strings.h"

#include <algorithm>
#include <limits>

namespace kesta {

namespace {

    constexpr size_t kMaxChunkLine = 8192; // a size or trailer line longer than this is not a chunk line


    // Drops blanks at both ends and a carriage return at the end, so a line cut at '\n' loses its
    // '\r'.
    std::string_view trim(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix(1);
        return text;
    }

    // The declared body length: leading decimal digits, a negative or missing number counting
    // as 0, one too large for any memory as the largest number (the body then ends at the close).
    std::uint64_t declared_length(std::string_view value)
    {
        value = trim(value);
        std::uint64_t length = 0;
        for (char c : value) {
            if (c < '0' || c > '9')
                break;
            unsigned digit = static_cast<unsigned>(c - '0');
            // Checks before multiplying that length * 10 + digit stays within 64 bits; e.g. '
            // 12abc' gives 12 and '-5' gives 0.
            if (length > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                return std::numeric_limits<std::uint64_t>::max();
            length = length * 10 + digit;
        }
        return length;
    }

    // The status code of a status line ("HTTP/1.1 204 No Content"), or 0.
    int status_code(std::string_view line)
    {
        // Reads the three characters after the first space, which must all be digits; 'HTTP/1.1 20
        // OK' gives 0 because its third character is a space.
        if (line.size() < 5 || !equal_nocase(line.substr(0, 5), "HTTP/"))
            return 0;
        size_t space = line.find(' ');
        if (space == std::string_view::npos || line.size() < space + 4)
            return 0;
        int code = 0;
        for (size_t i = space + 1; i < space + 4; ++i) {
            if (line[i] < '0' || line[i] > '9')
                return 0;
            code = code * 10 + (line[i] - '0');
        }
        return code;
    }

} // namespace

void HttpResponseReader::feed(std::string_view block)
{
    if (m_state == State::Header) {
        // The blank line may itself be cut between blocks: look back over the last three bytes.
        size_t from = std::max(m_header_start, m_text.size() < 3 ? size_t(0) : m_text.size() - 3);
        m_text.append(block);
        size_t blank = m_text.find("\r\n\r\n", from);
        if (blank == std::string::npos)
            return;
        size_t header_length = blank + 4;
        // The bytes after the header are copied out because the resize would cut them from m_text,
        // and they are fed again once the framing is known.
        std::string rest = m_text.substr(header_length);
        m_text.resize(header_length);
        take_header(header_length);
        if (m_state != State::Complete)
            feed(rest); // an interim response leaves the state at Header: the real one follows
        return;
    }
    if (m_state == State::Body)
        feed_body(block);
}

void HttpResponseReader::take_header(size_t header_length)
{
    // The view covers only the newest header, from m_header_start; header_length is set to its own
    // size.
    std::string_view header(m_text.data() + m_header_start, header_length - m_header_start);
    header_length = header.size();
    size_t line_end = header.find("\r\n");
    int status = status_code(header.substr(0, line_end));
    bool chunked = false;
    bool has_length = false;
    std::uint64_t length = 0;
    for (size_t start = line_end + 2; start < header_length;) {
        size_t end = header.find("\r\n", start);
        std::string_view line = header.substr(start, end - start);
        start = end + 2;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view name = trim(line.substr(0, colon));
        std::string_view value = line.substr(colon + 1);
        // Chunked wins over Content-Length, and only the first Content-Length field counts.
        if (equal_nocase(name, "Transfer-Encoding") && instr_nocase(value, "chunked") > 0)
            chunked = true;
        else if (equal_nocase(name, "Content-Length") && !has_length) {
            has_length = true;
            length = declared_length(value);
        }
    }
    if (status >= 100 && status < 200 && status != 101) {
        m_header_start += header_length; // an interim response ("100 Continue") is kept as it came
        return;
    }
    m_state = State::Body;
    if (m_head_request || status == 204 || status == 304 || status == 101)
        m_framing = Framing::None; // no body follows these, whatever the header says
    else if (chunked)
        m_framing = Framing::Chunked;
    else if (has_length) {
        m_framing = Framing::Length;
        m_remaining = length;
    } else
        m_framing = Framing::UntilClose;
    // A Content-Length of 0 completes at once, so the read loop stops without waiting for more
    // bytes.
    if (m_framing == Framing::None || (m_framing == Framing::Length && m_remaining == 0))
        m_state = State::Complete;
}

void HttpResponseReader::feed_body(std::string_view bytes)
{
    switch (m_framing) {
    case Framing::None:
        m_state = State::Complete;
        return;
    // Everything is body until the connection closes; the state stays Body.
    case Framing::UntilClose:
        m_text.append(bytes);
        return;
    case Framing::Length: {
        // Bytes beyond the declared length are dropped: with 10 remaining, a 25-byte block keeps
        // 10 and completes.
        size_t take = static_cast<size_t>(std::min<std::uint64_t>(m_remaining, bytes.size()));
        m_text.append(bytes.substr(0, take));
        m_remaining -= take;
        if (m_remaining == 0)
            m_state = State::Complete;
        return;
    }
    case Framing::Chunked:
        feed_chunked(bytes);
        return;
    }
}

// Reads the chunk-size line in m_line: hexadecimal digits, then optional extensions after ";".
bool HttpResponseReader::end_size_line()
{
    // Trimming removes the '\r' left before the '\n'; e.g. '1a;name=x\r' gives 26, and '0' moves
    // on to the trailer.
    std::string_view line = trim(m_line);
    line = trim(line.substr(0, line.find(';')));
    if (line.empty() || line.size() > 15) // 15 hexadecimal digits already pass any memory
        return false;
    std::uint64_t size = 0;
    for (char c : line) {
        int digit = hex_digit_value(c);
        if (digit < 0)
            return false;
        size = size * 16 + static_cast<unsigned>(digit);
    }
    m_line.clear();
    m_remaining = size;
    m_step = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
    return true;
}

void HttpResponseReader::feed_chunked(std::string_view bytes)
{
    // Stops once the state leaves Body, so bytes after the final blank trailer line, or after a
    // malformed part, are dropped.
    while (!bytes.empty() && m_state == State::Body) {
        switch (m_step) {
        case ChunkStep::Size:
        case ChunkStep::Trailer: {
            // A line whose '\n' has not come yet is held in m_line and finished by a later block;
            // the '\n' itself is not kept.
            size_t newline = bytes.find('\n');
            std::string_view part = bytes.substr(0, newline);
            if (m_line.size() + part.size() > kMaxChunkLine) {
                m_state = State::Malformed;
                return;
            }
            m_line.append(part);
            if (newline == std::string_view::npos)
                return;
            bytes.remove_prefix(newline + 1);
            if (m_step == ChunkStep::Size) {
                if (!end_size_line())
                    m_state = State::Malformed;
            } else if (trim(m_line).empty()) {
                m_state = State::Complete; // trailer fields are not kept
            } else {
                m_line.clear();
            }
            break;
        }
        case ChunkStep::Data: {
            size_t take = static_cast<size_t>(std::min<std::uint64_t>(m_remaining, bytes.size()));
            m_text.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            m_remaining -= take;
            if (m_remaining == 0) {
                m_step = ChunkStep::DataEnd;
                m_seen_cr = false;
            }
            break;
        }
        case ChunkStep::DataEnd: {
            // One optional '\r' and then '\n' must follow the data; a second '\r' or any other
            // byte makes the body malformed.
            char c = bytes.front();
            bytes.remove_prefix(1);
            if (c == '\r' && !m_seen_cr)
                m_seen_cr = true;
            else if (c == '\n')
                m_step = ChunkStep::Size;
            else
                m_state = State::Malformed;
            break;
        }
        }
    }
}

} // namespace kesta
