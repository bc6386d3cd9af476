// The HTTP client: `http` fetches one resource over plain TCP with GET or HEAD and gives back
// the response as it came (status line, header, body), a chunked body put back together.
//
// Every wait (connecting, sending, each read) is bounded by an idle time limit, so a server that
// never answers cannot hold the interpreter forever. User names and passwords never appear in
// messages, and the stack trace shows them masked.

#include "commands/http_response.h"
#include "commands/registry.h"
#include "core/numbers.h"
#include "incw/base64.h"
#include "incw/strings.h"
#include "platform/net.h"


#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace kesta {

namespace {

    // Largest number of bytes asked of one receive call; the reader copes with a response cut at
    // any point, so this bounds each read, not the response.
    constexpr size_t kReceiveBlock = 32768;
    // Host names longer than this are refused in build_request before any connection is tried.
    constexpr size_t kMaxHost = 256;
    constexpr double kDefaultTimeout = 30; // seconds without any progress before giving up
    constexpr const char* kUserAgent
        = "Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.1.22) Gecko/20090605 SeaMonkey/2.0.12";
    // Replaces the user information of the address and the values of -u and -p in the stack trace
    // entry.
    constexpr const char* kMask = "***";

    // Everything read from the command's words; build_request may still fill user and password
    // from the address, and port from it unless port_given is set.
    struct Request {
        std::string address;
        std::string port = "80";
        bool port_given = false; // by the third word, which overrides the address's port
        std::string variable;
        bool nocomplain = false;
        bool head = false;
        bool http10 = false;
        bool has_user = false;
        std::string user;
        std::string password;
        // Milliseconds; each connect, send and read waits at most this long, so only a stall ends
        // the command, however long the whole transfer takes.
        int timeout_ms = static_cast<int>(kDefaultTimeout * 1000);
    };

    // Reports a failure in printf style and returns Error. With -nocomplain the message is
    // formatted into a 1024-byte buffer, so a longer one is cut, and its trailing newlines are
    // dropped before it becomes the result.
    template<typename... Args>
    int fail(Interp* interp, const Request& request, const char* format, Args... args)
    {
        if (request.nocomplain) { // nothing shown or recorded; the message is the result, for catch
            char message[1024];
            std::snprintf(message, sizeof message, format, args...);
            std::string_view text = message;
            while (!text.empty() && text.back() == '\n')
                text.remove_suffix(1);
            set_result(interp, text);
            return Error;
        }
        return report_error(interp, format, args...);
    }

    // False on empty text, so an empty port after a colon is not taken as a port.
    bool all_digits(std::string_view text)
    {
        if (text.empty())
            return false;
        for (char c : text)
            if (c < '0' || c > '9')
                return false;
        return true;
    }

    // A port number 1 to 65535 written in decimal digits; 0 when it is none.
    long port_number(std::string_view text)
    {
        // More than five digits can never be a port, and refusing them first keeps strtol away
        // from long digit runs; '0' and '65536' both give 0, '080' gives 80.
        if (!all_digits(text) || text.size() > 5)
            return 0;
        long port = std::strtol(std::string(text).c_str(), nullptr, 10);
        return port <= 65535 ? port : 0;
    }

    bool has_scheme(std::string_view address, std::string_view scheme)
    {
        return address.size() >= scheme.size() && equal_nocase(address.substr(0, scheme.size()), scheme);
    }

    // Turns each '%' followed by two hexadecimal digits into that byte and keeps any other '%' as
    // it is, e.g. 'a%2Fb' gives 'a/b' while '100%' stays '100%'.
    std::string percent_decoded(std::string_view text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 && hex_digit_value(text[i + 2]) >= 0) {
                out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }

    // Where the user information ("user:password@") of an address ends, after the scheme; npos
    // when there is none.
    size_t user_info_end(std::string_view rest)
    {
        // Only the part before the first '/' can hold user information, and the last '@' in it
        // ends that information, so 'a@b@host/x@y' yields 3, the position of the second '@'.
        std::string_view authority = rest.substr(0, rest.find('/'));
        size_t at = authority.rfind('@');
        return at;
    }

