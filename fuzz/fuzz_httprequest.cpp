// The server's HTTP request parser: the bytes of one connection, read whole and read in pieces
// of every size. Both readings must give the same requests and the same refusal (a request
// split across reads is the same request), every request within its limits, every refusal a
// status the server knows. The first byte picks the sizes of the pieces.
#include "http/httprequestparser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using kervo::appserver::HttpRequest;
using kervo::appserver::HttpRequestLimits;
using kervo::appserver::HttpRequestParser;

namespace {

// Small limits, so that the fuzzer reaches them.
HttpRequestLimits limits()
{
    HttpRequestLimits l;
    l.maxBodyBytes = 4096;
    l.maxHeaderBytes = 2048;
    l.maxHeaderLines = 16;
    l.maxTargetBytes = 256;
    return l;
}

struct Outcome
{
    std::vector<std::string> requests; // each flattened
    int refusal = 0;
    bool operator==(const Outcome &) const = default;
};

std::string flatten(const HttpRequest &r, bool keepAlive)
{
    std::string out = r.method + '\n' + r.target + '\n' + r.path + '\n' + (keepAlive ? "K" : "C");
    for (const auto &[name, value] : r.headers)
        out += '\n' + name + ':' + value;
    return out + "\n\n" + r.body;
}

void check(const HttpRequest &r, const HttpRequestLimits &l)
{
    if (r.method.empty() || r.target.empty() || r.target[0] != '/' ||
        r.target.size() > l.maxTargetBytes || r.body.size() > l.maxBodyBytes ||
        r.headers.size() > size_t(l.maxHeaderLines))
        std::abort();
    for (const auto &[name, value] : r.headers)
        for (char c : name + value)
            if (c == '\r' || c == '\n' || c == '\0')
                std::abort();
}

// Feeds the bytes in pieces of the given sizes (0: all at once); takes every request.
Outcome read(const std::string &bytes, uint8_t pieceSeed)
{
    const HttpRequestLimits l = limits();
    HttpRequestParser parser(l);
    Outcome out;
    size_t pos = 0;
    unsigned seed = pieceSeed;
    while (pos < bytes.size()) {
        size_t piece = bytes.size() - pos;
        if (pieceSeed != 0) {
            seed = seed * 1103515245u + 12345u;
            piece = std::min<size_t>(piece, 1 + (seed >> 16) % 97);
        }
        parser.input().append(bytes, pos, piece);
        pos += piece;
        for (;;) {
            const HttpRequestParser::Step step = parser.advance();
            if (step == HttpRequestParser::Step::NeedMore)
                break;
            if (step == HttpRequestParser::Step::Refused) {
                out.refusal = parser.refusal();
                switch (out.refusal) {
                case 400:
                case 413:
                case 414:
                case 415:
                case 431:
                case 501:
                case 505:
                    break;
                default:
                    std::abort();
                }
                return out;
            }
            if (step == HttpRequestParser::Step::Complete) {
                const bool keepAlive = parser.keepAlive();
                const HttpRequest r = parser.takeRequest();
                check(r, l);
                out.requests.push_back(flatten(r, keepAlive));
            }
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const Outcome whole = read(bytes, 0);
    const Outcome pieces = read(bytes, uint8_t(data[0] | 1));
    if (!(whole == pieces))
        std::abort();
    return 0;
}
