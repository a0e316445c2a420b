#include "storage/schema.h"

#include "storage/database.h"
#include "storage/secrets.h"

#include <array>
#include <regex>
#include <string>
#include <utility>
#include <vector>

// Conventions of the tables below (the result tables of the remote methods use the same column
// names, so most queries select columns as they are):
// - keys the database numbers are {KEY} (or {KEY_NEVER_REUSED}), binary data {BYTES}: the
//   column types of the database's dialect (SqlDialect::columnType); money and quantities
//   DOUBLE PRECISION rounded to two decimals by the writer, flags INTEGER 0/1, texts NOT NULL
//   with '' as the empty value so that results need no COALESCE;
// - dates are ISO text: "YYYY-MM-DD" for a date, "YYYY-MM-DDTHH:MM:SS" for a moment (local time);
//   they sort and compare as text, and PostgreSQL reads them as DATE / TIMESTAMP;
// - money is in TL unless a KUR column names the currency ("TL", "USD", "EUR");
// - ARAMA columns hold the searchFold form of the searchable texts (serverutil.h), written by the
//   code that writes the row, because SQL has no Turkish case folding;
// - the stock search index is the dialect's (SqlDialect::createStockSearchIndex). Nothing else
//   is specific to one database product.

namespace kervo::appserver {

namespace {

constexpr std::array kTables = {
    // Server settings: release number, news line text, schema version, demo seed.
    R"(CREATE TABLE IF NOT EXISTS ayarlar (
        ADI   VARCHAR(60) PRIMARY KEY,
        DEGER TEXT NOT NULL))",

