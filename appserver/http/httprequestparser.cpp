/*
 * An incremental HTTP/1.0 and 1.1 request parser working on the buffered input m_in. Each
 * advance() call runs the current phase and reports NeedMore, Head (the head is parsed and a body
 * follows), Complete, or Refused, with the status kept in m_refusal. parseHead checks the request
 * line and header fields and settles how the body is framed: a content length, chunked transfer
 * coding, or no body. parseBody then gathers a fixed-length or chunked body and checks the
 * trailers and drops them. takeRequest hands over the finished request and resets the per-request
 * state, while any pipelined bytes left in m_in start the next request.
 */
#include "http/httprequestparser.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kervo::appserver {

namespace {

// A chunk-size line (size and extensions) longer than this is refused.
constexpr size_t kChunkLineMax = 1024;

bool isTokenChar(char c)
{
    // The token characters of HTTP field names and methods.
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    // The NUL check is needed because strchr would match the terminating NUL of the set.
    return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// A control character that has no place inside a line: everything below 0x20 but HTAB, and DEL.
bool isControl(char c)
{
    // Cast so that bytes of 0x80 and above, as in UTF-8 text, are never negative and never count
    // as control characters.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7f;
}

bool hasControl(std::string_view s)
{
    return std::any_of(s.begin(), s.end(), isControl);
}

std::string_view trimmed(std::string_view s)
{
    // Strips only space and HTAB, the optional whitespace HTTP allows around a value.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// "name: value" with a token for the name and no control character in the value.
bool splitHeaderLine(std::string_view line, std::string_view &name, std::string_view &value)
{
    const size_t colon = line.find(':');
    // A line without a colon, or with an empty name as in ": x", is refused.
    if (colon == std::string_view::npos || colon == 0)
        return false;
    name = line.substr(0, colon);
    // Also refuses folded lines and blanks before the colon.
    if (!std::all_of(name.begin(), name.end(), isTokenChar))
        return false;
    value = line.substr(colon + 1);
    if (hasControl(value))
        return false;
    // The control check runs before trimming, so a HTAB inside the value passes and one at either
    // end is trimmed away.
    value = trimmed(value);
    return true;
}

} // namespace

std::string asciiLowered(std::string_view s)
{
    std::string out(s);
    // Only ASCII letters change, so bytes of 0x80 and above are left as they are whatever the
    // locale.
    for (char &c : out)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

std::string HttpRequest::header(std::string_view lowerName) const
{
    // Names are stored lower-cased, so callers must pass lower case. The first match wins, and a
    // missing header reads as an empty string, indistinguishable from an empty value; hasHeader
    // tells the two apart.
    for (const auto &[name, value] : headers)
        if (name == lowerName)
            return value;
    return {};
}

bool HttpRequest::hasHeader(std::string_view lowerName) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first == lowerName; });
}

HttpRequestParser::HttpRequestParser(HttpRequestLimits limits)
    : m_limits(limits)
{
}

bool HttpRequestParser::started() const
{
    // True as soon as any byte of a request is buffered or its head has been read.
    return m_phase != Phase::Headers || !m_in.empty();
}

HttpRequestParser::Step HttpRequestParser::refuse(int status)
{
    // Failed is not reset by takeRequest, so every later advance() answers Refused. The buffered
    // input is dropped with it.
    m_phase = Phase::Failed;
    m_refusal = status;
    m_in.clear();
    m_req = HttpRequest();
    return Step::Refused;
}

HttpRequest HttpRequestParser::takeRequest()
{
    HttpRequest out = std::move(m_req);
    m_req = HttpRequest();
    // Only a completed request returns the parser to Headers. The input is kept, since it may
    // already hold the next request.
    if (m_phase == Phase::Done)
        m_phase = Phase::Headers;
    m_scanned = 0;
    m_lines = 0;
    m_length.reset();
    m_chunked = false;
    m_expectContinue = false;
    m_chunkLeft = 0;
    m_trailerBytes = 0;
    m_trailerLines = 0;
    return out;
}

