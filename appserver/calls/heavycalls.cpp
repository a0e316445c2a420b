/*
 * Limits the searches that may return very many rows to a few running per account at once.
 * isHeavyMethod names those methods, and stockSearchTextAccepted rejects search texts too short
 * after trimming. HeavyCallGate::enter counts a heavy call under a mutex and hands out a Pass that
 * gives the place back when it is destroyed, so a call is counted only while its Pass lives.
 */
#include "calls/heavycalls.h"

#include <array>

namespace kervo::appserver {

bool isHeavyMethod(std::string_view method)
{
    static constexpr std::array<std::string_view, 7> kHeavy = {
        "StokAraKervo", "StokAraBremo",     "StokAra",           "KervodeAra",
        "MobilStokara", "MobilStokaraGeri", "MobilStokaraAdimli"};
    for (std::string_view m : kHeavy)
        if (m == method)
            return true;
    return false;
}

bool stockSearchTextAccepted(const QString &text)
{
    qsizetype first = 0, last = text.size();
    // Code points up to 0x20 and Unicode spaces are trimmed: "  ab\t" leaves 2 characters and is
    // refused.
    const auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return last - first >= kShortestStockSearch;
}

HeavyCallGate::Pass::Pass(Pass &&other) noexcept
    : m_gate(other.m_gate)
    , m_account(other.m_account)
    , m_admitted(other.m_admitted)
{
    // The moved-from pass forgets the gate, so only one pass gives the place back.
    other.m_gate = nullptr;
}

HeavyCallGate::Pass::~Pass()
{
    if (m_gate)
        m_gate->leave(m_account);
}

HeavyCallGate::Pass HeavyCallGate::enter(std::string_view method, const Caller &caller)
{
    Pass pass;
    // These passes hold nothing, so their destructor calls no leave.
    if (!isHeavyMethod(method) || !caller.signedIn())
        return pass;
    std::lock_guard lock(m_mutex);
    // A missing account starts at 0; a refused call changes nothing.
    int &running = m_running[caller.userNo];
    if (running >= kHeavyCallsPerAccount) {
        pass.m_admitted = false;
        return pass;
    }
    ++running;
    pass.m_gate = this;
    pass.m_account = caller.userNo;
    return pass;
}

int HeavyCallGate::running(qint32 account) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_running.find(account);
    return it == m_running.end() ? 0 : it->second;
}

void HeavyCallGate::leave(qint32 account)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_running.find(account);
    // An account's entry is erased at zero, so the map keeps only accounts with calls running.
    if (it != m_running.end() && --it->second <= 0)
        m_running.erase(it);
}

} // namespace kervo::appserver