    // Salespeople of the distributor.
    R"(CREATE TABLE IF NOT EXISTS saticilar (
        SATICINO {KEY},
        ADI      VARCHAR(100) NOT NULL,
        TELEFON  VARCHAR(40) NOT NULL DEFAULT '',
        MAIL     VARCHAR(100) NOT NULL DEFAULT '',
        AKTIF    INTEGER NOT NULL DEFAULT 1))",

    // Customer accounts (dealers). Balances come from the statement (view cari_bakiye).
    R"(CREATE TABLE IF NOT EXISTS cariler (
        CARINO         {KEY},
        CARIKOD        VARCHAR(40) NOT NULL UNIQUE,
        CARIADI        VARCHAR(200) NOT NULL,
        ADRES1         VARCHAR(200) NOT NULL DEFAULT '',
        ADRES2         VARCHAR(200) NOT NULL DEFAULT '',
        ILCE           VARCHAR(60) NOT NULL DEFAULT '',
        IL             VARCHAR(60) NOT NULL DEFAULT '',
        ULKE           VARCHAR(60) NOT NULL DEFAULT 'TÜRKİYE',
        TEL1           VARCHAR(40) NOT NULL DEFAULT '',
        TEL2           VARCHAR(40) NOT NULL DEFAULT '',
        GSM            VARCHAR(40) NOT NULL DEFAULT '',
        FAX1           VARCHAR(40) NOT NULL DEFAULT '',
        FAX2           VARCHAR(40) NOT NULL DEFAULT '',
        EMAIL          VARCHAR(100) NOT NULL DEFAULT '',
        YETKILI        VARCHAR(100) NOT NULL DEFAULT '',
        VERGIDAIRESI   VARCHAR(60) NOT NULL DEFAULT '',
        VERGINO        VARCHAR(20) NOT NULL DEFAULT '',
        OZELKOD        VARCHAR(40) NOT NULL DEFAULT '',
        ANAGRUP        VARCHAR(60) NOT NULL DEFAULT '',
        ALTGRUP        VARCHAR(60) NOT NULL DEFAULT '',
        KOD1           VARCHAR(40) NOT NULL DEFAULT '',
        KOD2           VARCHAR(40) NOT NULL DEFAULT '',
        KOD3           VARCHAR(40) NOT NULL DEFAULT '',
        KOD4           VARCHAR(40) NOT NULL DEFAULT '',
        KOD5           VARCHAR(40) NOT NULL DEFAULT '',
        INDIRIM        DOUBLE PRECISION NOT NULL DEFAULT 0,
        VADE           INTEGER NOT NULL DEFAULT 0,
        VADEKONTROLGUN INTEGER NOT NULL DEFAULT 0,
        VADEKONTROLAY  INTEGER NOT NULL DEFAULT 0,
        SATICINO       INTEGER REFERENCES saticilar(SATICINO),
        AKTIF          INTEGER NOT NULL DEFAULT 1,
        ARAMA          TEXT NOT NULL DEFAULT '',
        KREDILIMITI    DOUBLE PRECISION NOT NULL DEFAULT 0,
        FIYATTURU      INTEGER NOT NULL DEFAULT 0,
        INDIRIM2       DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIM3       DOUBLE PRECISION NOT NULL DEFAULT 0))",

    // User accounts. SIRANO is the session record's Sirano. Dealer accounts (MUSTERITIPI 0, 3,
    // 4) belong to one customer; salesperson accounts (1, 2) to a salesperson. Of the password
    // only its memory-hard hash is kept (secrets.h), written by the account commands (admin.h).
    R"(CREATE TABLE IF NOT EXISTS kullanicilar (
        SIRANO        {KEY},
        ADI           VARCHAR(60) NOT NULL UNIQUE,
        SIFREOZETI    VARCHAR(200) NOT NULL,
        AKTIF         INTEGER NOT NULL DEFAULT 1,
        MUSTERITIPI   INTEGER NOT NULL DEFAULT 0,
        KULLANICIMAIL VARCHAR(100) NOT NULL DEFAULT '',
        CARINO        INTEGER REFERENCES cariler(CARINO),
        SATICINO      INTEGER REFERENCES saticilar(SATICINO)))",

    // Sessions a verified sign-in opened (session.h): the digest of the token the client presents
    // as "Authorization: Bearer" (the token itself is kept nowhere), the account, the computer it
    // signed in from, when it was opened and until when it is accepted.
    R"(CREATE TABLE IF NOT EXISTS oturumlar (
        TOKENOZETI   VARCHAR(64) PRIMARY KEY,
        KULLANICINO  INTEGER NOT NULL REFERENCES kullanicilar(SIRANO) ON DELETE CASCADE,
        BILGISAYARID VARCHAR(200) NOT NULL DEFAULT '',
        ACILIS       VARCHAR(19) NOT NULL,
        BITIS        VARCHAR(19) NOT NULL))",

    // Sign-ins with a name and password that were not the account's, per computer and source
    // address (ZAMAN: when), kept to slow down and refuse an address that tries too many for a
    // computer (area_system.h); a correct sign-in clears the rows of its computer and address.
    R"(CREATE TABLE IF NOT EXISTS giris_hatalari (
        SIRANO       {KEY},
        BILGISAYARID VARCHAR(200) NOT NULL,
        ZAMAN        VARCHAR(19) NOT NULL,
        ADRES        VARCHAR(64) NOT NULL DEFAULT ''))",

    // Changes salespeople made for customers (audit.h, "kervo-appserver audit"): when, who (the
    // account and its name at the time), for which customer, the method, and what it was sent
    // (session records left out) and answered. No reference to the account: the record outlives
    // it.
    R"(CREATE TABLE IF NOT EXISTS denetim (
        SIRANO      {KEY},
        TARIH       VARCHAR(19) NOT NULL,
        KULLANICINO INTEGER NOT NULL,
        KULLANICI   VARCHAR(60) NOT NULL,
        CARINO      INTEGER NOT NULL DEFAULT 0,
        ISLEM       VARCHAR(60) NOT NULL,
        AYRINTI     TEXT NOT NULL DEFAULT ''))",

    // Computers registered to a user account (BuyukGetir looks the computer up here).
    R"(CREATE TABLE IF NOT EXISTS bilgisayarlar (
        BILGISAYARID VARCHAR(200) PRIMARY KEY,
        KULLANICINO  INTEGER NOT NULL REFERENCES kullanicilar(SIRANO) ON DELETE CASCADE,
        KAYITTARIHI  VARCHAR(19) NOT NULL DEFAULT ''))",

    // Stock items. LISTEFIYATI, KAMPANYAFIYATI and MALIYET are in the item's currency KUR;
    // LISTEFIYATI and KAMPANYAFIYATI without VAT, MALIYET (cost) including VAT. INDIRIM is the
    // item's dealer discount rate in per cent. DURUM is the availability code 0-5, KALAN the
    // quantity in stock, ALINANSIPARIS the quantity on customers' orders, VERILENSIPARIS on
    // orders given to suppliers. ARAMA is the folded search text over KOD, BARKOD, FINISHKOD,
    // OEM numbers, URETICIKODU, ADI and DIGERADI; the stok_ara index follows it.
    R"(CREATE TABLE IF NOT EXISTS stok (
        STOKNO         {KEY},
        KOD            VARCHAR(40) NOT NULL,
        BARKOD         VARCHAR(40) NOT NULL DEFAULT '',
        BARKODNO       INTEGER NOT NULL DEFAULT 0,
        FINISHKOD      VARCHAR(40) NOT NULL DEFAULT '',
        URETICIKODU    VARCHAR(40) NOT NULL DEFAULT '',
        OEMNO          VARCHAR(40) NOT NULL DEFAULT '',
        OEM1           VARCHAR(40) NOT NULL DEFAULT '',
        OEM2           VARCHAR(40) NOT NULL DEFAULT '',
        OEM3           VARCHAR(40) NOT NULL DEFAULT '',
        OEM4           VARCHAR(40) NOT NULL DEFAULT '',
        ADI            VARCHAR(200) NOT NULL,
        DIGERADI       VARCHAR(200) NOT NULL DEFAULT '',
        DPKOD          VARCHAR(40) NOT NULL DEFAULT '',
        PKOD           VARCHAR(40) NOT NULL DEFAULT '',
        BIRIM          VARCHAR(20) NOT NULL DEFAULT 'ADET',
        MARKA          VARCHAR(60) NOT NULL DEFAULT '',
        MODEL          VARCHAR(60) NOT NULL DEFAULT '',
        ANAGRUP        VARCHAR(60) NOT NULL DEFAULT '',
        ALTGRUP        VARCHAR(60) NOT NULL DEFAULT '',
        DEPARTMAN      VARCHAR(60) NOT NULL DEFAULT '',
        OZELKOD        VARCHAR(40) NOT NULL DEFAULT '',
        RENK           VARCHAR(40) NOT NULL DEFAULT '',
        BEDEN          VARCHAR(40) NOT NULL DEFAULT '',
        KDV            DOUBLE PRECISION NOT NULL DEFAULT 18,
        KUR            VARCHAR(3) NOT NULL DEFAULT 'TL',
        LISTEFIYATI    DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIM        DOUBLE PRECISION NOT NULL DEFAULT 0,
        KAMPANYALI     INTEGER NOT NULL DEFAULT 0,
        KAMPANYAFIYATI DOUBLE PRECISION NOT NULL DEFAULT 0,
        YENI           INTEGER NOT NULL DEFAULT 0,
        DURUM          INTEGER NOT NULL DEFAULT 0,
        KALAN          DOUBLE PRECISION NOT NULL DEFAULT 0,
        ALINANSIPARIS  DOUBLE PRECISION NOT NULL DEFAULT 0,
        VERILENSIPARIS DOUBLE PRECISION NOT NULL DEFAULT 0,
        MALIYET        DOUBLE PRECISION NOT NULL DEFAULT 0,
        AKTIF          INTEGER NOT NULL DEFAULT 1,
        ARAMA          TEXT NOT NULL DEFAULT ''))",

    // Picture of a stock item: JPEG bytes.
    R"(CREATE TABLE IF NOT EXISTS stok_resim (
        STOKNO INTEGER PRIMARY KEY REFERENCES stok(STOKNO) ON DELETE CASCADE,
        RESIM  {BYTES} NOT NULL))",

    // Price list of original parts (the "Orjinal Fiyatlar" search). KOD is the original part
    // number; ARAMA the folded KOD and ACIKLAMA.
    R"(CREATE TABLE IF NOT EXISTS orjinal_fiyat (
        SIRANO   {KEY},
        KOD      VARCHAR(40) NOT NULL,
        ACIKLAMA VARCHAR(200) NOT NULL DEFAULT '',
        KDVHARIC DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDVDAHIL DOUBLE PRECISION NOT NULL DEFAULT 0,
        ARAMA    TEXT NOT NULL DEFAULT ''))",

    // Delivery options, carrier types and carriers of the order submission. A carrier belongs
    // to one carrier type; UYARI is the warning shown when it is chosen.
    R"(CREATE TABLE IF NOT EXISTS teslim (
        TESLIMID {KEY},
        ADI      VARCHAR(100) NOT NULL,
        SIRA     INTEGER NOT NULL DEFAULT 0,
        AKTIF    INTEGER NOT NULL DEFAULT 1))",
    R"(CREATE TABLE IF NOT EXISTS kargo_tur (
        KARGOTURID {KEY},
        ADI        VARCHAR(100) NOT NULL,
        SIRA       INTEGER NOT NULL DEFAULT 0,
        AKTIF      INTEGER NOT NULL DEFAULT 1))",
    R"(CREATE TABLE IF NOT EXISTS kargo (
        SIRANO     {KEY},
        KARGOTURID INTEGER NOT NULL REFERENCES kargo_tur(KARGOTURID),
        ADI        VARCHAR(100) NOT NULL,
        UYARI      TEXT NOT NULL DEFAULT '',
        SIRA       INTEGER NOT NULL DEFAULT 0,
        AKTIF      INTEGER NOT NULL DEFAULT 1))",

    // Basket lines, one basket per customer. Amounts as computed by lineAmounts (serverutil.h)
    // from MIKTAR, BIRIMFIYAT (TL, without VAT), INDIRIMORANI1 and KDV. SEC 1 = selected for the
    // order. VERENIDNO is the user who placed the line; TARIH the moment it was placed. Line
    // numbers are never handed out twice: a client that still shows a line ordered or deleted
    // meanwhile must not reach a newer line under its number.
    R"(CREATE TABLE IF NOT EXISTS sepet (
        SIRANO        {KEY_NEVER_REUSED},
        CARINO        INTEGER NOT NULL REFERENCES cariler(CARINO),
        STOKNO        INTEGER NOT NULL REFERENCES stok(STOKNO),
        BARKOD        VARCHAR(40) NOT NULL DEFAULT '',
        STOKADI       VARCHAR(200) NOT NULL DEFAULT '',
        MIKTAR        DOUBLE PRECISION NOT NULL,
        BIRIMFIYAT    DOUBLE PRECISION NOT NULL,
        INDIRIMORANI1 DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMORANI2 DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMORANI3 DOUBLE PRECISION NOT NULL DEFAULT 0,
        TUTAR         DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMTUTAR  DOUBLE PRECISION NOT NULL DEFAULT 0,
        NETBIRIMFIYAT DOUBLE PRECISION NOT NULL DEFAULT 0,
        NETTUTAR      DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDV           DOUBLE PRECISION NOT NULL DEFAULT 18,
        VERGITUTARI   DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDVLITUTAR    DOUBLE PRECISION NOT NULL DEFAULT 0,
        KUR           VARCHAR(3) NOT NULL DEFAULT 'TL',
        KURTL         DOUBLE PRECISION NOT NULL DEFAULT 1,
        KAMPANYALI    INTEGER NOT NULL DEFAULT 0,
        SEC           INTEGER NOT NULL DEFAULT 1,
        VERENIDNO     INTEGER REFERENCES kullanicilar(SIRANO),
        TARIH         VARCHAR(19) NOT NULL,
        ACIKLAMA      TEXT NOT NULL DEFAULT ''))",

    // Order stages: 2 Alındı, 3 Onaylandı, 4 Görüldü, 5 Parçalı Hazırlandı, 6 Hazırlandı,
    // 7 Sevk Edildi (the numbers of the salesperson console's stage buttons), 8 Tamamlandı,
    // 9 İptal Edildi.
    R"(CREATE TABLE IF NOT EXISTS siparis_durum (
        DURUMNO INTEGER PRIMARY KEY,
        ADI     VARCHAR(60) NOT NULL))",

    // Orders. VERENINNOTU is the customer's message, ALANNOTU the distributor's, SATICINOTU the
    // salesperson's note. The totals are those of the lines when the order was saved.
    R"(CREATE TABLE IF NOT EXISTS siparis (
        IDNO         {KEY},
        CARINO       INTEGER NOT NULL REFERENCES cariler(CARINO),
        TARIH        VARCHAR(19) NOT NULL,
        VERENIDNO    INTEGER REFERENCES kullanicilar(SIRANO),
        TESLIMID     INTEGER REFERENCES teslim(TESLIMID),
        KARGOTURID   INTEGER REFERENCES kargo_tur(KARGOTURID),
        KARGOID      INTEGER REFERENCES kargo(SIRANO),
        VERENINNOTU  TEXT NOT NULL DEFAULT '',
        ALANNOTU     TEXT NOT NULL DEFAULT '',
        SATICINOTU   TEXT NOT NULL DEFAULT '',
        DURUM        INTEGER NOT NULL DEFAULT 2 REFERENCES siparis_durum(DURUMNO),
        KUR          VARCHAR(3) NOT NULL DEFAULT 'TL',
        KURTL        DOUBLE PRECISION NOT NULL DEFAULT 1,
        TUTAR        DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMTUTAR DOUBLE PRECISION NOT NULL DEFAULT 0,
        NETTUTAR     DOUBLE PRECISION NOT NULL DEFAULT 0,
        VERGI        DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDVDAHIL     DOUBLE PRECISION NOT NULL DEFAULT 0))",

    // Order lines (each is also a stock movement: its SIRANO is the STOKHAR_NO the open balance
    // screens send). TESLIMEDILEN is the delivered quantity; KALAN the open balance still to be
    // delivered (0 = closed). ILKFIYAT is the unit price the line was ordered with, before any
    // price change. SEPETSIRANO is the basket line the order line came from.
    R"(CREATE TABLE IF NOT EXISTS siparis_satir (
        SIRANO        {KEY},
        IDNO          INTEGER NOT NULL REFERENCES siparis(IDNO) ON DELETE CASCADE,
        STOKNO        INTEGER NOT NULL REFERENCES stok(STOKNO),
        BARKOD        VARCHAR(40) NOT NULL DEFAULT '',
        STOKADI       VARCHAR(200) NOT NULL DEFAULT '',
        MIKTAR        DOUBLE PRECISION NOT NULL,
        BIRIMFIYAT    DOUBLE PRECISION NOT NULL,
        ILKFIYAT      DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMORANI1 DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMORANI2 DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMORANI3 DOUBLE PRECISION NOT NULL DEFAULT 0,
        TUTAR         DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIMTUTAR  DOUBLE PRECISION NOT NULL DEFAULT 0,
        NETBIRIMFIYAT DOUBLE PRECISION NOT NULL DEFAULT 0,
        NETTUTAR      DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDV           DOUBLE PRECISION NOT NULL DEFAULT 18,
        VERGITUTARI   DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDVLITUTAR    DOUBLE PRECISION NOT NULL DEFAULT 0,
        KUR           VARCHAR(3) NOT NULL DEFAULT 'TL',
        KURTL         DOUBLE PRECISION NOT NULL DEFAULT 1,
        KAMPANYALI    INTEGER NOT NULL DEFAULT 0,
        TESLIMEDILEN  DOUBLE PRECISION NOT NULL DEFAULT 0,
        KALAN         DOUBLE PRECISION NOT NULL DEFAULT 0,
        ACIKLAMA      TEXT NOT NULL DEFAULT '',
        SEPETSIRANO   INTEGER NOT NULL DEFAULT 0))",

    // Account statement movements. TURADI is the kind ("Satış Faturası", "İade Faturası",
    // "Tahsilat", "Tediye", "Devir", ...); IDNO the document behind the row: fatura.IDNO for
    // kinds containing "Fatura", tahsilat.IDNO for "Tahsilat" and "Tediye", 0 for none.
    R"(CREATE TABLE IF NOT EXISTS ekstre (
        SIRANO   {KEY},
        CARINO   INTEGER NOT NULL REFERENCES cariler(CARINO),
        TARIH    VARCHAR(19) NOT NULL,
        TURADI   VARCHAR(60) NOT NULL,
        EVRAK    VARCHAR(40) NOT NULL DEFAULT '',
        BORC     DOUBLE PRECISION NOT NULL DEFAULT 0,
        ALACAK   DOUBLE PRECISION NOT NULL DEFAULT 0,
        KUR      VARCHAR(3) NOT NULL DEFAULT 'TL',
        ACIKLAMA TEXT NOT NULL DEFAULT '',
        IDNO     INTEGER NOT NULL DEFAULT 0,
        VADE     VARCHAR(10) NOT NULL DEFAULT ''))",

    // Invoices with their totals; HAREKETTIPI is the kind shown as "Evrak Cinsi", VADE the
    // payment term in days. Lines in fatura_satir, in TL; foreign currency values follow from
    // KURTL.
    R"(CREATE TABLE IF NOT EXISTS fatura (
        IDNO            {KEY},
        CARINO          INTEGER NOT NULL REFERENCES cariler(CARINO),
        EVRAKNO         VARCHAR(40) NOT NULL,
        TARIH           VARCHAR(19) NOT NULL,
        HAREKETTIPI     VARCHAR(60) NOT NULL DEFAULT 'Satış Faturası',
        SATICINO        INTEGER REFERENCES saticilar(SATICINO),
        VADE            INTEGER NOT NULL DEFAULT 0,
        IRSALIYEEVRAKNO VARCHAR(40) NOT NULL DEFAULT '',
        IRSALIYETARIHI  VARCHAR(19) NOT NULL DEFAULT '',
        IRSALIYETIPI    VARCHAR(60) NOT NULL DEFAULT '',
        SIPARISIDNO     INTEGER NOT NULL DEFAULT 0,
        SUBENO          INTEGER NOT NULL DEFAULT 0,
        BELGENO         VARCHAR(40) NOT NULL DEFAULT '',
        KUR             VARCHAR(3) NOT NULL DEFAULT 'TL',
        KURTL           DOUBLE PRECISION NOT NULL DEFAULT 1,
        TOPLAM          DOUBLE PRECISION NOT NULL DEFAULT 0,
        TOPLAMINDIRIM   DOUBLE PRECISION NOT NULL DEFAULT 0,
        MATRAH          DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDVTUTAR        DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDVDAHIL        DOUBLE PRECISION NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS fatura_satir (
        SIRANO          {KEY},
        IDNO            INTEGER NOT NULL REFERENCES fatura(IDNO) ON DELETE CASCADE,
        STOKNO          INTEGER NOT NULL REFERENCES stok(STOKNO),
        MIKTAR          DOUBLE PRECISION NOT NULL,
        BIRIMFIYATI     DOUBLE PRECISION NOT NULL,
        TUTAR           DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIM1        DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIM2        DOUBLE PRECISION NOT NULL DEFAULT 0,
        INDIRIM3        DOUBLE PRECISION NOT NULL DEFAULT 0,
        TOPLAMINDIRIM   DOUBLE PRECISION NOT NULL DEFAULT 0,
        MASRAF1         DOUBLE PRECISION NOT NULL DEFAULT 0,
        MASRAF2         DOUBLE PRECISION NOT NULL DEFAULT 0,
        TOPLAMMASRAF    DOUBLE PRECISION NOT NULL DEFAULT 0,
        NETBIRIMFIYATI  DOUBLE PRECISION NOT NULL DEFAULT 0,
        NETTUTAR        DOUBLE PRECISION NOT NULL DEFAULT 0,
        KDV             DOUBLE PRECISION NOT NULL DEFAULT 18,
        VERGI           DOUBLE PRECISION NOT NULL DEFAULT 0,
        KUR             VARCHAR(3) NOT NULL DEFAULT 'TL',
        KURTL           DOUBLE PRECISION NOT NULL DEFAULT 1,
        PARTI           VARCHAR(40) NOT NULL DEFAULT '',
        BEDEN           VARCHAR(40) NOT NULL DEFAULT '',
        RENK            VARCHAR(40) NOT NULL DEFAULT '',
        SATIRACIKLAMASI TEXT NOT NULL DEFAULT ''))",

    // Collection ("Tahsilat") and payment ("Tediye") documents and their lines; CINS is the
    // means ("Nakit", "Kredi Kartı", "Çek", "Senet", "Havale/EFT"), VADE the due date.
    R"(CREATE TABLE IF NOT EXISTS tahsilat (
        IDNO     {KEY},
        CARINO   INTEGER NOT NULL REFERENCES cariler(CARINO),
        TARIH    VARCHAR(19) NOT NULL,
        TURU     VARCHAR(40) NOT NULL,
        EVRAKNO  VARCHAR(40) NOT NULL DEFAULT '',
        ACIKLAMA TEXT NOT NULL DEFAULT ''))",
    R"(CREATE TABLE IF NOT EXISTS tahsilat_satir (
        SIRANO     {KEY},
        IDNO       INTEGER NOT NULL REFERENCES tahsilat(IDNO) ON DELETE CASCADE,
        CINS       VARCHAR(40) NOT NULL,
        EVRAKNO    VARCHAR(40) NOT NULL DEFAULT '',
        VADE       VARCHAR(10) NOT NULL DEFAULT '',
        TUTAR      DOUBLE PRECISION NOT NULL DEFAULT 0,
        KUR        VARCHAR(3) NOT NULL DEFAULT 'TL',
        KURTL      DOUBLE PRECISION NOT NULL DEFAULT 1,
        DOVIZTUTAR DOUBLE PRECISION NOT NULL DEFAULT 0,
        ACIKLAMA   TEXT NOT NULL DEFAULT '',
        REF        VARCHAR(60) NOT NULL DEFAULT ''))",

    // Opening screens: the opening adverts and the announcements tab. RESIM holds JPEG bytes
    // (NULL: no picture); ARAMA is the search text ("#KAMPANYA#", "#YENİ#" or a stock search).
    R"(CREATE TABLE IF NOT EXISTS acilis_ekran (
        SIRANO {KEY},
        SIRA   INTEGER NOT NULL DEFAULT 0,
        BASLIK VARCHAR(200) NOT NULL DEFAULT '',
        ARAMA  VARCHAR(200) NOT NULL DEFAULT '',
        RESIM  {BYTES},
        AKTIF  INTEGER NOT NULL DEFAULT 1))",

    // Downloadable documents: ADI is the file name the client saves under, DOSYAYOL the path on
    // the distributor's side (the client takes the type icon from its extension). The bytes are
    // the file DEPOADI (BOYUT bytes) in the documents folder on SQLite, the pieces of belge_parca
    // on PostgreSQL, where instances share no folder (publishing.h); documents of an older server
    // keep them in DOSYA, DEPOADI empty and no pieces.
    R"(CREATE TABLE IF NOT EXISTS belge (
        SIRANO   {KEY},
        SIRA     INTEGER NOT NULL DEFAULT 0,
        ACIKLAMA VARCHAR(200) NOT NULL,
        DOSYAYOL VARCHAR(260) NOT NULL DEFAULT '',
        ADI      VARCHAR(200) NOT NULL,
        DOSYA    {BYTES} NOT NULL,
        TARIH    VARCHAR(19) NOT NULL DEFAULT '',
        AKTIF    INTEGER NOT NULL DEFAULT 1,
        DEPOADI  VARCHAR(260) NOT NULL DEFAULT '',
        BOYUT    BIGINT NOT NULL DEFAULT 0))",

    // A document's bytes kept in the database: its pieces in the order of PARCA (0, 1, ...),
    // each of at most kDocumentPiece bytes (publishing.h), read one at a time when it is sent.
    R"(CREATE TABLE IF NOT EXISTS belge_parca (
        SIRANO INTEGER NOT NULL REFERENCES belge(SIRANO) ON DELETE CASCADE,
        PARCA  INTEGER NOT NULL,
        VERI   {BYTES} NOT NULL,
        PRIMARY KEY (SIRANO, PARCA)))",

    // Banner pictures (GIF, PNG or JPEG bytes); the active one with the highest SIRANO is shown.
    R"(CREATE TABLE IF NOT EXISTS banner (
        SIRANO {KEY},
        RESIM  {BYTES} NOT NULL,
        AKTIF  INTEGER NOT NULL DEFAULT 1))",

    // Currency rates to TL ("USD", "EUR").
    R"(CREATE TABLE IF NOT EXISTS doviz_kuru (
        KUR   VARCHAR(3) PRIMARY KEY,
        DEGER DOUBLE PRECISION NOT NULL,
        TARIH VARCHAR(19) NOT NULL DEFAULT ''))",

    // Mails the server sends on behalf of clients (account requests, mails to the company).
    // TUR: "istek" (MailGonserCari) or "mesaj" (MailGonserCariNormal); DURUM: "bekliyor",
    // "gonderildi" or "hata" (HATA then holds the reason). The password a request asks for is
    // kept only as its hash (SIFREOZETI) and never mailed. KULLANICINO is the signed-in account
    // that asked (a new password), NULL for a computer without an account (a new account);
    // KABULTARIHI the moment the administrator accepted the request ("requests accept").
    R"(CREATE TABLE IF NOT EXISTS giden_mail (
        SIRANO         {KEY},
        TARIH          VARCHAR(19) NOT NULL,
        TUR            VARCHAR(20) NOT NULL,
        BILGISAYARID   VARCHAR(200) NOT NULL DEFAULT '',
        BASLIK         VARCHAR(200) NOT NULL DEFAULT '',
        FIRMAADI       VARCHAR(200) NOT NULL DEFAULT '',
        ADRES1         VARCHAR(200) NOT NULL DEFAULT '',
        ADRES2         VARCHAR(200) NOT NULL DEFAULT '',
        ILCE           VARCHAR(60) NOT NULL DEFAULT '',
        SEHIR          VARCHAR(60) NOT NULL DEFAULT '',
        TELEFON        VARCHAR(40) NOT NULL DEFAULT '',
        FAX            VARCHAR(40) NOT NULL DEFAULT '',
        VERGIDAIRESI   VARCHAR(60) NOT NULL DEFAULT '',
        VERGINO        VARCHAR(20) NOT NULL DEFAULT '',
        YETKILI        VARCHAR(100) NOT NULL DEFAULT '',
        KULLANICIADI   VARCHAR(60) NOT NULL DEFAULT '',
        SIFREOZETI     VARCHAR(200) NOT NULL DEFAULT '',
        MAIL           VARCHAR(100) NOT NULL DEFAULT '',
        KARGOAMBAR     VARCHAR(100) NOT NULL DEFAULT '',
        KONU           TEXT NOT NULL DEFAULT '',
        ALICI          VARCHAR(200) NOT NULL DEFAULT '',
        DURUM          VARCHAR(20) NOT NULL DEFAULT 'bekliyor',
        GONDERIMTARIHI VARCHAR(19) NOT NULL DEFAULT '',
        HATA           TEXT NOT NULL DEFAULT '',
        KULLANICINO    INTEGER REFERENCES kullanicilar(SIRANO) ON DELETE SET NULL,
        KABULTARIHI    VARCHAR(19) NOT NULL DEFAULT '',
        RETTARIHI      VARCHAR(19) NOT NULL DEFAULT ''))",

    // The mail sender's failed attempts at a waiting mail (mailqueue.h): how many, and when the
    // next may be made. Made with the schema, under its lock, so that instances starting at
    // once on a new database do not make it twice.
    R"(CREATE TABLE IF NOT EXISTS giden_mail_deneme (
        SIRANO  INTEGER PRIMARY KEY,
        DENEME  INTEGER NOT NULL,
        SONRAKI VARCHAR(19) NOT NULL))",

    // --- the administration console (console/)
    // Its administrators: accounts of their own, never a dealer's or a salesperson's. ROL is
    // "icerik" (the content pages) or "yonetici" (everything); of the password only its hash.
    R"(CREATE TABLE IF NOT EXISTS yoneticiler (
        SIRANO     {KEY},
        ADI        VARCHAR(60) NOT NULL UNIQUE,
        SIFREOZETI VARCHAR(200) NOT NULL,
        ROL        VARCHAR(20) NOT NULL,
        AKTIF      INTEGER NOT NULL DEFAULT 1,
        EKLENME    VARCHAR(19) NOT NULL DEFAULT ''))",
    // Its sessions: the digest of the cookie's token, the session's form token (every form of
    // the console carries it back), the address signed in from, opened and accepted until.
    R"(CREATE TABLE IF NOT EXISTS yonetim_oturumlari (
        TOKENOZETI   VARCHAR(64) PRIMARY KEY,
        YONETICINO   INTEGER NOT NULL REFERENCES yoneticiler(SIRANO) ON DELETE CASCADE,
        FORMANAHTARI VARCHAR(64) NOT NULL,
        ADRES        VARCHAR(64) NOT NULL DEFAULT '',
        ACILIS       VARCHAR(19) NOT NULL,
        BITIS        VARCHAR(19) NOT NULL))",
    // --- The distributor's ERP (erp/, calls/outbox.h)
    // The outbox: an order placed, an account request or a mail to the company (TUR "siparis",
    // "istek", "mesaj"; KAYITNO its IDNO or SIRANO), put in with it in one transaction. ANAHTAR
    // is the key the ERP tells records by. PARTI is the export file (erp_parti) that took it,
    // AKTARILDI when that file was written whole.
    R"(CREATE TABLE IF NOT EXISTS erp_giden (
        SIRANO    {KEY_NEVER_REUSED},
        TUR       VARCHAR(20) NOT NULL,
        KAYITNO   BIGINT NOT NULL,
        ANAHTAR   VARCHAR(80) NOT NULL UNIQUE,
        TARIH     VARCHAR(19) NOT NULL,
        PARTI     VARCHAR(120) NOT NULL DEFAULT '',
        AKTARILDI VARCHAR(19) NOT NULL DEFAULT ''))",
    // An export file on its way: written under GECICI first, then renamed to HEDEF. A file
    // whose rows are taken (erp_giden.PARTI) but that is not BITTI is finished by the next run.
    R"(CREATE TABLE IF NOT EXISTS erp_parti (
        ADI    VARCHAR(120) PRIMARY KEY,
        GECICI TEXT NOT NULL,
        HEDEF  TEXT NOT NULL,
        TARIH  VARCHAR(19) NOT NULL,
        BITTI  INTEGER NOT NULL DEFAULT 0))",
    // The webhook's deliveries of the outbox's records: attempts so far, when the next may be
    // made, the last failure, and when the receiver took it (a 2xx).
    R"(CREATE TABLE IF NOT EXISTS erp_webhook (
        SIRANO     INTEGER PRIMARY KEY REFERENCES erp_giden(SIRANO),
        DENEME     INTEGER NOT NULL DEFAULT 0,
        SONRAKI    VARCHAR(19) NOT NULL DEFAULT '',
        HATA       TEXT NOT NULL DEFAULT '',
        GONDERILDI VARCHAR(19) NOT NULL DEFAULT ''))",
    // Every import of an ERP file, from the drop folder (KAYNAK "klasör") or the console
    // ("yönetim", KIM the administrator): when, the kind, the file's name, whether it was stored
    // (SONUC "tamam" or "hata"), the counts and the report.
    R"(CREATE TABLE IF NOT EXISTS erp_aktarim (
        SIRANO     {KEY},
        TARIH      VARCHAR(19) NOT NULL,
        KAYNAK     VARCHAR(20) NOT NULL,
        KIM        VARCHAR(60) NOT NULL DEFAULT '',
        TUR        VARCHAR(40) NOT NULL,
        DOSYA      TEXT NOT NULL,
        SONUC      VARCHAR(20) NOT NULL,
        YENI       INTEGER NOT NULL DEFAULT 0,
        DEGISEN    INTEGER NOT NULL DEFAULT 0,
        DEGISMEYEN INTEGER NOT NULL DEFAULT 0,
        REDDEDILEN INTEGER NOT NULL DEFAULT 0,
        PASIF      INTEGER NOT NULL DEFAULT 0,
        RAPOR      TEXT NOT NULL DEFAULT ''))",
    // A file uploaded to the console's imports page and checked (a dry run), kept until it is
    // applied or BITIS passes: ANAHTAR is the random key the page names it by, OTURUM the digest
    // of the session that uploaded it (no other session may apply it). ICERIK and ESLEME are the
    // file's and the mapping's bytes, SAYFA the sheet of a workbook, RED the rejected rows the
    // check wrote.
    R"(CREATE TABLE IF NOT EXISTS yonetim_yukleme (
        ANAHTAR    VARCHAR(64) PRIMARY KEY,
        OTURUM     VARCHAR(64) NOT NULL,
        TUR        VARCHAR(40) NOT NULL,
        DOSYAADI   TEXT NOT NULL,
        ICERIK     {BYTES} NOT NULL,
        ESLEME     {BYTES},
        AYIRICI    VARCHAR(8) NOT NULL DEFAULT '',
        KODLAMA    VARCHAR(20) NOT NULL DEFAULT '',
        ONDALIK    VARCHAR(10) NOT NULL DEFAULT '',
        SAYFA      VARCHAR(100) NOT NULL DEFAULT '',
        SATIR      INTEGER NOT NULL DEFAULT 0,
        YENI       INTEGER NOT NULL DEFAULT 0,
        DEGISEN    INTEGER NOT NULL DEFAULT 0,
        DEGISMEYEN INTEGER NOT NULL DEFAULT 0,
        REDDEDILEN INTEGER NOT NULL DEFAULT 0,
        OKUNUS     VARCHAR(40) NOT NULL DEFAULT '',
        RED        {BYTES},
        ACILIS     VARCHAR(19) NOT NULL,
        BITIS      VARCHAR(19) NOT NULL))",
    // Cross-references the ERP brings: every OE number of an item (more than the four columns
    // of stok hold), in its written form and folded (OEARAMA: capitals and digits only, so that
    // "1K0 698 151 A" and "1K0698151A" meet), and equivalent items of other brands named
    // outright. Items that share a folded OE number are equivalents too.
    R"(CREATE TABLE IF NOT EXISTS stok_oe (
        STOKNO  INTEGER NOT NULL REFERENCES stok(STOKNO),
        OENO    VARCHAR(40) NOT NULL,
        OEARAMA VARCHAR(40) NOT NULL,
        PRIMARY KEY (STOKNO, OEARAMA)))",
    R"(CREATE TABLE IF NOT EXISTS stok_muadil (
        STOKNO       INTEGER NOT NULL REFERENCES stok(STOKNO),
        MUADILSTOKNO INTEGER NOT NULL REFERENCES stok(STOKNO),
        PRIMARY KEY (STOKNO, MUADILSTOKNO)))",
    // The stock's version (one row, NO 1): raised in the writer's transaction by every write to
    // stok (the dialect's triggers), so that answers made from the stock (the stock search's
    // encoded rows) are kept while it stays the same, whichever process writes.
    R"(CREATE TABLE IF NOT EXISTS stok_surum (
        NO    INTEGER PRIMARY KEY,
        SURUM BIGINT NOT NULL DEFAULT 0))",
};

