// Load on the application server: N clients for T seconds, each signed in as a demo dealer,
// mixing stock searches, basket adds, basket loads, orders and statements as the client makes
// them; prints calls per second and p50/p99 per method. With --hostile it also holds idle and
// slowloris connections open (reopening those the server closes) while it measures; --crowd N
// adds a crowd of N loopback addresses (127.0.3.x) holding --per-address slowloris connections
// each. --probe adds a well-behaved client from 127.0.0.1 that makes an EchoString on a new
// connection every 50 ms and counts how it was answered (200, refused with 503 or 429, reset or
// closed without an answer, no answer within 10 s) with the p50/p99 of its answers.
//
//   load [--clients 8] [--seconds 20] [--hostile] [--idle 500] [--slow 50]
//        [--crowd 0] [--per-address 64] [--probe] [--server host:port]
//
// Without --server it serves the demo database itself, in this process.
#include "testserver.h"

#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace kervo;
using Clock = std::chrono::steady_clock;

namespace {

struct Options
{
    int clients = 8;
    int seconds = 20;
    bool hostile = false;
    int idle = 500;
    int slow = 50;
    int crowd = 0;
    int perAddress = 64;
    bool probe = false;
    std::string host = "127.0.0.1";
    int port = 0;
};

const char *const kMethods[] = {"StokAraKervo",  "SepetEkle",      "SepetVer",
                                "SiparisKaydet", "CariEkstreVer2", "EchoString"};
const char *const kWords[] = {"fren",   "balata", "filtre", "yağ",   "amortisör",
                              "rulman", "conta",  "buji",   "kayış", "far"};

struct Samples
{
    std::mutex mutex;
    std::map<std::string, std::vector<double>> ms;
    std::map<std::string, int> errors;
};

void client(const Options &o, const QString &user, int carino, std::atomic<bool> &stop,
            Samples &samples, unsigned seed)
{
    auto c = std::make_unique<Connection>();
    c->setParam(QStringLiteral("HostName"), QString::fromStdString(o.host));
    c->setParam(QStringLiteral("Port"), QString::number(o.port));
    c->open();
    std::unique_ptr<TSonucBilgisi> record = TestServer::signIn(*c, user);
    TServerMethods1Client api(*c);
    auto session = [&] {
        auto s = std::make_unique<TSonucBilgisi>();
        s->Kopyala(*record);
        return s;
    };
    std::mt19937 rng(seed);
    std::map<std::string, std::vector<double>> mine;
    std::map<std::string, int> failed;
    while (!stop.load()) {
        const int pick = int(rng() % 100);
        // Searches and basket loads are what dealers do most; orders least.
        const char *method = pick < 40   ? "StokAraKervo"
                             : pick < 60 ? "SepetEkle"
                             : pick < 78 ? "SepetVer"
                             : pick < 83 ? "SiparisKaydet"
                             : pick < 93 ? "CariEkstreVer2"
                                         : "EchoString";
        const auto start = Clock::now();
        try {
            if (!std::strcmp(method, "StokAraKervo")) {
                api.StokAraKervo(QString::fromUtf8(kWords[rng() % 10]), session());
            } else if (!std::strcmp(method, "SepetEkle")) {
                api.SepetEkle(session(), carino, int(1 + rng() % 300), {}, {}, 1 + rng() % 3, 18, 0,
                              0, 0, 0);
            } else if (!std::strcmp(method, "SepetVer")) {
                api.SepetVer(carino);
            } else if (!std::strcmp(method, "SiparisKaydet")) {
                api.SiparisKaydet(session(), carino, 2, 1, QStringLiteral("yük testi"),
                                  record->Sirano(), 1);
            } else if (!std::strcmp(method, "CariEkstreVer2")) {
                // The statement of the demo's year (OLE dates of 1 January and 31 December 2022).
                api.CariEkstreVer2(carino, 44562.0, 44926.0);
            } else {
                api.EchoString(QStringLiteral("yük"));
            }
        } catch (const std::exception &e) {
            if (failed[method]++ == 0)
                std::fprintf(stderr, "load: %s: %s\n", method, e.what());
            continue;
        }
        mine[method].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::lock_guard lock(samples.mutex);
    for (auto &[m, v] : mine)
        samples.ms[m].insert(samples.ms[m].end(), v.begin(), v.end());
    for (auto &[m, n] : failed)
        samples.errors[m] += n;
}

int connectFrom(const std::string &from, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in s{};
    s.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &s.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr *>(&s), sizeof s);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    return fd;
}

// Holds idle connections (connected, silent) and slowloris ones (a header byte a second),
// each group spread over loopback addresses of its own, 40 to an address, and the crowd's
// slowloris connections, perAddress to an address; reopens what the server closes. Counts the
// reopenings.
void hostile(const Options &o, std::atomic<bool> &stop, std::atomic<long> &reopened)
{
    struct Held
    {
        int fd;
        std::string from;
        bool slow;
    };
    std::vector<Held> held;
    for (int i = 0; i < o.idle + o.slow; ++i) {
        const bool slow = i >= o.idle;
        const std::string from = "127.0." + std::string(slow ? "2." : "1.") +
                                 std::to_string(2 + (slow ? i - o.idle : i) / 40);
        held.push_back({connectFrom(from, o.port), from, slow});
    }
    for (int a = 0; a < o.crowd; ++a) {
        const std::string from = "127.0.3." + std::to_string(2 + a);
        for (int i = 0; i < o.perAddress; ++i)
            held.push_back({connectFrom(from, o.port), from, true});
    }
    auto lastTick = Clock::now();
    std::vector<pollfd> fds;
    while (!stop.load()) {
        fds.clear();
        for (const Held &h : held)
            fds.push_back({h.fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 100);
        for (size_t i = 0; i < held.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            if (::recv(held[i].fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
                continue;
            ::close(held[i].fd);
            held[i].fd = connectFrom(held[i].from, o.port);
            ++reopened;
        }
        if (Clock::now() - lastTick >= std::chrono::seconds(1)) {
            lastTick = Clock::now();
            static const char kHead[] =
                "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\n";
            static size_t pos = 0;
            for (Held &h : held)
                if (h.slow)
                    (void)::send(h.fd, kHead + pos % (sizeof kHead - 1), 1,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
            ++pos;
        }
    }
    for (const Held &h : held)
        ::close(h.fd);
}

// How the well-behaved client's calls were answered.
struct Probe
{
    std::vector<double> ms; // of the calls answered 200
    int answered = 0;
    int busy = 0;    // 503
    int tooMany = 0; // 429
    int other = 0;   // another status
    int dropped = 0; // reset or closed without an answer, or no connection
    int silent = 0;  // nothing within 10 s
};

// An EchoString on a new connection from 127.0.0.1 every 50 ms.
void probe(const Options &o, std::atomic<bool> &stop, Probe &out)
{
    static const std::string body = R"({"_parameters":["yoklama"]})";
    static const std::string request =
        "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nHost: x\r\n"
        "Connection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    while (!stop.load()) {
        const auto start = Clock::now();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, o.host.c_str(), &a.sin_addr);
        a.sin_port = htons(uint16_t(o.port));
        std::string answer;
        bool timedOut = false;
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                const auto left = std::chrono::seconds(10) - (Clock::now() - start);
                const int wait =
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
                if (wait <= 0 || ::poll(&p, 1, wait) <= 0) {
                    timedOut = true;
                    break;
                }
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                answer.append(buffer, size_t(n));
            }
        }
        ::close(fd);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const int status = answer.compare(0, 9, "HTTP/1.1 ") == 0 && answer.size() >= 12
                               ? std::atoi(answer.c_str() + 9)
                               : 0;
        if (status == 200 && answer.find("yoklama") != std::string::npos) {
            ++out.answered;
            out.ms.push_back(ms);
        } else if (status == 503) {
            ++out.busy;
        } else if (status == 429) {
            ++out.tooMany;
        } else if (status != 0) {
            ++out.other;
        } else if (timedOut) {
            ++out.silent;
        } else {
            ++out.dropped;
        }
        std::this_thread::sleep_until(start + std::chrono::milliseconds(50));
    }
}

double percentile(std::vector<double> &v, double p)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

long rssKb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--clients")
            o.clients = std::max(1, std::atoi(next().c_str()));
        else if (a == "--seconds")
            o.seconds = std::max(1, std::atoi(next().c_str()));
        else if (a == "--hostile")
            o.hostile = true;
        else if (a == "--idle")
            o.idle = std::max(0, std::atoi(next().c_str()));
        else if (a == "--slow")
            o.slow = std::max(0, std::atoi(next().c_str()));
        else if (a == "--crowd")
            o.crowd = std::clamp(std::atoi(next().c_str()), 0, 250);
        else if (a == "--per-address")
            o.perAddress = std::max(1, std::atoi(next().c_str()));
        else if (a == "--probe")
            o.probe = true;
        else if (a == "--server") {
            const std::string v = next();
            const size_t colon = v.rfind(':');
            o.host = v.substr(0, colon);
            o.port = std::atoi(v.substr(colon + 1).c_str());
        } else {
            std::fprintf(stderr,
                         "load [--clients N] [--seconds T] [--hostile] [--idle N] [--slow N] "
                         "[--crowd N] [--per-address N] [--probe] [--server host:port]\n");
            return 2;
        }
    }
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }

    std::unique_ptr<TestServer> server;
    if (o.port == 0) {
        TestServer::Options so;
        so.demoData = true;
        so.logging = false;
        server = std::make_unique<TestServer>(TestServer::Handlers{}, so);
        o.port = server->port();
    }
    if (!o.hostile)
        o.crowd = 0;
    std::printf("load: %d clients, %d s against %s:%d%s%s%s\n", o.clients, o.seconds,
                o.host.c_str(), o.port,
                o.hostile ? (" with " + std::to_string(o.idle) + " idle and " +
                             std::to_string(o.slow) + " slowloris connections")
                                .c_str()
                          : "",
                o.crowd ? (", a crowd of " + std::to_string(o.crowd) + " addresses with " +
                           std::to_string(o.perAddress) + " slowloris connections each")
                              .c_str()
                        : "",
                o.probe ? ", a probe on new connections" : "");
    std::fflush(stdout);

    std::atomic<bool> stop{false};
    std::atomic<long> reopened{0};
    std::thread attacker;
    if (o.hostile) {
        attacker = std::thread([&] { hostile(o, stop, reopened); });
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    Probe probed;
    std::thread prober;
    if (o.probe)
        prober = std::thread([&] { probe(o, stop, probed); });
    const struct
    {
        const char *user;
        int carino;
    } dealers[] = {{"BAYI", 1}, {"BAYI3", 2}, {"BAYI4", 3}, {"BDMBAYI", 4}};
    Samples samples;
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int i = 0; i < o.clients; ++i) {
        const auto &d = dealers[i % 4];
        threads.emplace_back([&, d, i] {
            try {
                client(o, QString::fromLatin1(d.user), d.carino, stop, samples, unsigned(i + 1));
            } catch (const std::exception &e) {
                std::fprintf(stderr, "load: client %d: %s\n", i, e.what());
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
    stop = true;
    for (std::thread &t : threads)
        t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (attacker.joinable())
        attacker.join();
    if (prober.joinable())
        prober.join();

    long total = 0;
    std::printf("%-16s %8s %8s %9s %9s %9s %7s\n", "method", "calls", "calls/s", "p50 ms", "p99 ms",
                "max ms", "errors");
    for (const char *m : kMethods) {
        std::vector<double> &v = samples.ms[m];
        total += long(v.size());
        const double most = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
        const double p50 = percentile(v, 0.50), p99 = percentile(v, 0.99);
        std::printf("%-16s %8zu %8.1f %9.2f %9.2f %9.2f %7d\n", m, v.size(),
                    double(v.size()) / seconds, p50, p99, most, samples.errors[m]);
    }
    std::printf("all              %8ld %8.1f\n", total, double(total) / seconds);
    if (o.hostile)
        std::printf("hostile connections reopened after the server closed them: %ld\n",
                    reopened.load());
    if (o.probe) {
        const int calls = probed.answered + probed.busy + probed.tooMany + probed.other +
                          probed.dropped + probed.silent;
        const int refused = calls - probed.answered;
        std::printf("probe: %d calls, %d answered (p50 %.2f ms, p99 %.2f ms), %d refused "
                    "(%.1f %%: 503 %d, 429 %d, other %d, reset or closed %d, silent %d)\n",
                    calls, probed.answered, percentile(probed.ms, 0.50),
                    percentile(probed.ms, 0.99), refused, calls ? 100.0 * refused / calls : 0.0,
                    probed.busy, probed.tooMany, probed.other, probed.dropped, probed.silent);
    }
    int rc = 0;
    if (server) {
        std::printf("process memory (server and clients): %ld MB\n", rssKb() / 1024);
        // What the server's /metrics counted for each method against the calls made here (an
        // answer of any status counts on both sides; a call without an answer on neither).
        const std::string text = server->endpoint().metricsText();
        for (const char *m : kMethods) {
            const std::string prefix = std::string("kervo_calls_total{method=\"") + m + "\",";
            double counted = 0;
            for (size_t at = text.find(prefix); at != std::string::npos;
                 at = text.find(prefix, at + 1))
                counted += std::stod(text.substr(text.find("} ", at) + 2));
            const long made = long(samples.ms[m].size()) + samples.errors[m];
            std::printf("metrics: %-16s made %8ld counted %8.0f%s\n", m, made, counted,
                        double(made) == counted ? "" : "  DIFFER");
            if (double(made) != counted)
                rc = 1;
        }
    }
    return rc;
}