    std::string_view after_scheme(std::string_view address)
    {
        if (has_scheme(address, "http://"))
            address.remove_prefix(7);
        return address;
    }

    // The words of the command as the stack trace shows them, credentials masked.
    std::string masked_trace_entry(int argc, char** argv)
    {
        // The words are copied so masking leaves argv, which the command still reads afterwards,
        // untouched.
        std::vector<std::string> words(argv, argv + argc);
        if (argc > 1) {
            std::string_view rest = words[1];
            if (size_t scheme = rest.find("://"); scheme != std::string_view::npos)
                rest.remove_prefix(scheme + 3); // whatever the scheme, even one refused
            size_t at = user_info_end(rest);
            if (at != std::string_view::npos) {
                size_t start = words[1].size() - rest.size();
                words[1].replace(start, at, kMask);
            }
        }
        // From the third word on, the word after each -u or -p is masked and then skipped, so a
        // masked value is never itself read as an option.
        for (int i = 2; i + 1 < argc; ++i)
            if (words[i] == "-u" || words[i] == "-p")
                words[++i] = kMask;
        // The same shape as the evaluator's entries: name, then each word in braces, cut at 80.
        std::string entry = words[0].substr(0, 80);
        entry += ' ';
        for (int i = 1; i < argc; ++i) {
            if (i > 1)
                entry += ' ';
            entry += '{';
            entry.append(words[i].substr(0, 80));
            if (words[i].size() > 79)
                entry += "...";
            entry += '}';
        }
        return entry;
    }

    // Rewrites the newest stack trace entry only when tracing is on and that entry begins with
    // this command's name and a space, so another command's entry is left alone.
    void mask_stack_trace(int argc, char** argv)
    {
        ProcessState& ps = process();
        if (!ps.options.stacktrace || ps.stack_trace.empty())
            return;
        std::string& entry = ps.stack_trace.back(); // this command's own entry
        std::string prefix = std::string(argv[0]).substr(0, 80) + ' ';
        if (entry.compare(0, prefix.size(), prefix) == 0)
            entry = masked_trace_entry(argc, argv);
    }

    // Reads the words after the address. Returns Ok, or the code of a reported error.
    int read_words(Interp* interp, int argc, char** argv, Request& request)
    {
        request.address = argv[1];
        // -nocomplain is sought in a first pass so it also quiets errors in words before it: 'http
        // addr 99999 -nocomplain' gives the invalid port message as its result without reporting
        // it.
        for (int i = 2; i < argc; ++i)
            if (equal_nocase(argv[i], "-nocomplain"))
                request.nocomplain = true;
        for (int i = 2; i < argc; ++i) {
            std::string_view word = argv[i];
            if (word.empty() || word == "-" || equal_nocase(word, "-nocomplain")) // "-" holds a place
                continue;
            if (word == "-head") {
                request.head = true;
            } else if (word == "-1") {
                request.http10 = true;
            } else if (word == "-u" || word == "-p" || word == "-timeout") {
                if (i + 1 >= argc)
                    return fail(interp, request, "%s: Option %s needs a value\n", argv[0], argv[i]);
                std::string_view value = argv[++i];
                if (word == "-u") {
                    request.user = value;
                    request.has_user = true;
                } else if (word == "-p") {
                    request.password = value;
                } else {
                    char* end = nullptr;
                    // end must reach the end of the word, so '5s' is refused; the value is kept as
                    // whole milliseconds rounded up, so 0.0001 seconds becomes 1 ms, never 0.
                    double seconds = std::strtod(argv[i], &end);
                    if (value.empty() || *end || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400)
                        return fail(interp, request, "%s: Invalid timeout '%s' (seconds above 0, at most 86400)\n",
                                    argv[0], argv[i]);
                    request.timeout_ms = static_cast<int>(std::ceil(seconds * 1000));
                }
            } else if (i == 2 && all_digits(word)) {
                long port = port_number(word);
                if (!port)
                    return fail(interp, request, "%s: Invalid port '%s'\n", argv[0], argv[i]);
                request.port = std::to_string(port);
                request.port_given = true;
            } else if (i == 3 && word.front() != '-') {
                request.variable = word;
            } else if (word.front() == '-') {
                return fail(interp, request, "%s: Unknown option '%s'\n", argv[0], argv[i]);
            } else {
                return fail(interp, request, "%s: Unexpected argument %d\n", argv[0], i); // not shown: it may be secret
            }
        }
        return Ok;
    }