HttpRequestParser::Step HttpRequestParser::advance()
{
    switch (m_phase) {
    case Phase::Headers:
        return parseHead();
    case Phase::Body:
    case Phase::ChunkSize:
    case Phase::ChunkData:
    case Phase::ChunkEnd:
    case Phase::Trailers:
        return parseBody();
    case Phase::Done:
        return Step::Complete;
    case Phase::Failed:
        return Step::Refused;
    }
    // Reached only for a value outside the enum.
    return Step::NeedMore;
}

// Empty lines (CR LF) before a request are allowed and dropped; false while one is cut short.
bool HttpRequestParser::skipBlankLines(bool &failed)
{
    // "\r\n\r\nGET" loses its first 4 bytes and returns true. A bare "\n", or "\r" followed by
    // anything but "\n", sets failed. A lone trailing "\r" is kept and returns false to wait for
    // its "\n".
    failed = false;
    size_t i = 0;
    while (i < m_in.size()) {
        if (m_in[i] == '\n') {
            failed = true;
            return false;
        }
        if (m_in[i] != '\r')
            break;
        if (i + 1 >= m_in.size())
            break;
        if (m_in[i + 1] != '\n') {
            failed = true;
            return false;
        }
        i += 2;
    }
    m_in.erase(0, i);
    return !(m_in.size() == 1 && m_in[0] == '\r');
}