constexpr std::array kIndexes = {
    "CREATE INDEX IF NOT EXISTS cariler_satici ON cariler(SATICINO)",
    "CREATE INDEX IF NOT EXISTS kullanicilar_cari ON kullanicilar(CARINO)",
    "CREATE INDEX IF NOT EXISTS kullanicilar_satici ON kullanicilar(SATICINO)",
    "CREATE INDEX IF NOT EXISTS bilgisayarlar_kullanici ON bilgisayarlar(KULLANICINO)",
    "CREATE INDEX IF NOT EXISTS oturumlar_kullanici ON oturumlar(KULLANICINO)",
    "CREATE INDEX IF NOT EXISTS oturumlar_bitis ON oturumlar(BITIS)",
    "CREATE INDEX IF NOT EXISTS giris_hatalari_bilgisayar ON giris_hatalari(BILGISAYARID, ZAMAN)",
    "CREATE INDEX IF NOT EXISTS denetim_cari ON denetim(CARINO, SIRANO)",
    "CREATE INDEX IF NOT EXISTS stok_kod ON stok(KOD)",
    "CREATE INDEX IF NOT EXISTS stok_barkod ON stok(BARKOD)",
    "CREATE INDEX IF NOT EXISTS stok_yeni ON stok(STOKNO) WHERE YENI = 1",
    "CREATE INDEX IF NOT EXISTS stok_kampanyali ON stok(STOKNO) WHERE KAMPANYALI = 1",
    "CREATE INDEX IF NOT EXISTS orjinal_fiyat_kod ON orjinal_fiyat(KOD)",
    "CREATE INDEX IF NOT EXISTS kargo_tur_sira ON kargo(KARGOTURID, SIRA)",
    "CREATE INDEX IF NOT EXISTS sepet_cari ON sepet(CARINO, SIRANO)",
    "CREATE INDEX IF NOT EXISTS sepet_stok ON sepet(STOKNO)",
    "CREATE INDEX IF NOT EXISTS siparis_cari ON siparis(CARINO, IDNO)",
    "CREATE INDEX IF NOT EXISTS siparis_durum_cari ON siparis(DURUM, CARINO)",
    "CREATE INDEX IF NOT EXISTS siparis_satir_siparis ON siparis_satir(IDNO, SIRANO)",
    "CREATE INDEX IF NOT EXISTS siparis_satir_stok ON siparis_satir(STOKNO)",
    "CREATE INDEX IF NOT EXISTS siparis_satir_acik ON siparis_satir(IDNO) WHERE KALAN > 0",
    "CREATE INDEX IF NOT EXISTS ekstre_cari ON ekstre(CARINO, TARIH, SIRANO)",
    "CREATE INDEX IF NOT EXISTS fatura_cari ON fatura(CARINO, TARIH)",
    "CREATE INDEX IF NOT EXISTS fatura_satir_fatura ON fatura_satir(IDNO, SIRANO)",
    "CREATE INDEX IF NOT EXISTS tahsilat_cari ON tahsilat(CARINO, TARIH)",
    "CREATE INDEX IF NOT EXISTS tahsilat_satir_tahsilat ON tahsilat_satir(IDNO, SIRANO)",
    "CREATE INDEX IF NOT EXISTS giden_mail_tarih ON giden_mail(TARIH)",
    // the ERP's outbox
    "CREATE INDEX IF NOT EXISTS erp_giden_bekleyen ON erp_giden(TUR, SIRANO) WHERE AKTARILDI = ''",
    // cross-references
    "CREATE INDEX IF NOT EXISTS stok_oe_arama ON stok_oe(OEARAMA)",
    "CREATE INDEX IF NOT EXISTS stok_muadil_muadil ON stok_muadil(MUADILSTOKNO)",
};

