/*
 * Makes the screens' server calls in three forms. SunucuCagrisi works on a fresh clone of a
 * connection template and can load an answered table into a target table. AnaBaglantidaCagir works
 * on the main connection itself and closes it again on every path, even when the call throws.
 * KorumaliCagri wraps AnaBaglantidaCagir and turns an error into a report and a false answer.
 * RefreshHold holds the target's refreshing only while the table is copied, formatted and
 * post-processed.
 */
#include "server/cagridesenleri.h"

#include "common/baglantiac.h"
#include "common/mesajgoster.h"
#include "common/parabicimle.h"
#include "platform/rpc/connection.h"
#include "platform/table/localtable.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

namespace kervo {

namespace {

// Holds a table's refreshing for a scope, so that an error while loading resumes it too.
class RefreshHold
{
public:
    explicit RefreshHold(LocalTable &table)
        : m_table(table)
    {
        // Refreshing resumes in the destructor, so an exception from copyFrom, ParaBicimle or
        // sonra still leaves the table's controls enabled.
        m_table.disableControls();
    }
    ~RefreshHold() { m_table.enableControls(); }

private:
    LocalTable &m_table;
};

bool callOnClone(const Connection &sablon, int mesajBayragi, const UzakCagri &cagri,
                 LocalTable *hedef, const TabloAdimi &sonra)
{
    // Only the clone is opened and closed, so sablon is only read here and is never opened.
    std::unique_ptr<Connection> clone = sablon.cloneConnection();
    if (!BaglantiAc(*clone, mesajBayragi))
        return false;
    {
        TServerMethods1Client client(*clone);
        LocalTable *result = cagri ? cagri(client) : nullptr;
        if (result && hedef) {
            RefreshHold hold(*hedef);
            hedef->copyFrom(*result);
            ParaBicimle(*hedef);
            if (sonra)
                sonra(*hedef);
        }
    }
    clone->close();
    return true;
}

} // namespace

bool SunucuCagrisi(const Connection &sablon, int mesajBayragi, const UzakCagri &cagri,
                   LocalTable *hedef, const TabloAdimi &sonra, bool guarded)
{
    if (!guarded)
        return callOnClone(sablon, mesajBayragi, cagri, hedef, sonra);
    try {
        return callOnClone(sablon, mesajBayragi, cagri, hedef, sonra);
    } catch (...) {
        return false;
    }
}

bool AnaBaglantidaCagir(Connection &bagc, int mesajBayragi, const BaglantidaCagri &cagri)
{
    if (!BaglantiAc(bagc, mesajBayragi))
        return false;
    try {
        TServerMethods1Client client(bagc);
        cagri(client);
    } catch (...) {
        // The connection is closed before the error is rethrown, so the caller never gets back an
        // open main connection.
        bagc.close();
        throw;
    }
    bagc.close();
    return true;
}

bool KorumaliCagri(Connection &bagc, int mesajBayragi, const BaglantidaCagri &cagri)
{
    try {
        return AnaBaglantidaCagir(bagc, mesajBayragi, cagri);
    } catch (const std::exception &e) {
        HataRaporu(e);
        return false;
    }
}

std::unique_ptr<TSonucBilgisi> kopya(const TSonucBilgisi &kaynak)
{
    auto copy = std::make_unique<TSonucBilgisi>();
    copy->Kopyala(kaynak);
    return copy;
}

} // namespace kervo
