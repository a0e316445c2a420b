/*
 * Posts an order's shipment and a customer's collection or payment straight into the ERP-style
 * tables, each inside one Database::transaction so that a throw leaves nothing half written.
 * deliverOrder reads the order head and its open lines, totals them with lineAmounts/OrderTotals,
 * writes a fatura head and one fatura_satir per line, lowers each line's KALAN, adds a debit row
 * to ekstre and moves the order's DURUM. postCollection writes a tahsilat head, numbers it from
 * its new IDNO, then writes its single tahsilat_satir and a statement row. Input errors are thrown
 * as AdminError, before or inside the transaction.
 */
#include "admin/ledger.h"

#include "calls/accounts.h"
#include "calls/serverutil.h"
#include "storage/database.h"

#include <QDate>

#include <cmath>
#include <vector>

namespace kervo::appserver {

namespace {

// One open order line as read from siparis_satir; kalan starts as the line's open balance and is
// replaced by the delivered quantity when only part of one line is shipped.
struct OpenLine
{
    qint32 sirano;
    qint32 stokno;
    double kalan;
    double fiyat;
    double oran;
    double kdv;
    QString kur;
    double kurTl;
};

// The calendar-day part of an ISO timestamp: its first ten characters, the date without the time.
QString dayOf(const QString &now)
{
    return now.left(10);
}

} // namespace

PostedDocument deliverOrder(Database &db, qint32 order, std::optional<qint32> line,
                            std::optional<double> quantity, const QString &now)
{
    // The quantity must be a finite whole number above zero: 3 passes, while 2.5, 0, -1 and NaN
    // are refused before any database work.
    if (quantity &&
        (!std::isfinite(*quantity) || *quantity <= 0 || *quantity != std::floor(*quantity)))
        throw AdminError("teslim miktarı sıfırdan büyük bir tam sayı olmalı");
    // A quantity only makes sense for one line, so it is refused without --line.
    if (quantity && !line)
        throw AdminError("teslim miktarı yalnızca bir satır için verilebilir (--line)");
    return db.transaction([&]() -> PostedDocument {
        Statement head = db.prepare("SELECT o.CARINO, o.DURUM, c.SATICINO, c.VADE FROM siparis o"
                                    " JOIN cariler c ON c.CARINO = o.CARINO WHERE o.IDNO = ?");
        head.bind(1, order);
        // No row means either no such order or an order whose CARINO has no cariler row, since the
        // head is read through an inner join.
        if (!head.step())
            throw AdminError("sipariş bulunamadı: " + std::to_string(order));
        const qint32 carino = head.int32(0);
        // The error text names these two DURUM values as completed or cancelled; such an order is
        // not shipped again.
        if (head.int32(1) == 8 || head.int32(1) == 9)
            throw AdminError("sipariş tamamlanmış ya da iptal edilmiş: " + std::to_string(order));
        // A plain flag and number: GCC 12 takes an optional read here for uninitialised.
        const bool saticili = !head.isNull(2);
        // The salesperson may be NULL; 0 is a placeholder here and is not written, since the
        // invoice binds NULL when saticili is false.
        const qint32 satici = saticili ? head.int32(2) : 0;
        const int vade = head.int32(3);

        Statement st =
            db.prepare("SELECT SIRANO, STOKNO, KALAN, BIRIMFIYAT, INDIRIMORANI1, KDV, KUR, KURTL"
                       " FROM siparis_satir WHERE IDNO = ? AND KALAN > 0 AND (? = 0 OR SIRANO = ?)"
                       " ORDER BY SIRANO");
        // With no line given both placeholders are 0, so "? = 0" is true and every open line of
        // the order is read; with a line number only that SIRANO is read.
        st.bind(1, order).bind(2, line.value_or(0)).bind(3, line.value_or(0));
        std::vector<OpenLine> lines;
        while (st.step())
            lines.push_back({st.int32(0), st.int32(1), st.real(2), st.real(3), st.real(4),
                             st.real(5), st.qstring(6), st.real(7)});
        // Nothing with KALAN above zero matched: the order is fully delivered or the line number
        // has no open balance.
        if (lines.empty())
            throw AdminError(line ? "siparişte bu numarada açık bakiyeli satır yok"
                                  : "siparişin açık bakiyesi yok");
        if (quantity) {
            // With a line given the query returns at most that one line, so front() is it; a
            // quantity above its KALAN is refused, and otherwise KALAN is overwritten so the
            // invoice and the update below both use the shipped amount.
            if (*quantity > lines.front().kalan)
                throw AdminError("teslim miktarı satırın açık bakiyesinden büyük");
            lines.front().kalan = *quantity;
        }

        const QString day = dayOf(now);
        const QString year = day.left(4);
        Statement seq = db.prepare("SELECT COUNT(*) FROM fatura WHERE EVRAKNO LIKE ?");
        // Counts this year's invoices whose EVRAKNO begins with "KRV" followed by the year, to
        // number the new one.
        seq.bind(1, QStringLiteral("KRV%1%").arg(year));
        seq.step();
        // The next number zero-padded to six digits: with 41 matching invoices this year the new
        // document is "KRV", the year, then "000042".
        const QString evrakNo =
            QStringLiteral("KRV%1%2").arg(year).arg(seq.int64(0) + 1, 6, 10, QLatin1Char('0'));

        OrderTotals sum;
        // The head's totals are summed here over the same lineAmounts the loop below writes per
        // line, so head and lines agree.
        for (const OpenLine &l : lines)
            sum.add(lineAmounts(l.kalan, l.fiyat, l.oran, l.kdv));
        const double toplam = sum.gross, indirim = sum.discount, matrah = sum.net, kdv = sum.vat,
                     kdvDahil = sum.total;

        // prepareInsert with "IDNO" lets runInsert return the new invoice's IDNO; the order number
        // goes into SIPARISIDNO and the document number is written as both EVRAKNO and BELGENO.
        Statement inv = db.prepareInsert(
            "INSERT INTO fatura (CARINO, EVRAKNO, TARIH, HAREKETTIPI, SATICINO, VADE,"
            " IRSALIYEEVRAKNO, IRSALIYETARIHI, IRSALIYETIPI, SIPARISIDNO, SUBENO, BELGENO, TOPLAM,"
            " TOPLAMINDIRIM, MATRAH, KDVTUTAR, KDVDAHIL) VALUES (?, ?, ?, 'Satış Faturası', ?, ?,"
            " '', ?, 'Satış İrsaliyesi', ?, 1, ?, ?, ?, ?, ?, ?)",
            "IDNO");
        inv.bind(1, carino).bind(2, evrakNo).bind(3, now);
        if (saticili)
            inv.bind(4, satici);
        else
            inv.bindNull(4);
        inv.bind(5, vade).bind(6, day).bind(7, order).bind(8, evrakNo);
        inv.bind(9, toplam).bind(10, indirim).bind(11, matrah).bind(12, kdv).bind(13, kdvDahil);
        // The dispatch note number is derived from the IDNO just assigned, so it can only be set
        // by an update after the insert.
        const qint32 idno = qint32(inv.runInsert());
        Statement irs = db.prepare("UPDATE fatura SET IRSALIYEEVRAKNO = ? WHERE IDNO = ?");
        // The dispatch note number is the IDNO plus 70000: invoice 15 gets "IRS70015".
        irs.bind(1, QStringLiteral("IRS%1").arg(idno + 70000)).bind(2, idno);
        irs.run();

        Statement invLine = db.prepare(
            "INSERT INTO fatura_satir (IDNO, STOKNO, MIKTAR, BIRIMFIYATI, TUTAR, INDIRIM1,"
            " TOPLAMINDIRIM, NETBIRIMFIYATI, NETTUTAR, KDV, VERGI, KUR, KURTL)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement deliver = db.prepare("UPDATE siparis_satir SET TESLIMEDILEN = TESLIMEDILEN + ?,"
                                       " KALAN = KALAN - ? WHERE SIRANO = ?");
        for (const OpenLine &l : lines) {
            const LineAmounts a = lineAmounts(l.kalan, l.fiyat, l.oran, l.kdv);
            // Each prepared statement is reset before rebinding so it can run once per line.
            invLine.reset();
            invLine.bind(1, idno).bind(2, l.stokno).bind(3, l.kalan).bind(4, l.fiyat);
            invLine.bind(5, a.gross).bind(6, l.oran).bind(7, a.discount).bind(8, a.netUnitPrice);
            invLine.bind(9, a.net).bind(10, l.kdv).bind(11, a.vat).bind(12, l.kur);
            invLine.bind(13, l.kurTl);
            invLine.run();
            deliver.reset();
            // Moves the delivered amount from KALAN to TESLIMEDILEN; the update is keyed by SIRANO
            // alone.
            deliver.bind(1, l.kalan).bind(2, l.kalan).bind(3, l.sirano);
            deliver.run();
        }

        Statement row = db.prepare(
            "INSERT INTO ekstre (CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, ACIKLAMA, IDNO,"
            " VADE) VALUES (?, ?, 'Satış Faturası', ?, ?, 0, 'TL', ?, ?, ?)");
        row.bind(1, carino).bind(2, day).bind(3, evrakNo).bind(4, kdvDahil);
        row.bind(5, QStringLiteral("Sipariş no: %1").arg(order)).bind(6, idno);
        // The statement row's due date is the invoice day plus the customer's VADE in days, e.g.
        // 30 days after the day for VADE 30.
        row.bind(7, QDate::fromString(day, Qt::ISODate).addDays(vade).toString(Qt::ISODate));
        row.run();

        Statement open =
            db.prepare("SELECT COUNT(*) FROM siparis_satir WHERE IDNO = ? AND KALAN > 0");
        open.bind(1, order);
        open.step();
        Statement stage = db.prepare("UPDATE siparis SET DURUM = ? WHERE IDNO = ?");
        // Counted after the updates above, so the state reflects this delivery: 7 while some line
        // still has KALAN above zero, 8 when none does.
        stage.bind(1, open.int64(0) > 0 ? 7 : 8).bind(2, order);
        stage.run();
        return PostedDocument{idno, evrakNo, kdvDahil};
    });
}

PostedDocument postCollection(Database &db, qint32 customer, double amount, const QString &means,
                              bool payment, const QString &note, const QString &now)
{
    // The amount is rounded with roundMoney first and that rounded value is both checked and
    // posted.
    const double tutar = roundMoney(amount);
    // Both the raw amount's finiteness and the rounded amount's sign are checked, so NaN,
    // infinities, zero and negatives are refused.
    if (!std::isfinite(amount) || tutar <= 0)
        throw AdminError("tutar sıfırdan büyük olmalı");
    // The means is stored trimmed, so one made only of spaces would be empty and is refused.
    if (means.trimmed().isEmpty())
        throw AdminError("ödeme cinsi boş olamaz");
    return db.transaction([&]() -> PostedDocument {
        Statement known = db.prepare("SELECT 1 FROM cariler WHERE CARINO = ?");
        known.bind(1, customer);
        // The customer must exist in cariler before anything is written.
        if (!known.step())
            throw AdminError("cari bulunamadı: " + std::to_string(customer));
        const QString tur = payment ? QStringLiteral("Tediye") : QStringLiteral("Tahsilat");
        // EVRAKNO is written empty first because the document number is built from the IDNO this
        // insert assigns.
        Statement head = db.prepareInsert(
            "INSERT INTO tahsilat (CARINO, TARIH, TURU, EVRAKNO, ACIKLAMA) VALUES (?, ?, ?, '', ?)",
            "IDNO");
        head.bind(1, customer).bind(2, now).bind(3, tur).bind(4, note);
        const qint32 idno = qint32(head.runInsert());
        // The prefix shows the kind, followed by the IDNO padded to six digits: collection 37
        // becomes "TAH000037", payment 37 "TED000037".
        const QString evrakNo = (payment ? QStringLiteral("TED") : QStringLiteral("TAH")) +
                                QString::number(idno).rightJustified(6, u'0');
        Statement number = db.prepare("UPDATE tahsilat SET EVRAKNO = ? WHERE IDNO = ?");
        number.bind(1, evrakNo).bind(2, idno);
        number.run();
        const QString day = dayOf(now);
        Statement line = db.prepare(
            "INSERT INTO tahsilat_satir (IDNO, CINS, EVRAKNO, VADE, TUTAR, KUR, KURTL, DOVIZTUTAR,"
            " ACIKLAMA) VALUES (?, ?, ?, ?, ?, 'TL', 1, ?, ?)");
        line.bind(1, idno).bind(2, means.trimmed()).bind(3, evrakNo).bind(4, day);
        line.bind(5, tutar).bind(6, tutar).bind(7, note);
        line.run();
        Statement row = db.prepare(
            "INSERT INTO ekstre (CARINO, TARIH, TURADI, EVRAK, BORC, ALACAK, KUR, ACIKLAMA, IDNO,"
            " VADE) VALUES (?, ?, ?, ?, ?, ?, 'TL', ?, ?, ?)");
        row.bind(1, customer).bind(2, day).bind(3, tur).bind(4, evrakNo);
        // A payment is a debit (BORC) on the statement, a collection a credit (ALACAK); the other
        // column gets 0.
        row.bind(5, payment ? tutar : 0.0).bind(6, payment ? 0.0 : tutar).bind(7, note);
        row.bind(8, idno).bind(9, day);
        row.run();
        return PostedDocument{idno, evrakNo, tutar};
    });
}

} // namespace kervo::appserver