// Views, by name and query.
constexpr std::pair<const char *, const char *> kViews[] = {
    // Balance of every customer from its statement: TLBAKIYE > 0 is a debit balance ("B").
    {"cari_bakiye", R"(
        SELECT c.CARINO AS CARINO,
               COALESCE(SUM(e.BORC), 0) AS TLBORC,
               COALESCE(SUM(e.ALACAK), 0) AS TLALACAK,
               COALESCE(SUM(e.BORC), 0) - COALESCE(SUM(e.ALACAK), 0) AS TLBAKIYE
        FROM cariler c LEFT JOIN ekstre e ON e.CARINO = c.CARINO
        GROUP BY c.CARINO)"},
};

constexpr std::array kFixedRows = {
    "INSERT INTO siparis_durum (DURUMNO, ADI) VALUES"
    " (2, 'Alındı'), (3, 'Onaylandı'), (4, 'Görüldü'), (5, 'Parçalı Hazırlandı'),"
    " (6, 'Hazırlandı'), (7, 'Sevk Edildi'), (8, 'Tamamlandı'), (9, 'İptal Edildi')"
    " ON CONFLICT (DURUMNO) DO NOTHING",
    "INSERT INTO ayarlar (ADI, DEGER) VALUES ('release', '19'), ('kayanyazi', '')"
    " ON CONFLICT (ADI) DO NOTHING",
    "INSERT INTO stok_surum (NO, SURUM) VALUES (1, 0) ON CONFLICT (NO) DO NOTHING",
};

