#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kervo::appserver {

// The text with its ASCII letters in lower case (header names and tokens compare so).
std::string asciiLowered(std::string_view s);

// A request as read from the wire: header names in lower case, the body de-chunked.
struct HttpRequest
{
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // the target up to "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddress;
    // The value of the first header of that (lower-case) name; empty when there is none.
    std::string header(std::string_view lowerName) const;
    bool hasHeader(std::string_view lowerName) const;
};

// What one request may hold.
struct HttpRequestLimits
{
    size_t maxBodyBytes = 8u * 1024u * 1024u; // after de-chunking
    size_t maxHeaderBytes = 64u * 1024u;      // request line and header lines; chunk trailers
    int maxHeaderLines = 200;
    size_t maxTargetBytes = 8192;
};

// Reads HTTP/1.x requests from the bytes of one connection, one after the other (keep-alive and
// pipelining), as they arrive in pieces of any size. It owns no socket and no clock: the
// connection appends what it reads to input() and calls advance().
//
// Strict on what could be read two ways by two readers (a proxy in front and this server): every
// line ends in CR LF; a CR, NUL or other control character (HTAB aside) inside a line, two
// Content-Length values that differ, Content-Length with Transfer-Encoding, two
// Transfer-Encoding headers, chunked on HTTP/1.0, a folded header line or a blank before a
// header's colon answer 400; a transfer coding other than a single "chunked" 501; a compressed
// body 415; a body over the limit 413; headers over their limits 431; a target over its limit
// 414; a version other than HTTP/1.0 and 1.1 505.
class HttpRequestParser
{
public:
    enum class Step {
        NeedMore, // what input() holds is not a whole request yet
        Head,     // the head of a request with a body is read; advance() again for the body
        Complete, // takeRequest() gives it; the parser is ready for the next one
        Refused,  // refusal() is the status to answer; nothing more is read on this connection
    };

    explicit HttpRequestParser(HttpRequestLimits limits = {});

    // The bytes read and not yet taken in; the connection appends to it.
    std::string &input() { return m_in; }
    const std::string &input() const { return m_in; }

    // Asked for every body byte before it is kept: a declared length at once, a chunk when its
    // size line arrives. False refuses the request with 503.
    void setBodyBudget(std::function<bool(size_t)> charge) { m_charge = std::move(charge); }

    // Takes in what input() holds, as far as it goes.
    Step advance();

    // A byte of the current request (blank lines before it aside) arrived.
    bool started() const;
    // Whether the connection stays open after the answer (from the version and "Connection").
    bool keepAlive() const { return m_keepAlive; }
    // "Expect: 100-continue" on a request with a body.
    bool expectContinue() const { return m_expectContinue; }
    // The declared length of the body; nothing for a chunked body or none.
    std::optional<size_t> contentLength() const { return m_length; }
    bool chunked() const { return m_chunked; }
    int refusal() const { return m_refusal; }
    // The request Complete announced; the next one may already be in input().
    HttpRequest takeRequest();

private:
    enum class Phase { Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Failed };

    Step refuse(int status);
    Step parseHead();
    Step parseBody();
    bool skipBlankLines(bool &failed);

    HttpRequestLimits m_limits;
    std::function<bool(size_t)> m_charge;
    std::string m_in;
    Phase m_phase = Phase::Headers;
    size_t m_scanned = 0; // of m_in, looked through for the end of the head
    int m_lines = 0;
    HttpRequest m_req;
    std::optional<size_t> m_length;
    bool m_chunked = false;
    bool m_keepAlive = true;
    bool m_expectContinue = false;
    size_t m_chunkLeft = 0;
    size_t m_trailerBytes = 0;
    int m_trailerLines = 0;
    int m_refusal = 0;
};

} // namespace kervo::appserver