    bool has_control_character(std::string_view text)
    {
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return true;
        return false;
    }

    // Builds the request text and finds host and port. Returns Ok, or the code of a reported error.
    int build_request(Interp* interp, const char* command, Request& request, std::string& host, std::string& text)
    {
        std::string_view address = request.address;
        if (has_scheme(address, "https://"))
            return fail(interp, request, "%s: %s is not supported\n", command, "https");
        if (has_scheme(address, "ftp://"))
            return fail(interp, request, "%s: %s is not supported\n", command, "ftp");
        std::string_view rest = after_scheme(address);
        // Trailing line breaks are dropped first, so an address ending in CR or LF is still
        // accepted while any control character left inside it is refused.
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
            rest.remove_suffix(1);
        if (has_control_character(rest)) // a line break inside would add lines to the request
            return fail(interp, request, "%s: Invalid character in address\n", command);

        // "user:password@" before the host gives the credentials, unless -u gave them.
        if (size_t at = user_info_end(rest); at != std::string_view::npos) {
            // Credentials from -u win over those in the address; either way the user information
            // is removed from rest before the host is read.
            if (!request.has_user) {
                std::string_view info = rest.substr(0, at);
                // The first ':' splits user from password, so a password may itself hold ':'. E.g.
                // 'me:p%40ss@host:8080/x' gives user 'me', password 'p@ss', host 'host', port 8080
                // and path '/x'.
                size_t colon = info.find(':');
                request.user = percent_decoded(info.substr(0, colon));
                request.has_user = true;
                if (colon != std::string_view::npos)
                    request.password = percent_decoded(info.substr(colon + 1));
            }
            rest.remove_prefix(at + 1);
        }

        // The host ends at the first ':' or '/', or at the end of rest when there is neither.
        size_t host_end = rest.find_first_of(":/");
        host = rest.substr(0, host_end);
        if (host.size() > kMaxHost)
            return fail(interp, request, "%s: Host name longer than %zu characters\n", command, kMaxHost);
        std::string_view path = "/";
        if (size_t slash = rest.find('/'); slash != std::string_view::npos)
            path = rest.substr(slash);
        if (host_end != std::string_view::npos && rest[host_end] == ':') {
            std::string_view port_text = rest.substr(host_end + 1);
            port_text = port_text.substr(0, port_text.find('/'));
            // A port that is not all digits, such as the empty one in 'host:/x', is passed over
            // and the default or given port stays.
            if (all_digits(port_text)) {
                long port = port_number(port_text);
                if (!port)
                    return fail(interp, request, "%s: Invalid port '%.*s'\n", command,
                                static_cast<int>(port_text.size()), port_text.data());
                if (!request.port_given)
                    request.port = std::to_string(port);
            }
        }

        text = request.head ? "HEAD " : "GET ";
        text += path;
        std::string authorization;
        // Basic authorization is sent only for a non-empty user; an empty password also leaves out
        // the ':'.
        if (request.has_user && !request.user.empty()) {
            std::string credentials = request.user;
            if (!request.password.empty())
                credentials += ":" + request.password;
            std::string encoded = base64_encode(credentials);
            if (!encoded.empty())
                authorization = "Authorization: Basic " + encoded + "\r\n";
        }
        // An HTTP/1.0 request carries no Host or User-Agent lines, only the optional
        // authorization.
        if (request.http10) {
            text += " HTTP/1.0\r\n" + authorization + "\r\n";
            return Ok;
        }
        text += " HTTP/1.1\r\nHost: " + host + "\r\n";
        text += std::string("User-Agent: ") + kUserAgent + "\r\n";
        text += authorization;
        text += "\r\n";
        return Ok;
    }