// The table's statement with the dialect's column types in place of {KEY}, {KEY_NEVER_REUSED}
// and {BYTES}, and its text columns in the dialect's collation.
std::string withColumnTypes(std::string sql, const SqlDialect &dialect)
{
    static const std::pair<std::string_view, SqlDialect::Type> kTypes[] = {
        {"{KEY}", SqlDialect::Type::Key},
        {"{KEY_NEVER_REUSED}", SqlDialect::Type::KeyNeverReused},
        {"{BYTES}", SqlDialect::Type::Bytes},
    };
    for (const auto &[token, type] : kTypes) {
        for (size_t at = sql.find(token); at != std::string::npos; at = sql.find(token, at))
            sql.replace(at, token.size(), dialect.columnType(type));
    }
    if (!dialect.textCollation().empty()) {
        static const std::regex kText(R"(\b(VARCHAR\(\d+\)|TEXT)\b)");
        sql = std::regex_replace(sql, kText, "$1" + std::string(dialect.textCollation()));
    }
    return sql;
}

// The table a CREATE TABLE statement creates and the column the database numbers ({KEY} or
// {KEY_NEVER_REUSED}); an empty column when none.
std::pair<std::string, std::string> generatedKeyOf(const std::string &sql)
{
    static const std::regex kTable(R"(CREATE TABLE IF NOT EXISTS (\w+))");
    static const std::regex kKey(R"((\w+)\s+\{KEY(_NEVER_REUSED)?\})");
    std::smatch table, key;
    std::regex_search(sql, table, kTable);
    std::regex_search(sql, key, kKey);
    return {table.size() > 1 ? table[1].str() : std::string(),
            key.size() > 1 ? key[1].str() : std::string()};
}