HttpRequestParser::Step HttpRequestParser::parseHead()
{
    // Blank lines are skipped only before any of the head has been scanned, so they are never
    // stripped from inside a head.
    if (m_scanned == 0) {
        bool failed = false;
        const bool whole = skipBlankLines(failed);
        if (failed)
            return refuse(400);
        if (!whole || m_in.empty())
            return Step::NeedMore;
    }
    size_t end = std::string::npos;
    size_t i = m_scanned;
    for (; i < m_in.size(); ++i) {
        // The whole head, its empty line included, within the limit.
        if (i >= m_limits.maxHeaderBytes)
            return refuse(431);
        if (m_in[i] != '\n')
            continue;
        // Every line ends in CR LF: a bare LF is read as a line end by some and not by others.
        if (i == 0 || m_in[i - 1] != '\r')
            return refuse(400);
        // The request line counts as a line too, hence the +1.
        if (++m_lines > m_limits.maxHeaderLines + 1)
            return refuse(431);
        // The head ends at an LF whose line holds nothing but its CR. In "GET / HTTP/1.1\r\n\r\n"
        // the LF at index 17 has "\r" at 16 and "\n" at 15, so end is 18.
        if (i >= 3 && m_in[i - 2] == '\n') {
            end = i + 1;
            break;
        }
    }
    // Scanning resumes here when more bytes arrive; m_lines keeps its count for the same reason.
    m_scanned = i;
    if (end == std::string::npos) {
        if (m_in.size() > m_limits.maxHeaderBytes)
            return refuse(431);
        return Step::NeedMore;
    }
    if (end > m_limits.maxHeaderBytes)
        return refuse(431);

    // The lines without their CR LF; the last two bytes before end are the empty line's.
    std::vector<std::string_view> lines;
    // The final CR LF is left out. Every remaining line ends in CR LF, so eol is always found, and
    // eol - 1 drops the CR.
    std::string_view rest(m_in.data(), end - 2);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        lines.push_back(rest.substr(0, eol - 1));
        rest.remove_prefix(eol + 1);
    }
    HttpRequest &req = m_req;
    req = HttpRequest();

    // Request line: method SP target SP version.
    const std::string_view rl = lines[0];
    if (hasControl(rl))
        return refuse(400);
    // Exactly two single spaces are allowed. Extra spaces or a tab as separator give 400.
    const size_t sp1 = rl.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : rl.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos ||
        rl.find(' ', sp2 + 1) != std::string_view::npos)
        return refuse(400);
    const std::string_view method = rl.substr(0, sp1);
    const std::string_view target = rl.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = rl.substr(sp2 + 1);
    if (method.empty() || !std::all_of(method.begin(), method.end(), isTokenChar))
        return refuse(400);
    if (target.size() > m_limits.maxTargetBytes)
        return refuse(414);
    // Only origin-form targets are accepted; an absolute URL or "*" gets 400.
    if (target.empty() || target[0] != '/')
        return refuse(400);
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return refuse(version.substr(0, 5) == "HTTP/" ? 505 : 400);
    req.method = std::string(method);
    req.target = std::string(target);
    // The path is the raw target up to the first '?', not percent-decoded.
    req.path = req.target.substr(0, req.target.find('?'));

    int transferEncodings = 0;
    for (size_t k = 1; k < lines.size(); ++k) {
        std::string_view name, value;
        // A CR inside a line, a NUL or another control character in a value: 400.
        if (!splitHeaderLine(lines[k], name, value))
            return refuse(400);
        std::string lowerName = asciiLowered(name);
        if (lowerName == "transfer-encoding")
            ++transferEncodings;
        // Headers keep their order and any duplicates, with values as sent.
        req.headers.emplace_back(std::move(lowerName), std::string(value));
    }
    const bool http11 = version == "HTTP/1.1";
    // Only the head is consumed; any body bytes stay at the front of m_in.
    m_in.erase(0, end);
    m_scanned = 0;
    m_lines = 0;

    const std::string connection = asciiLowered(req.header("connection"));
    // HTTP/1.1 keeps the connection unless "close" appears anywhere in Connection, while HTTP/1.0
    // keeps it only with "keep-alive". Both are substring matches.
    m_keepAlive = http11 ? connection.find("close") == std::string::npos
                         : connection.find("keep-alive") != std::string::npos;
    for (const auto &[name, value] : req.headers)
        if (name == "content-encoding" && !value.empty() && asciiLowered(value) != "identity")
            return refuse(415);
    m_length.reset();
    for (const auto &[name, value] : req.headers) {
        if (name != "content-length")
            continue;
        size_t n = 0;
        // Each Content-Length must be plain decimal digits, and all of them must agree. "10" twice
        // passes, while "10, 10" stops at the comma and gets 400, and a value too big for size_t
        // gets 413.
        const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
        if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() ||
            (m_length && *m_length != n))
            return refuse(r.ec == std::errc::result_out_of_range ? 413 : 400);
        m_length = n;
    }
    m_expectContinue = asciiLowered(req.header("expect")) == "100-continue";
    m_chunked = false;
    if (transferEncodings > 0) {
        // Two headers (say chunked, then identity) may be read as two different bodies; HTTP/1.0
        // has no transfer codings; a length beside one is a smuggling attempt.
        if (transferEncodings > 1 || !http11 || m_length)
            return refuse(400);
        // Only a single, exactly "chunked" coding is taken, with case ignored; "gzip, chunked"
        // gets 501.
        if (asciiLowered(req.header("transfer-encoding")) != "chunked")
            return refuse(501);
        m_chunked = true;
        m_trailerBytes = 0;
        m_trailerLines = 0;
        m_phase = Phase::ChunkSize;
        // Head lets the caller answer an expected 100-continue before the body. A chunked body's
        // size is checked chunk by chunk.
        return Step::Head;
    }
    if (m_length && *m_length > 0) {
        if (*m_length > m_limits.maxBodyBytes)
            return refuse(413);
        // The whole declared length is offered to m_charge at once, and a refusal gets 503.
        if (m_charge && !m_charge(*m_length))
            return refuse(503);
        req.body.reserve(*m_length);
        m_phase = Phase::Body;
        return Step::Head;
    }
    // Without a body there is nothing to continue to, so a 100-continue expectation is dropped.
    // Content-Length 0 ends here too.
    m_expectContinue = false;
    m_phase = Phase::Done;
    return Step::Complete;
}

