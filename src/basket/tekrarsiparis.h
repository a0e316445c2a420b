#pragma once

#include <QList>
#include <QString>

namespace kervo {

class Kabuk;
class LocalTable;
class Oturum;

// "Tekrar Sipariş Et": an order's lines (all, or the order lines named) into the basket of the
// customer in use at today's prices, in one call; the basket reloaded, and a message that says
// how many went in and names the items no longer sold. False when the call failed (the user was
// told) or nothing went in.
bool TekrarSiparisEt(Oturum &oturum, Kabuk &kabuk, qint32 idno, const QList<qint32> &satirlar = {});

// The message of a reorder's answer (one row per line: STOKNO, BARKOD, STOKADI, SONUC 1 for
// added, ACIKLAMA).
QString tekrarSiparisMesaji(const LocalTable &sonuc);

} // namespace kervo