void execAll(Database &db, const std::vector<std::string> &statements)
{
    for (const std::string &sql : statements)
        db.exec(sql);
}

bool hasColumn(Database &db, const char *table, const char *column)
{
    Statement st = db.prepare(db.dialect().columnExists());
    st.bind(1, table).bind(2, column);
    return st.step();
}

// A password column of schema 1, kept as typed, becomes the column of its hashes: every
// non-empty password is hashed, the clear column dropped.
void hashClearPasswords(Database &db, const char *table, const char *key)
{
    if (!hasColumn(db, table, "SIFRE"))
        return;
    const std::string t = table;
    if (!hasColumn(db, table, "SIFREOZETI"))
        db.exec("ALTER TABLE " + t + " ADD COLUMN SIFREOZETI VARCHAR(200) NOT NULL DEFAULT ''");
    std::vector<std::pair<std::int64_t, QString>> clear;
    Statement read =
        db.prepare("SELECT " + std::string(key) + ", SIFRE FROM " + t + " WHERE SIFRE <> ''");
    while (read.step())
        clear.emplace_back(read.int64(0), read.qstring(1));
    Statement write =
        db.prepare("UPDATE " + t + " SET SIFREOZETI = ? WHERE " + std::string(key) + " = ?");
    for (const auto &[number, password] : clear) {
        write.reset();
        write.bind(1, hashPassword(password)).bind(2, number);
        write.run();
    }
    db.exec("ALTER TABLE " + t + " DROP COLUMN SIFRE");
}

