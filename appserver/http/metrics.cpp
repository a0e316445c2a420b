/*
 * Builds Prometheus-style text: MetricsText appends family headers and samples to one string, and
 * CallMetrics counts calls per method under a mutex, then writes them into a MetricsText as a
 * counter and a histogram. Workers call record after each answer. Write takes the same lock, so a
 * scrape sees one consistent set of counts.
 */
#include "http/metrics.h"

#include <cmath>
#include <cstdio>

namespace kervo::appserver {

namespace {

std::string number(double v)
{
    // Infinities become "+Inf" or "-Inf", the spelling the format uses for bucket bounds.
    if (std::isinf(v))
        return v > 0 ? "+Inf" : "-Inf";
    // Whole numbers print without a decimal point, so 3.0 gives "3". The 1e15 bound keeps the cast
    // to long long in range. Larger or fractional values fall to "%.6g": 0.0025 gives "0.0025" and
    // 1e20 gives "1e+20".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<long long>(v));
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// A label value as the format quotes it: backslash, double quote and newline escaped.
std::string quoted(const std::string &value)
{
    std::string out = "\"";
    // A backslash or quote gets a backslash before it, and a newline becomes the two characters
    // \n; for example a"b is written as "a\"b".
    for (char c : value) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

} // namespace

void MetricsText::family(const std::string &name, const char *type, const std::string &help)
{
    m_text += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void MetricsText::sample(const std::string &name, const Labels &labels, double value)
{
    m_text += name;
    if (!labels.empty()) {
        m_text.push_back('{');
        bool first = true;
        for (const auto &[key, v] : labels) {
            if (!first)
                m_text.push_back(',');
            first = false;
            m_text += key + "=" + quoted(v);
        }
        m_text.push_back('}');
    }
    m_text += " " + number(value) + "\n";
}

const char *CallMetrics::outcome(int status)
{
    return status < 400 ? "ok" : status < 500 ? "client_error" : "server_error";
}

void CallMetrics::record(const std::string &method, int status, double seconds)
{
    std::lock_guard lock(m_mutex);
    Method &m = m_methods[method];
    ++m.byStatus[status];
    ++m.count;
    m.sum += seconds;
    // Only the first bucket whose bound holds the duration is raised, so 0.03 s lands in the 0.05
    // bucket alone. A call over 10 s raises no bucket, only count.
    for (size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) {
            ++m.buckets[i];
            break;
        }
}

std::uint64_t CallMetrics::total() const
{
    std::lock_guard lock(m_mutex);
    std::uint64_t n = 0;
    for (const auto &[name, m] : m_methods)
        n += m.count;
    return n;
}

void CallMetrics::write(MetricsText &out) const
{
    std::lock_guard lock(m_mutex);
    out.family("kervo_calls_total", "counter",
               "Calls answered, by method, HTTP status and outcome.");
    for (const auto &[name, m] : m_methods)
        for (const auto &[status, n] : m.byStatus)
            out.sample(
                "kervo_calls_total",
                {{"method", name}, {"code", std::to_string(status)}, {"outcome", outcome(status)}},
                double(n));
    out.family("kervo_call_duration_seconds", "histogram",
               "Time from a request's last byte to its answer, by method.");
    for (const auto &[name, m] : m_methods) {
        // Buckets are stored per range and summed here, because each printed bucket must count
        // everything at or below its bound: stored 2, 0, 3 print as 2, 2, 5.
        std::uint64_t cumulative = 0;
        for (size_t i = 0; i < kBuckets.size(); ++i) {
            cumulative += m.buckets[i];
            out.sample("kervo_call_duration_seconds_bucket",
                       {{"method", name}, {"le", number(kBuckets[i])}}, double(cumulative));
        }
        // The +Inf bucket is the whole count, so it includes calls slower than the last bound.
        out.sample("kervo_call_duration_seconds_bucket", {{"method", name}, {"le", "+Inf"}},
                   double(m.count));
        out.sample("kervo_call_duration_seconds_sum", {{"method", name}}, m.sum);
        out.sample("kervo_call_duration_seconds_count", {{"method", name}}, double(m.count));
    }
}

} // namespace kervo::appserver
