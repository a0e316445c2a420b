#pragma once

#include "calls/methodregistry.h"

#include <QString>

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace kervo::appserver {

// The searches that may answer tens of thousands of rows (the stock searches and the
// original-price search): what one account may run of them at once.
inline constexpr int kHeavyCallsPerAccount = 2;

// Whether the method is one of those searches.
bool isHeavyMethod(std::string_view method);

// The shortest stock search text the server answers: the client searches only with at least three
// characters left after trimming (blanks and control characters), and so does the server; a
// shorter one is answered as a search without hits.
inline constexpr int kShortestStockSearch = 3;
bool stockSearchTextAccepted(const QString &text);

// Counts the heavy calls each account runs. A call beyond kHeavyCallsPerAccount is refused at
// once (the endpoint answers 429 EKervoSinir) rather than left waiting, so that one client's burst
// of searches cannot hold the workers while everybody else waits.
class HeavyCallGate
{
public:
    // A place taken for one call, given back when it ends.
    class Pass
    {
    public:
        Pass() = default;
        Pass(Pass &&other) noexcept;
        Pass &operator=(Pass &&other) = delete;
        Pass(const Pass &) = delete;
        ~Pass();
        // False when the call must be refused.
        bool admitted() const { return m_admitted; }

    private:
        friend class HeavyCallGate;
        HeavyCallGate *m_gate = nullptr;
        qint32 m_account = 0;
        bool m_admitted = true;
    };

    // The pass of a call: admitted with nothing held for a method that is not heavy or a caller
    // without an account; for a heavy one, admitted while the account runs fewer than the limit.
    Pass enter(std::string_view method, const Caller &caller);
    // Heavy calls of the account running now.
    int running(qint32 account) const;

private:
    void leave(qint32 account);
    mutable std::mutex m_mutex;
    std::unordered_map<qint32, int> m_running;
};

} // namespace kervo::appserver