// Schema 2: passwords kept as their hashes (in accounts and account requests), and the columns
// added with it (a mail's account and acceptance, a failed sign-in's address, a document's
// stored name and size).
void upgradeTo2(Database &db)
{
    hashClearPasswords(db, "kullanicilar", "SIRANO");
    hashClearPasswords(db, "giden_mail", "SIRANO");
    for (const auto &[column, definition] :
         {std::pair{"KULLANICINO", "INTEGER REFERENCES kullanicilar(SIRANO) ON DELETE SET NULL"},
          std::pair{"KABULTARIHI", "VARCHAR(19) NOT NULL DEFAULT ''"}})
        if (!hasColumn(db, "giden_mail", column))
            db.exec(std::string("ALTER TABLE giden_mail ADD COLUMN ") + column + ' ' + definition);
    if (!hasColumn(db, "giris_hatalari", "ADRES"))
        db.exec("ALTER TABLE giris_hatalari ADD COLUMN ADRES VARCHAR(64) NOT NULL DEFAULT ''");
    for (const auto &[column, definition] :
         {std::pair{"DEPOADI", "VARCHAR(260) NOT NULL DEFAULT ''"},
          std::pair{"BOYUT", "BIGINT NOT NULL DEFAULT 0"}})
        if (!hasColumn(db, "belge", column))
            db.exec(std::string("ALTER TABLE belge ADD COLUMN ") + column + ' ' + definition);
}

// Schema 3: the administration console's and the ERP's tables (made as every missing table is),
// and a refused account request's date.
void upgradeTo3(Database &db)
{
    if (!hasColumn(db, "giden_mail", "RETTARIHI"))
        db.exec("ALTER TABLE giden_mail ADD COLUMN RETTARIHI VARCHAR(19) NOT NULL DEFAULT ''");
}

// Schema 4: a customer's credit limit (0: none), and the cross-reference, import record and
// console upload tables (made as every missing table is).
void upgradeTo4(Database &db)
{
    if (!hasColumn(db, "cariler", "KREDILIMITI"))
        db.exec("ALTER TABLE cariler ADD COLUMN KREDILIMITI DOUBLE PRECISION NOT NULL DEFAULT 0");
}