    // Timeout as shown in messages, e.g. 30000 ms gives '30' and 1500 ms gives '1.5'.
    std::string seconds_text(int ms)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", ms / 1000.0);
        return buffer;
    }

    // http address ?port? ?varName? ?-nocomplain? ?-head? ?-1? ?-u user? ?-p password? ?-timeout seconds?
    int kestaCommandHttp(Interp* interp, int argc, char** argv, void*)
    {
        // Masking comes first so the trace entry is masked whichever error ends the command.
        mask_stack_trace(argc, argv);
        Request request;
        if (int code = read_words(interp, argc, argv, request); code != Ok)
            return code;
        std::string host, text;
        if (int code = build_request(interp, argv[0], request, host, text); code != Ok)
            return code;

        std::unique_ptr<platform::Connection> connection;
        int error = 0;
        // Each failure kind has its own message; error carries the platform's code where one is
        // known.
        switch (platform::Connection::open(host, request.port, request.timeout_ms, connection, error)) {
        case platform::ConnectStatus::Connected:
            break;
        case platform::ConnectStatus::ResolveFailed:
            return fail(interp, request, "http: Connect failed with socket error %d\n", error);
        case platform::ConnectStatus::SocketFailed:
            return fail(interp, request, "%s: Socket failed with error %ld\n", argv[0], static_cast<long>(error));
        case platform::ConnectStatus::Unreachable:
            return fail(interp, request, "%s: Unable to connect to server '%s'\n", argv[0], host.c_str());
        }

        platform::Transfer sent = connection->send_all(text, request.timeout_ms, error);
        if (sent == platform::Transfer::TimedOut)
            return fail(interp, request, "%s: Could not send to server '%s' for %s seconds\n", argv[0], host.c_str(),
                        seconds_text(request.timeout_ms).c_str());
        if (sent != platform::Transfer::Done)
            return fail(interp, request, "%s: Send failed. error %d\n", argv[0], error);

        HttpResponseReader reader(request.head);
        std::string block;
        // Stops when the reader finds the response complete or malformed; a body framed by the
        // close of the connection only ends through the break below.
        while (!reader.finished()) {
            block.clear();
            platform::Transfer got = connection->receive(block, kReceiveBlock, request.timeout_ms, error);
            if (got == platform::Transfer::TimedOut)
                return fail(interp, request, "%s: No data from server '%s' for %s seconds\n", argv[0], host.c_str(),
                            seconds_text(request.timeout_ms).c_str());
            if (got != platform::Transfer::Done)
                break; // the server closed early, or the connection broke: what arrived is kept
            reader.feed(block);
        }
        // The connection is closed before any result or variable is set.
        connection.reset();
        if (reader.state() == HttpResponseReader::State::Malformed)
            return fail(interp, request, "%s: Malformed chunked body from server '%s'\n", argv[0], host.c_str());
        // A response with no bytes at all is an error even though the transfer did not fail.
        if (reader.text().empty())
            return fail(interp, request, "%s: Unknown %s\n", argv[0], "Error");
        // With a variable name the response goes into that variable and the command's result is
        // empty.
        if (!request.variable.empty()) {
            if (int code = set_var(interp, request.variable, reader.text()); code != Ok)
                return code;
            set_result(interp, "");
            return Ok;
        }
        set_result(interp, reader.text());
        return Ok;
    }

    const CommandEntry kHttpTable[] = {
        { "http", kestaCommandHttp, 2, -1 },
    };

} // namespace

extern const CommandFamily kHttpCommands { kHttpTable };

} // namespace kesta
