// What the server counts for monitoring, written in Prometheus' text format (version 0.0.4).

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kervo::appserver {

// Writes metric families: "# HELP", "# TYPE", then the samples, one a line.
class MetricsText
{
public:
    using Labels = std::vector<std::pair<std::string, std::string>>;
    // type: counter, gauge or histogram
    void family(const std::string &name, const char *type, const std::string &help);
    void sample(const std::string &name, const Labels &labels, double value);
    void sample(const std::string &name, double value) { sample(name, {}, value); }
    const std::string &text() const { return m_text; }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// The calls answered, by method and outcome, and how long they took (from the request's last
// byte to its answer made), by method. Thread-safe: every worker records into one.
class CallMetrics
{
public:
    // Upper bounds of the latency buckets, in seconds.
    static constexpr std::array<double, 12> kBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,   0.25,   0.5,   1,    2.5,   10};

    void record(const std::string &method, int status, double seconds);
    // kervo_calls_total{method,code,outcome} and kervo_call_duration_seconds{method}.
    void write(MetricsText &out) const;
    // The calls recorded so far, all methods together.
    std::uint64_t total() const;

    // "ok" below 400, "client_error" 4xx, "server_error" 5xx.
    static const char *outcome(int status);

private:
    struct Method
    {
        std::map<int, std::uint64_t> byStatus;
        std::array<std::uint64_t, kBuckets.size()> buckets{}; // not cumulative
        std::uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Method> m_methods;
};

} // namespace kervo::appserver
