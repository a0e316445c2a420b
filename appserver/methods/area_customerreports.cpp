// The printed reports of the salesperson console (RaporGetir), as PDF files:
// - report 6 for a customer: the customer summary on a day (card, balance, the last statement
//   movements with their running balance, open order balances, orders by stage);
// - report 7: purchases and sales by salesperson in a date range, for the customer given or, with
//   customer 0, for all the caller's customers (the period's balances, the invoices by month and
//   salesperson, the statement movements by kind);
// - report 6 for customer 0: receivables by due date on a day, for all the caller's customers.
// Amounts are those of the statement (ekstre) and of the order lines, so the reports agree with
// the statement and the open balances the client shows. A report covers only customers the caller
// reaches: the one named (checked by the access rule) or, for customer 0, a salesperson's
// assigned customers and a dealer's own customer.

#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "calls/serverutil.h"
#include "methods/areas.h"
#include "reports/pdfrapor.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <map>

namespace kervo::appserver {

namespace {

using Hiza = PdfRapor::Hiza;

// Report 6 serves two reports: with a customer number it is the customer summary, with customer 0
// the receivables by due date (the handler picks one by carino); report 7 is the purchases and
// sales table.
constexpr int kCariOzeti = 6; // with a customer; with customer 0 the receivables by due date
constexpr int kAlisSatis = 7;
// The customer summary lists only this many of the newest statement movements; the older ones
// still count in the totals and the balance, and a note gives how many were left out.
constexpr int kSonHareketler = 20; // statement movements in the customer summary

// Every report failure (unknown customer, unknown report number) leaves through this MethodError
// of kind "EKervoRapor"; being noreturn, the code after a failed lookup never runs with an empty
// row.
[[noreturn]] void raporHatasi(const std::string &message)
{
    throw MethodError("EKervoRapor", message);
}

// The customers of a report: the one named, or with 0 those of the caller.
std::string kapsam(const Caller &caller, qint32 carino, const char *column)
{
    const std::string col = column;
    // The returned text is one SQL condition on column that callers splice after WHERE and follow
    // with AND; the number is written into the text, not bound, so the statements' own
    // placeholders still start at 1.
    if (carino != 0)
        return col + " = " + std::to_string(carino);
    // For customer 0 a salesperson covers every customer assigned to it, e.g. column "e.CARINO"
    // and salesperson 12 give "e.CARINO IN (SELECT CARINO FROM cariler WHERE SATICINO = 12)".
    if (caller.isSalesperson())
        return col + " IN (SELECT CARINO FROM cariler WHERE SATICINO = " +
               std::to_string(caller.salesperson) + ")";
    // Any other caller with customer 0 covers just its own customer.
    return col + " = " + std::to_string(caller.customer);
}

// A balance as the reports print it: rounded first, so a leftover such as -0.004 prints as a plain
// zero; otherwise the amount without sign, marked (B) when positive (debit) and (A) when negative,
// e.g. -12.5 gives the amount 12.5 with " (A)".
QString bakiyeYazisi(double bakiye)
{
    const double b = roundMoney(bakiye);
    if (b == 0)
        return raporPara(0);
    return raporPara(std::abs(b)) + (b > 0 ? QStringLiteral(" (B)") : QStringLiteral(" (A)"));
}

// The header lines under the title: the date line, then a salesperson line unless the given name
// is blank or just ".".
QStringList ustBilgi(const QString &tarihler, const QString &saticiadi)
{
    QStringList lines{tarihler};
    const QString satici = saticiadi.trimmed();
    if (!satici.isEmpty() && satici != QStringLiteral("."))
        lines << QStringLiteral("Satıcı: ") + satici;
    return lines;
}

// --- report 6 with a customer

void cariOzeti(Database &db, PdfRapor &pdf, qint32 carino, const QString &gun)
{
    // LEFT JOIN so a customer without a salesperson is still found, with an empty salesperson
    // name.
    Statement card = db.prepare(
        "SELECT c.CARIKOD, c.CARIADI, c.YETKILI, c.ADRES1, c.ADRES2, c.ILCE, c.IL,"
        " c.VERGIDAIRESI, c.VERGINO, c.TEL1, c.TEL2, c.GSM, c.EMAIL, COALESCE(s.ADI, ''),"
        " c.INDIRIM, c.VADE FROM cariler c LEFT JOIN saticilar s ON s.SATICINO = c.SATICINO"
        " WHERE c.CARINO = ?");
    card.bind(1, carino);
    // An unknown customer stops the report with an error instead of producing an empty PDF.
    if (!card.step())
        raporHatasi("Cari bulunamadı: " + std::to_string(carino));
    // Joins the non-empty parts only, so missing fields leave no stray separators: district empty
    // and province "Ankara" give "Ankara", not " / Ankara".
    auto birlestir = [](QStringList parts, const QString &sep) {
        parts.removeAll(QString());
        return parts.join(sep);
    };
    pdf.bolum(QStringLiteral("Cari Bilgileri"));
    pdf.bilgiler({
        {QStringLiteral("Cari Kodu:"), card.qstring(0)},
        {QStringLiteral("Cari Adı:"), card.qstring(1)},
        {QStringLiteral("Yetkili:"), card.qstring(2)},
        {QStringLiteral("Adres:"),
         birlestir({card.qstring(3), card.qstring(4),
                    birlestir({card.qstring(5), card.qstring(6)}, QStringLiteral(" / "))},
                   QStringLiteral("\n"))},
        {QStringLiteral("Vergi D. / No:"),
         birlestir({card.qstring(7), card.qstring(8)}, QStringLiteral(" / "))},
        {QStringLiteral("Telefon:"),
         birlestir({card.qstring(9), card.qstring(10), card.qstring(11)}, QStringLiteral(", "))},
        {QStringLiteral("E-mail:"), card.qstring(12)},
        {QStringLiteral("Satıcı:"), card.qstring(13)},
        {QStringLiteral("İndirim %:"), raporPara(card.real(14))},
        {QStringLiteral("Vade (Gün):"), QString::number(card.int32(15))},
    });

    // The statement up to the day, with its running balance.
    struct Hareket
    {
        QString tarih, tur, evrak, aciklama, vade;
        double borc, alacak, bakiye;
    };
    std::vector<Hareket> hareketler;
    // Only the date part (first 10 characters) of TARIH is compared, so movements stamped with a
    // time on the report day are included; ordering by TARIH then SIRANO makes the running balance
    // follow the order of entry.
    Statement st = db.prepare("SELECT TARIH, TURADI, EVRAK, ACIKLAMA, VADE, BORC, ALACAK"
                              " FROM ekstre WHERE CARINO = ? AND substr(TARIH, 1, 10) <= ?"
                              " ORDER BY TARIH, SIRANO");
    st.bind(1, carino).bind(2, gun);
    double borc = 0, alacak = 0;
    while (st.step()) {
        // Totals are rounded at each step so cents do not drift over many movements; each row
        // keeps the balance after it, debit less credit.
        borc = roundMoney(borc + st.real(5));
        alacak = roundMoney(alacak + st.real(6));
        hareketler.push_back({st.qstring(0), st.qstring(1), st.qstring(2), st.qstring(3),
                              st.qstring(4), st.real(5), st.real(6), roundMoney(borc - alacak)});
    }
    // The balance section uses the totals of all movements up to the day, not only of the rows
    // shown below.
    pdf.bolum(QStringLiteral("Bakiye (%1)").arg(raporTarih(gun)));
    pdf.bilgiler({{QStringLiteral("Toplam Borç:"), raporPara(borc)},
                  {QStringLiteral("Toplam Alacak:"), raporPara(alacak)},
                  {QStringLiteral("Bakiye:"), bakiyeYazisi(borc - alacak)}});

    pdf.bolum(QStringLiteral("Son Hareketler"));
    const std::vector<PdfRapor::Sutun> ekstreSutunlari = {
        {QStringLiteral("Tarih"), 0.09},
        {QStringLiteral("Tür"), 0.12},
        {QStringLiteral("Evrak No"), 0.14},
        {QStringLiteral("Açıklama"), 0.18},
        {QStringLiteral("Vade"), 0.09},
        {QStringLiteral("Borç"), 0.11, Hiza::Sag},
        {QStringLiteral("Alacak"), 0.11, Hiza::Sag},
        {QStringLiteral("Bakiye"), 0.14, Hiza::Sag},
    };
    std::vector<QStringList> satirlar;
    // Index of the first row shown: with 35 movements it is 15, so rows 15 to 34 are printed and
    // the note says 15 earlier movements are included; with 20 or fewer it is 0.
    const size_t ilk =
        hareketler.size() > size_t(kSonHareketler) ? hareketler.size() - size_t(kSonHareketler) : 0;
    for (size_t i = ilk; i < hareketler.size(); ++i) {
        const Hareket &h = hareketler[i];
        // Zero debits or credits and missing due dates stay as empty cells rather than printed
        // zeros.
        satirlar.push_back({raporTarih(h.tarih), h.tur, h.evrak, h.aciklama,
                            h.vade.isEmpty() ? QString() : raporTarih(h.vade),
                            h.borc != 0 ? raporPara(h.borc) : QString(),
                            h.alacak != 0 ? raporPara(h.alacak) : QString(),
                            bakiyeYazisi(h.bakiye)});
    }
    if (satirlar.empty())
        pdf.not_(QStringLiteral("Bu tarihe kadar hareket yok."));
    else
        pdf.tablo(ekstreSutunlari, satirlar);
    if (ilk > 0)
        pdf.not_(QStringLiteral("Önceki %1 hareket bakiyeye dahildir.").arg(ilk));

    // Open order balances: the lines still to be delivered of the orders up to the day.
    pdf.bolum(QStringLiteral("Açık Sipariş Bakiyeleri"));
    // A line is open when its remaining quantity KALAN is above 0 and its order's DURUM is neither
    // 8 nor 9; only orders dated up to the report day count.
    Statement open =
        db.prepare("SELECT o.IDNO, o.TARIH, l.BARKOD, l.STOKADI, l.MIKTAR, l.TESLIMEDILEN, l.KALAN,"
                   " l.NETBIRIMFIYAT, l.KDV FROM siparis_satir l JOIN siparis o ON o.IDNO = l.IDNO"
                   " WHERE o.CARINO = ? AND l.KALAN > 0 AND o.DURUM NOT IN (8, 9)"
                   " AND substr(o.TARIH, 1, 10) <= ? ORDER BY o.TARIH, l.SIRANO");
    open.bind(1, carino).bind(2, gun);
    satirlar.clear();
    OrderTotals acik; // the open quantity at the net unit price, VAT at each line's own rate
    while (open.step()) {
        // The amounts of the remaining quantity (column 6) at the net unit price (column 7) with
        // the line's VAT rate (column 8); the same amounts go into the running totals and into the
        // row, so the total row matches the rows.
        const LineAmounts a = lineAmounts(open.real(6), open.real(7), 0, open.real(8));
        const double net = a.net, kdvli = a.total;
        acik.add(a);
        satirlar.push_back({QString::number(open.int32(0)), raporTarih(open.qstring(1)),
                            open.qstring(2), open.qstring(3), QLocale::c().toString(open.real(4)),
                            QLocale::c().toString(open.real(5)),
                            QLocale::c().toString(open.real(6)), raporPara(open.real(7)),
                            raporPara(net), raporPara(kdvli)});
    }
    if (satirlar.empty()) {
        pdf.not_(QStringLiteral("Açık sipariş bakiyesi yok."));
    } else {
        // The total row fills the eight leading columns with empties so the two sums fall under
        // Kalan Tutar and KDV Dahil; like the other tables that end with a Toplam row, it is
        // passed with true.
        satirlar.push_back({QStringLiteral("Toplam"), QString(), QString(), QString(), QString(),
                            QString(), QString(), QString(), raporPara(acik.net),
                            raporPara(acik.total)});
        pdf.tablo({{QStringLiteral("Sipariş"), 0.07},
                   {QStringLiteral("Tarih"), 0.09},
                   {QStringLiteral("Stok Kodu"), 0.13},
                   {QStringLiteral("Stok Adı"), 0.22},
                   {QStringLiteral("Miktar"), 0.06, Hiza::Sag},
                   {QStringLiteral("Teslim"), 0.06, Hiza::Sag},
                   {QStringLiteral("Kalan"), 0.06, Hiza::Sag},
                   {QStringLiteral("Net Fiyat"), 0.09, Hiza::Sag},
                   {QStringLiteral("Kalan Tutar"), 0.11, Hiza::Sag},
                   {QStringLiteral("KDV Dahil"), 0.11, Hiza::Sag}},
                  satirlar, true);
    }

    pdf.bolum(QStringLiteral("Siparişler"));
    // The stage list drives a LEFT JOIN so every stage 2 to 7 appears even without orders (count
    // 0, amount 0 through COALESCE); the customer and day conditions sit in the ON clause because
    // in WHERE they would drop the empty stages.
    Statement stages =
        db.prepare("SELECT d.ADI, COUNT(o.IDNO), COALESCE(SUM(o.KDVDAHIL), 0) FROM siparis_durum d"
                   " LEFT JOIN siparis o ON o.DURUM = d.DURUMNO AND o.CARINO = ?"
                   " AND substr(o.TARIH, 1, 10) <= ? WHERE d.DURUMNO BETWEEN 2 AND 7"
                   " GROUP BY d.DURUMNO, d.ADI ORDER BY d.DURUMNO");
    stages.bind(1, carino).bind(2, gun);
    satirlar.clear();
    while (stages.step())
        satirlar.push_back(
            {stages.qstring(0), QString::number(stages.int32(1)), raporPara(stages.real(2))});
    pdf.tablo({{QStringLiteral("Durum"), 0.4},
               {QStringLiteral("Sipariş Adedi"), 0.3, Hiza::Sag},
               {QStringLiteral("Tutar (KDV Dahil)"), 0.3, Hiza::Sag}},
              satirlar);
}

// --- report 7

void alisSatis(Database &db, PdfRapor &pdf, const std::string &cariler, const QString &gun1,
               const QString &gun2)
{
    // The scope condition from kapsam follows WHERE here; every query built on this string
    // therefore binds only its own date parameters, starting at 1.
    const std::string ekstre = " FROM ekstre e WHERE " + cariler;
    // Sums of debit and credit over the scope and one date condition; a null b means the condition
    // has a single placeholder. The aggregate always yields one row, and the sums are rounded.
    auto toplam = [&](const std::string &where, const QString &a, const QString &b) {
        Statement st = db.prepare("SELECT COALESCE(SUM(e.BORC), 0), COALESCE(SUM(e.ALACAK), 0)" +
                                  ekstre + " AND " + where);
        st.bind(1, a);
        if (!b.isNull())
            st.bind(2, b);
        st.step();
        return std::pair{roundMoney(st.real(0)), roundMoney(st.real(1))};
    };
    // The carried-over balance is everything before the first day; the period is BETWEEN, both
    // days included, so no movement is counted twice or missed.
    const auto [devirBorc, devirAlacak] = toplam("substr(e.TARIH, 1, 10) < ?", gun1, QString());
    const auto [borc, alacak] = toplam("substr(e.TARIH, 1, 10) BETWEEN ? AND ?", gun1, gun2);
    const double devir = roundMoney(devirBorc - devirAlacak);
    pdf.bolum(QStringLiteral("Dönem Özeti"));
    pdf.bilgiler({{QStringLiteral("Devreden Bakiye:"), bakiyeYazisi(devir)},
                  {QStringLiteral("Dönem Borç:"), raporPara(borc)},
                  {QStringLiteral("Dönem Alacak:"), raporPara(alacak)},
                  {QStringLiteral("Dönem Sonu Bakiye:"), bakiyeYazisi(devir + borc - alacak)}});

    // Invoices of the period by month and salesperson, as the statement has them.
    pdf.bolum(QStringLiteral("Satıcıya Göre Satışlar"));
    // Grouped by month (the "yyyy-MM" of TARIH) and salesperson: the invoice's salesperson when
    // the movement links to an invoice, else the customer's current one, "-" when neither exists;
    // sales are summed from debits, returns from credits.
    Statement st =
        db.prepare("SELECT substr(e.TARIH, 1, 7), COALESCE(s.ADI, '-'),"
                   " SUM(CASE WHEN e.TURADI = 'Satış Faturası' THEN 1 ELSE 0 END),"
                   " SUM(CASE WHEN e.TURADI = 'Satış Faturası' THEN e.BORC ELSE 0 END),"
                   " SUM(CASE WHEN e.TURADI = 'İade Faturası' THEN 1 ELSE 0 END),"
                   " SUM(CASE WHEN e.TURADI = 'İade Faturası' THEN e.ALACAK ELSE 0 END)"
                   " FROM ekstre e LEFT JOIN fatura f ON f.IDNO = e.IDNO"
                   " JOIN cariler c ON c.CARINO = e.CARINO"
                   " LEFT JOIN saticilar s ON s.SATICINO = COALESCE(f.SATICINO, c.SATICINO)"
                   " WHERE " +
                   cariler +
                   " AND e.TURADI IN ('Satış Faturası', 'İade Faturası')"
                   " AND substr(e.TARIH, 1, 10) BETWEEN ? AND ?"
                   " GROUP BY substr(e.TARIH, 1, 7), COALESCE(s.ADI, '-') ORDER BY 1, 2");
    st.bind(1, gun1).bind(2, gun2);
    std::vector<QStringList> satirlar;
    // Turkish locale so the month column prints Turkish month names.
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    double satis = 0, iade = 0;
    int satisAdet = 0, iadeAdet = 0;
    while (st.step()) {
        // The "yyyy-MM" group gets "-01" appended so it parses as an ISO date and can be printed
        // as month and year.
        const QDate ay = QDate::fromString(st.qstring(0) + QStringLiteral("-01"), Qt::ISODate);
        const double s = roundMoney(st.real(3)), i = roundMoney(st.real(5));
        satis = roundMoney(satis + s);
        iade = roundMoney(iade + i);
        satisAdet += st.int32(2);
        iadeAdet += st.int32(4);
        satirlar.push_back({tr.toString(ay, QStringLiteral("MMMM yyyy")), st.qstring(1),
                            QString::number(st.int32(2)), raporPara(s),
                            QString::number(st.int32(4)), raporPara(i),
                            raporPara(roundMoney(s - i))});
    }
    if (satirlar.empty()) {
        pdf.not_(QStringLiteral("Bu tarihler arasında fatura yok."));
    } else {
        // Counts and amounts of all months and salespersons; the net is recomputed from the
        // rounded totals.
        satirlar.push_back({QStringLiteral("Toplam"), QString(), QString::number(satisAdet),
                            raporPara(satis), QString::number(iadeAdet), raporPara(iade),
                            raporPara(roundMoney(satis - iade))});
        pdf.tablo({{QStringLiteral("Ay"), 0.15},
                   {QStringLiteral("Satıcı"), 0.25},
                   {QStringLiteral("Fatura"), 0.08, Hiza::Sag},
                   {QStringLiteral("Satış (KDV Dahil)"), 0.15, Hiza::Sag},
                   {QStringLiteral("İade"), 0.07, Hiza::Sag},
                   {QStringLiteral("İade (KDV Dahil)"), 0.15, Hiza::Sag},
                   {QStringLiteral("Net Satış"), 0.15, Hiza::Sag}},
                  satirlar, true);
    }

    pdf.bolum(QStringLiteral("Hareket Türlerine Göre"));
    // Every kind of statement movement in the period, not only invoices.
    Statement kinds = db.prepare("SELECT e.TURADI, COUNT(*), SUM(e.BORC), SUM(e.ALACAK)" + ekstre +
                                 " AND substr(e.TARIH, 1, 10) BETWEEN ? AND ?"
                                 " GROUP BY e.TURADI ORDER BY e.TURADI");
    kinds.bind(1, gun1).bind(2, gun2);
    satirlar.clear();
    while (kinds.step())
        satirlar.push_back({kinds.qstring(0), QString::number(kinds.int32(1)),
                            raporPara(kinds.real(2)), raporPara(kinds.real(3))});
    if (satirlar.empty()) {
        pdf.not_(QStringLiteral("Bu tarihler arasında hareket yok."));
        return;
    }
    // The total row reuses the period sums from toplam, which cover the same movements as the rows
    // above.
    satirlar.push_back({QStringLiteral("Toplam"), QString(), raporPara(borc), raporPara(alacak)});
    pdf.tablo({{QStringLiteral("Tür"), 0.4},
               {QStringLiteral("Adet"), 0.15, Hiza::Sag},
               {QStringLiteral("Borç"), 0.225, Hiza::Sag},
               {QStringLiteral("Alacak"), 0.225, Hiza::Sag}},
              satirlar, true);
}

// --- report 6 for all the caller's customers

// Buckets of the receivables: overdue, then due within 30, 60, 90 days and later.
constexpr int kDilimSayisi = 5;

void alacakVadeleri(Database &db, PdfRapor &pdf, const Caller &caller, const QString &gun)
{
    struct Cari
    {
        QString kod, ad, satici;
        double bakiye = 0;
        std::vector<std::pair<QDate, double>> borclar; // due day and amount, oldest first
    };
    // Keyed by customer number, so the table lists customers in that order; customers without
    // movements stay with a zero balance and are skipped later.
    std::map<qint32, Cari> liste;
    Statement cs = db.prepare("SELECT c.CARINO, c.CARIKOD, c.CARIADI, COALESCE(s.ADI, '')"
                              " FROM cariler c LEFT JOIN saticilar s ON s.SATICINO = c.SATICINO"
                              " WHERE " +
                              kapsam(caller, 0, "c.CARINO"));
    while (cs.step())
        liste[cs.int32(0)] = {cs.qstring(1), cs.qstring(2), cs.qstring(3), 0, {}};
    // The same scope up to the day, oldest first, so each customer's debts are collected oldest
    // first.
    Statement st = db.prepare("SELECT e.CARINO, e.BORC, e.ALACAK, e.VADE, e.TARIH FROM ekstre e"
                              " WHERE " +
                              kapsam(caller, 0, "e.CARINO") +
                              " AND substr(e.TARIH, 1, 10) <= ? ORDER BY e.TARIH, e.SIRANO");
    st.bind(1, gun);
    while (st.step()) {
        // Movements whose customer did not come back from the customer query are ignored.
        auto it = liste.find(st.int32(0));
        if (it == liste.end())
            continue;
        Cari &c = it->second;
        c.bakiye = roundMoney(c.bakiye + st.real(1) - st.real(2));
        // Only debit movements form debts; their due day is VADE, or the movement's own date when
        // VADE is empty.
        if (st.real(1) > 0) {
            const QString vade = st.qstring(3).isEmpty() ? st.qstring(4) : st.qstring(3);
            c.borclar.emplace_back(QDate::fromString(vade.left(10), Qt::ISODate), st.real(1));
        }
    }
    const QDate bugun = QDate::fromString(gun, Qt::ISODate);
    std::vector<QStringList> satirlar;
    double toplamlar[kDilimSayisi + 1] = {};
    for (auto &[carino, c] : liste) {
        // Only customers whose balance is a debt are listed.
        if (c.bakiye <= 0)
            continue;
        // Payments close the oldest debts first: the balance is the newest debts.
        double dilimler[kDilimSayisi] = {};
        double kalan = c.bakiye;
        // The balance is spread over the debts from the newest back: balance 150 with debts 100
        // (older) and 80 (newer) puts 80 at the newer debt's due day and 70 at the older one.
        for (auto it = c.borclar.rbegin(); it != c.borclar.rend() && kalan > 0; ++it) {
            const double pay = std::min(kalan, it->second);
            kalan = roundMoney(kalan - pay);
            // Days from the report day to the due day; a negative count means overdue, and an
            // unreadable date is treated as overdue.
            const qint64 gunler = it->first.isValid() ? bugun.daysTo(it->first) : -1;
            // Bucket 0 overdue, 1 for 0 to 30 days, 2 for 31 to 60, 3 for 61 to 90, 4 beyond.
            const int dilim = gunler < 0     ? 0
                              : gunler <= 30 ? 1
                              : gunler <= 60 ? 2
                              : gunler <= 90 ? 3
                                             : 4;
            dilimler[dilim] = roundMoney(dilimler[dilim] + pay);
        }
        // When the listed debts do not cover the balance, the rest counts as overdue.
        dilimler[0] = roundMoney(dilimler[0] + kalan); // debts older than the statement shows
        QStringList satir{c.kod, c.ad, c.satici, raporPara(c.bakiye)};
        // toplamlar[0] sums the balances and toplamlar[i + 1] bucket i, in the order of the
        // columns after Satıcı.
        toplamlar[0] = roundMoney(toplamlar[0] + c.bakiye);
        for (int i = 0; i < kDilimSayisi; ++i) {
            satir << raporPara(dilimler[i]);
            toplamlar[i + 1] = roundMoney(toplamlar[i + 1] + dilimler[i]);
        }
        satirlar.push_back(satir);
    }
    pdf.bolum(QStringLiteral("Borçlu Cariler"));
    if (satirlar.empty()) {
        pdf.not_(QStringLiteral("Bu tarihte borç bakiyeli cari yok."));
        return;
    }
    // The total row names how many customers are listed and leaves the code, name and salesperson
    // cells empty.
    QStringList toplam{QStringLiteral("Toplam (%1 cari)").arg(satirlar.size()), QString(),
                       QString()};
    for (double t : toplamlar)
        toplam << raporPara(t);
    satirlar.push_back(toplam);
    pdf.tablo({{QStringLiteral("Cari Kodu"), 0.09},
               {QStringLiteral("Cari Adı"), 0.25},
               {QStringLiteral("Satıcı"), 0.12},
               {QStringLiteral("Bakiye"), 0.09, Hiza::Sag},
               {QStringLiteral("Vadesi Geçen"), 0.09, Hiza::Sag},
               {QStringLiteral("0-30 Gün"), 0.09, Hiza::Sag},
               {QStringLiteral("31-60 Gün"), 0.09, Hiza::Sag},
               {QStringLiteral("61-90 Gün"), 0.09, Hiza::Sag},
               {QStringLiteral("90+ Gün"), 0.09, Hiza::Sag}},
              satirlar, true);
    pdf.not_(QStringLiteral("Tahsilatlar en eski borçları kapatır; bakiye en yeni borçların "
                            "vadelerine göre dağıtılmıştır."));
}

} // namespace

void registerCustomerReportMethods(MethodRegistry &registry)
{
    registry.add("RaporGetir", [](const CallArgs &args, CallResult &result, Database &db) {
        const qint32 raporno = args.int32("raporno");
        const qint32 carino = args.int32("carino");
        const QString saticiadi = args.string("saticiadi");
        // The OLE dates come as day texts in ISO form, so comparing them as strings orders them by
        // date; swapping makes gun1 the earlier day whatever order the client sends.
        QString gun1 = dayOfOleDate(args.number("tarih1"));
        QString gun2 = dayOfOleDate(args.number("tarih2"));
        if (gun2 < gun1)
            std::swap(gun1, gun2);
        const Caller &caller = args.caller();
        std::string bytes;
        // The customer summary uses only the first date; the second one is ignored.
        if (raporno == kCariOzeti && carino != 0) {
            PdfRapor pdf(companyName(db), QStringLiteral("Cari Özeti"),
                         ustBilgi(QStringLiteral("Tarih: ") + raporTarih(gun1), saticiadi));
            cariOzeti(db, pdf, carino, gun1);
            bytes = pdf.bitir();
        } else if (raporno == kAlisSatis) {
            QString kimin = QStringLiteral("Tüm carileriniz");
            // A named customer is looked up only for the header text; an unknown one stops the
            // report with an error.
            if (carino != 0) {
                Statement st = db.prepare("SELECT CARIKOD, CARIADI FROM cariler WHERE CARINO = ?");
                st.bind(1, carino);
                if (!st.step())
                    raporHatasi("Cari bulunamadı: " + std::to_string(carino));
                kimin = st.qstring(0) + QStringLiteral(" ") + st.qstring(1);
            }
            PdfRapor pdf(companyName(db), QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)"),
                         ustBilgi(QStringLiteral("Tarih: ") + raporTarih(gun1) +
                                      QStringLiteral(" - ") + raporTarih(gun2) +
                                      QStringLiteral("    Cari: ") + kimin,
                                  saticiadi));
            // The scope is given for e.CARINO because every query of alisSatis names the statement
            // as e.
            alisSatis(db, pdf, kapsam(caller, carino, "e.CARINO"), gun1, gun2);
            bytes = pdf.bitir();
        } else if (raporno == kCariOzeti) {
            PdfRapor pdf(companyName(db), QStringLiteral("Cari Toplu Alacak Vadeleri"),
                         ustBilgi(QStringLiteral("Tarih: ") + raporTarih(gun1), saticiadi),
                         PdfRapor::Yon::Yatay);
            alacakVadeleri(db, pdf, caller, gun1);
            bytes = pdf.bitir();
        } else {
            raporHatasi("Bilinmeyen rapor: " + std::to_string(raporno));
        }
        // The PDF's size goes out first as a 64-bit number, then the bytes themselves as the
        // stream.
        result.outs.push_back(qint64(bytes.size()));
        result.stream = std::move(bytes);
    });
}

} // namespace kervo::appserver