HttpRequestParser::Step HttpRequestParser::parseBody()
{
    HttpRequest &req = m_req;
    size_t pos = 0;
    // What was taken in goes from the front of the input once, whatever the return.
    struct Consume
    {
        std::string &in;
        size_t &pos;
        HttpRequestParser *self;
        // refuse has already emptied m_in, so nothing is erased after a failure.
        ~Consume()
        {
            if (self->m_phase != Phase::Failed)
                in.erase(0, pos);
        }
    } consume{m_in, pos, this};

    for (;;) {
        const std::string_view in = std::string_view(m_in).substr(pos);
        switch (m_phase) {
        case Phase::Body: {
            // Takes no more than the declared length, so bytes of a pipelined next request stay in
            // the input.
            const size_t n = std::min(*m_length - req.body.size(), in.size());
            req.body.append(in.data(), n);
            pos += n;
            if (req.body.size() < *m_length)
                return Step::NeedMore;
            m_phase = Phase::Done;
            return Step::Complete;
        }
        case Phase::ChunkSize: {
            const size_t eol = in.find('\n');
            if (eol == std::string_view::npos) {
                // Bounds how much of a chunk-size line is buffered while its LF has not yet
                // arrived.
                if (in.size() > kChunkLineMax)
                    return refuse(400);
                return Step::NeedMore;
            }
            if (eol > kChunkLineMax || eol == 0 || in[eol - 1] != '\r')
                return refuse(400);
            const std::string_view whole = in.substr(0, eol - 1);
            if (hasControl(whole))
                return refuse(400);
            const std::string_view line = trimmed(whole.substr(0, whole.find(';')));
            size_t size = 0;
            // Extensions after ';' are ignored and the size is hex; "1a;x=y" gives 26. At most 8
            // digits keeps a size below 2^32.
            const auto r = std::from_chars(line.data(), line.data() + line.size(), size, 16);
            if (line.empty() || line.size() > 8 || r.ec != std::errc() ||
                r.ptr != line.data() + line.size())
                return refuse(400);
            pos += eol + 1;
            if (size == 0) {
                m_phase = Phase::Trailers;
            } else {
                // The running body total is checked before the chunk's data arrives, and each
                // chunk is offered to m_charge separately.
                if (req.body.size() + size > m_limits.maxBodyBytes)
                    return refuse(413);
                if (m_charge && !m_charge(size))
                    return refuse(503);
                m_chunkLeft = size;
                m_phase = Phase::ChunkData;
            }
            break;
        }
        case Phase::ChunkData: {
            const size_t n = std::min(m_chunkLeft, in.size());
            req.body.append(in.data(), n);
            pos += n;
            m_chunkLeft -= n;
            if (m_chunkLeft > 0)
                return Step::NeedMore;
            m_phase = Phase::ChunkEnd;
            break;
        }
        case Phase::ChunkEnd:
            // A lone "\r" may still be followed by "\n", so it waits; any other byte is refused.
            if (in.size() < 2)
                return in.empty() || in[0] == '\r' ? Step::NeedMore : refuse(400);
            if (in[0] != '\r' || in[1] != '\n')
                return refuse(400);
            pos += 2;
            m_phase = Phase::ChunkSize;
            break;
        case Phase::Trailers: {
            const size_t eol = in.find('\n');
            if (eol == std::string_view::npos) {
                // Trailers get the head's byte and line limits of their own, and even an
                // unfinished line counts against them.
                if (m_trailerBytes + in.size() > m_limits.maxHeaderBytes)
                    return refuse(431);
                return Step::NeedMore;
            }
            m_trailerBytes += eol + 1;
            if (m_trailerBytes > m_limits.maxHeaderBytes ||
                ++m_trailerLines > m_limits.maxHeaderLines)
                return refuse(431);
            if (eol == 0 || in[eol - 1] != '\r')
                return refuse(400);
            const std::string_view line = in.substr(0, eol - 1);
            pos += eol + 1;
            // The empty line ends the request.
            if (line.empty()) {
                m_phase = Phase::Done;
                return Step::Complete;
            }
            // Trailers are read and dropped, but only well-formed ones.
            std::string_view name, value;
            if (!splitHeaderLine(line, name, value))
                return refuse(400);
            break;
        }
        default:
            return m_phase == Phase::Done ? Step::Complete : Step::NeedMore;
        }
    }
}

} // namespace kervo::appserver
