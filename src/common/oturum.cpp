/*
 * Owns the session's connection and record for its whole life and, on request, derives the
 * account-kind rules from the record, stores them and then announces them.
 */
#include "common/oturum.h"

#include "platform/rpc/connection.h"
#include "wire/sonucbilgisi.h"

namespace kervo {

Oturum::Oturum(QObject *parent)
    : QObject(parent)
    , m_bagc(std::make_unique<Connection>())
    , m_sbilgi(std::make_unique<TSonucBilgisi>())
{
    setObjectName(QStringLiteral("oturum"));
}

Oturum::~Oturum() = default;

void Oturum::hesapKurallariniBelirle()
{
    m_kurallar = hesapTuruKurallari(m_sbilgi->MusteriTipi(), m_sbilgi->carikod());
    emit hesapKurallariDegisti(m_kurallar);
}

} // namespace kervo