// Schema 5: a customer's price kind (FIYATTURU: 0 list price, 1 at cost) and its extra
// discounts INDIRIM2, INDIRIM3 (per cent, after INDIRIM).
void upgradeTo5(Database &db)
{
    for (const auto &[column, definition] :
         {std::pair{"FIYATTURU", "INTEGER NOT NULL DEFAULT 0"},
          std::pair{"INDIRIM2", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
          std::pair{"INDIRIM3", "DOUBLE PRECISION NOT NULL DEFAULT 0"}})
        if (!hasColumn(db, "cariler", column))
            db.exec(std::string("ALTER TABLE cariler ADD COLUMN ") + column + ' ' + definition);
}

// The steps from each schema version to the next, in order; the last one's version is
// kSchemaVersion. A later version adds its line here and raises kSchemaVersion. A new table
// needs no work of its own (every table of kTables is made where it is missing): its line is
// {3, "yeni tablo: ...", nullptr}. A step must be safe on a database that has part of it
// already (instances of an older server may have run against it meanwhile).
struct SchemaUpgrade
{
    int version;
    const char *what;
    void (*apply)(Database &db);
};
constexpr SchemaUpgrade kUpgrades[] = {
    {2,
     "şifreler yalnızca özetleriyle (argon2id) saklanır; giden_mail KULLANICINO ve KABULTARIHI, "
     "giris_hatalari ADRES, belge DEPOADI ve BOYUT sütunları",
     upgradeTo2},
    {3,
     "yönetim konsolu (yoneticiler, yonetim_oturumlari) ve ERP (erp_giden, erp_parti, "
     "erp_webhook) tabloları; giden_mail RETTARIHI sütunu",
     upgradeTo3},
    {4,
     "cariler KREDILIMITI sütunu; çapraz referans (stok_oe, stok_muadil), aktarım kaydı "
     "(erp_aktarim) ve konsolun yüklemeleri (yonetim_yukleme) tabloları",
     upgradeTo4},
    {5, "cariler FIYATTURU, INDIRIM2 ve INDIRIM3 sütunları (fiyat türü, ek indirimler)",
     upgradeTo5},
    {6, "stok sürümü (stok_surum tablosu ve stok yazıldıkça onu artıran tetikleyiciler)", nullptr},
};
static_assert(kUpgrades[std::size(kUpgrades) - 1].version == kSchemaVersion,
              "every schema version has its upgrade step");

bool tableExists(Database &db, const std::string &table)
{
    Statement st = db.prepare(db.dialect().tableExists());
    st.bind(1, table);
    return st.step();
}

// The version the database holds: none for a database without the server's tables (a new one),
// 1 for one of the first server, which wrote no version.
std::optional<int> storedVersion(Database &db)
{
    if (!tableExists(db, "ayarlar")) {
        if (!tableExists(db, "kullanicilar"))
            return std::nullopt;
        return 1;
    }
    const QString text = readSetting(db, kSettingSchemaVersion).value_or(QStringLiteral("1"));
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? v : 1;
}

void refuseNewer(std::optional<int> version)
{
    if (version && *version > kSchemaVersion)
        throw DatabaseError("veritabanı daha yeni bir sunucunun (şema sürümü " +
                            std::to_string(*version) + ", bu sunucu " +
                            std::to_string(kSchemaVersion) +
                            "): bu sunucu onu açmaz / the database is of a newer server");
}

} // namespace

std::vector<std::string> plannedUpgrade(Database &db)
{
    const std::optional<int> version = storedVersion(db);
    refuseNewer(version);
    std::vector<std::string> plan;
    if (!version) {
        plan.push_back("yeni veritabanı: şema " + std::to_string(kSchemaVersion) + " kurulur");
        return plan;
    }
    for (const char *sql : kTables)
        if (const std::string table = generatedKeyOf(sql).first; !tableExists(db, table))
            plan.push_back("yeni tablo: " + table);
    for (const SchemaUpgrade &step : kUpgrades)
        if (step.version > *version)
            plan.push_back("sürüm " + std::to_string(step.version) + ": " + step.what);
    if (!plan.empty() || *version < kSchemaVersion)
        plan.insert(plan.begin(), "şema sürümü " + std::to_string(*version) + " -> " +
                                      std::to_string(kSchemaVersion) + " (tek işlemde)");
    return plan;
}

void createSchema(Database &db)
{
    static_assert(kDefaultRelease == 19, "keep the fixed rows in step");
    const SqlDialect &dialect = db.dialect();
    // One transaction: a database is upgraded whole or not at all.
    db.transaction([&] {
        const std::optional<int> version = storedVersion(db);
        refuseNewer(version);
        execAll(db, dialect.compatibilityFunctions());
        for (const char *sql : kTables) {
            db.exec(withColumnTypes(sql, dialect));
            if (const auto [table, key] = generatedKeyOf(sql); !key.empty())
                execAll(db, dialect.generatedKey(table, key));
        }
        for (const char *sql : kIndexes)
            db.exec(sql);
        for (const auto &[name, query] : kViews)
            db.exec(std::string(dialect.createView()) + ' ' + name + " AS" + query);
        execAll(db, dialect.createStockSearchIndex());
        execAll(db, dialect.createStockVersionTriggers());
        for (const char *sql : kFixedRows)
            db.exec(sql);
        for (const SchemaUpgrade &step : kUpgrades)
            if (step.version > version.value_or(0) && step.apply) // harmless on a new database
                step.apply(db);
        if (version != kSchemaVersion)
            writeSetting(db, kSettingSchemaVersion, QString::number(kSchemaVersion));
    });
}

void beginStockBulkLoad(Database &db)
{
    execAll(db, db.dialect().suspendStockSearchIndex());
}

void endStockBulkLoad(Database &db)
{
    execAll(db, db.dialect().resumeStockSearchIndex());
}

std::vector<SchemaTable> schemaTables()
{
    static const std::regex kBytes(R"((\w+)\s+\{BYTES\})");
    std::vector<SchemaTable> tables;
    for (const char *sql : kTables) {
        const std::string text = sql;
        auto [name, key] = generatedKeyOf(text);
        SchemaTable t{name, key, {}};
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kBytes);
             it != std::sregex_iterator(); ++it)
            t.bytesColumns.push_back((*it)[1].str());
        tables.push_back(std::move(t));
    }
    return tables;
}

bool hasSchema(Database &db)
{
    for (const char *table : {"ayarlar", "kullanicilar", "stok"}) {
        Statement st = db.prepare(db.dialect().tableExists());
        st.bind(1, table);
        if (!st.step())
            return false;
    }
    return true;
}

std::optional<QString> readSetting(Database &db, std::string_view name)
{
    Statement st = db.prepare("SELECT DEGER FROM ayarlar WHERE ADI = ?");
    st.bind(1, name);
    if (!st.step())
        return std::nullopt;
    return st.qstring(0);
}

void writeSetting(Database &db, std::string_view name, const QString &value)
{
    Statement st = db.prepare("INSERT INTO ayarlar (ADI, DEGER) VALUES (?, ?)"
                              " ON CONFLICT (ADI) DO UPDATE SET DEGER = excluded.DEGER");
    st.bind(1, name).bind(2, value);
    st.run();
}

QString companyName(Database &db)
{
    const QString name = readSetting(db, kSettingCompanyName).value_or(QString());
    return name.isEmpty() ? QStringLiteral("KERVO OTOMOTİV") : name;
}

int releaseNumber(Database &db)
{
    bool ok = false;
    const int n = readSetting(db, kSettingRelease).value_or(QString()).toInt(&ok);
    return ok ? n : kDefaultRelease;
}

} // namespace kervo::appserver
