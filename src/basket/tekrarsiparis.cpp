/*
 * Reorders an order's lines through one guarded server call, counts the answer rows whose SONUC is
 * 1, reloads the basket when any went in, and shows a summary built from the same answer table.
 * tekrarSiparisMesaji only reads that table; TekrarSiparisEt calls it after copying the client's
 * result into a local table.
 */
#include "basket/tekrarsiparis.h"

#include "common/kabuk.h"
#include "common/mesajgoster.h"
#include "common/oturum.h"
#include "platform/table/localtable.h"
#include "server/cagridesenleri.h"
#include "server/servermethods1client.h"
#include "wire/sonucbilgisi.h"

#include <QStringList>

#include <memory>

namespace kervo {

QString tekrarSiparisMesaji(const LocalTable &sonuc)
{
    const int sonucS = sonuc.fieldIndex(QStringLiteral("SONUC"));
    const int barkodS = sonuc.fieldIndex(QStringLiteral("BARKOD"));
    const int adiS = sonuc.fieldIndex(QStringLiteral("STOKADI"));
    const int aciklamaS = sonuc.fieldIndex(QStringLiteral("ACIKLAMA"));
    int eklenen = 0;
    QStringList eklenmeyen;
    for (int r = 0; r < sonuc.rowCount(); ++r) {
        // A row counts as added only when SONUC is exactly 1; e.g. three rows with SONUC 1, 1 and
        // 0 give "2 satır ..." followed by the one item named under the items no longer orderable.
        if (sonuc.asInt(r, sonucS) == 1)
            ++eklenen;
        else
            eklenmeyen << QStringLiteral("%1 %2 (%3)")
                              .arg(sonuc.asString(r, barkodS), sonuc.asString(r, adiS),
                                   sonuc.asString(r, aciklamaS));
    }
    QString mesaj = eklenen > 0
                        ? QStringLiteral("%1 satır bugünkü fiyatlarla sepete eklendi.").arg(eklenen)
                        : QStringLiteral("Sepete satır eklenmedi.");
    if (!eklenmeyen.isEmpty())
        mesaj += QStringLiteral("\nArtık sipariş edilemeyen ürünler:\n") + eklenmeyen.join(u'\n');
    return mesaj;
}

bool TekrarSiparisEt(Oturum &oturum, Kabuk &kabuk, qint32 idno, const QList<qint32> &satirlar)
{
    // The line numbers go to the server as one comma-joined text, so an empty list sends an empty
    // text.
    QStringList numaralar;
    for (qint32 s : satirlar)
        numaralar << QString::number(s);
    LocalTable sonuc;
    const qint32 carino = oturum.sbilgi().CARINO();
    if (!KorumaliCagri(oturum.bagc(), 0, [&](TServerMethods1Client &client) {
            const LocalTable *t =
                client.TekrarSiparis(carino, idno, numaralar.join(u',')); // the client's own
            sonuc.copyFrom(*t);
        }))
        return false;
    int eklenen = 0;
    const int sonucS = sonuc.fieldIndex(QStringLiteral("SONUC"));
    for (int r = 0; r < sonuc.rowCount(); ++r)
        eklenen += sonuc.asInt(r, sonucS) == 1 ? 1 : 0;
    if (eklenen > 0)
        kabuk.SepetYukle();
    MesajGoster(tekrarSiparisMesaji(sonuc),
                eklenen == sonuc.rowCount() ? MessageKind::Information : MessageKind::Warning,
                MessageButton::Ok, MessageButton::Ok);
    return eklenen > 0;
}

} // namespace kervo
