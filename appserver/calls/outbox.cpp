/*
 * Records an outgoing item in erp_giden under a key built from its kind and number, e.g. "siparis"
 * and 123 give "KERVO-SIPARIS-123".
 */
#include "calls/outbox.h"

#include "calls/servertime.h"
#include "storage/database.h"

namespace kervo::appserver {

QString outboxKey(std::string_view kind, qint64 number)
{
    return QStringLiteral("KERVO-%1-%2")
        .arg(QString::fromLatin1(kind.data(), qsizetype(kind.size())).toUpper())
        .arg(number);
}

void putInOutbox(Database &db, std::string_view kind, qint64 number)
{
    // ON CONFLICT on ANAHTAR makes a repeat for the same kind and number a no-op.
    Statement st = db.prepare("INSERT INTO erp_giden (TUR, KAYITNO, ANAHTAR, TARIH)"
                              " VALUES (?, ?, ?, ?) ON CONFLICT (ANAHTAR) DO NOTHING");
    st.bind(1, kind).bind(2, std::int64_t(number)).bind(3, outboxKey(kind, number));
    st.bind(4, nowIso());
    st.run();
}

} // namespace kervo::appserver
