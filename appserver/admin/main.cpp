// kervo-appserver: the application server and its administrative commands.

#include "admin/backup.h"
#include "admin/cli.h"
#include "admin/copydatabase.h"
#include "admin/erpcommands.h"
#include "admin/ledger.h"
#include "admin/serverconfig.h"
#include "calls/accounts.h"
#include "calls/audit.h"
#include "calls/methodregistry.h"
#include "calls/servertime.h"
#include "console/administrators.h"
#include "console/console.h"
#include "demo/demodata.h"
#include "endpoint/httpendpoint.h"
#include "mail/outgoingmail.h"
#include "mail/smtpsender.h"
#include "methods/methods.h"
#include "publishing/publishing.h"
#include "storage/database.h"
#include "storage/postgresstorage.h"
#include "storage/schema.h"
#include "storage/secrets.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <map>
#include <optional>
#include <pthread.h>
#include <set>
#include <string>
#include <vector>

using namespace kervo::appserver;
using namespace kervo::appserver::cli;

namespace {

// The overview of every command: "kervo-appserver --help". Each command's own "--help" describes
// its options (the command table at the end of this file).
const char *const kHelp =
    "Kullanım: kervo-appserver KOMUT [SEÇENEKLER]\n"
    "\n"
    "KERVO Otomotiv uygulama sunucusu: bayi sipariş programının bağlandığı sunucu ve yönetim\n"
    "komutları. Veriler bir SQLite dosyasında ya da bir PostgreSQL veritabanında tutulur:\n"
    "--db DOSYA yerine her komutta --db postgresql://KULLANICI@SUNUCU:PORT/VERİTABANI verilebilir\n"
    "(şifre PGPASSWORD ortam değişkeninden ya da ~/.pgpass dosyasından okunur). Aynı\n"
    "PostgreSQL veritabanında birden çok sunucu birlikte çalışabilir (deploy/ klasörü).\n"
    "\n"
    "Komutlar:\n"
    "  init --db DOSYA [--demo]\n"
    "      Veritabanı şemasını oluşturur (var olan tablolar korunur). --demo ile boş bir\n"
    "      veritabanına demo verisini de yükler: 50.000 stok, resimler, cariler, siparişler,\n"
    "      faturalar ve BAYI, BAYI3, BAYI4, BDMBAYI, SATICI1, SATICI2 kullanıcıları (şifre 1234;\n"
    "      her biri \"DEMO-\" + kullanıcı adı bilgisayar kimliğine kayıtlı).\n"
    "  serve --db DOSYA [--port 9093] [--bind 127.0.0.1] [--release-file DOSYA]\n"
    "        [--tls-cert DOSYA --tls-key DOSYA] [--pool N] [--workers N]\n"
    "      Sunucuyu başlatır; SIGINT (Ctrl+C) veya SIGTERM gelene kadar çalışır, sonra düzgünce\n"
    "      durur. --port 0 boş bir port seçer; dinlenen adres standart çıktıya yazılır.\n"
    "      --tls-cert ve --tls-key (PEM: sertifika zinciri ve özel anahtar) ile TLS (https)\n"
    "      konuşur; üretimde böyle çalışır, düz HTTP yalnızca yerel deneme içindir.\n"
    "      --release-file verilen dosyayı GET /program/IKervoOtomotivSetup.exe adresinde sunar\n"
    "      (demoda güncelleme indirmesi için). --pool sunucunun açık tuttuğu en çok veritabanı\n"
    "      bağlantısıdır (PostgreSQL'de varsayılan 8). --workers çağrıları aynı anda yürüten\n"
    "      iş parçacığı sayısıdır (1-64, varsayılan 8); SQLite'ta bağlantı sayısı da budur.\n"
    "  copy --from KAYNAK --to HEDEF\n"
    "      Bütün tabloları kaynaktan boş bir hedef veritabanına kopyalar (SQLite dosyasından\n"
    "      PostgreSQL'e geçiş: --from kervo.db --to postgresql://kervo@localhost/kervo) ve\n"
    "      her tablonun satır sayısını karşılaştırır; tutmazsa hiçbir şey kopyalanmaz.\n"
    "  register --db DOSYA --computer-id KİMLİK --user AD\n"
    "      Bilgisayarı kullanıcı hesabına bağlar (yeni bayi kaydı). Daha önce başka bir\n"
    "      hesaba bağlı olan bilgisayar bu hesaba taşınır.\n"
    "  set --db DOSYA [--release N] [--company AD]\n"
    "      --release: istemcilere bildirilen sürüm numarası (varsayılan 19). İstemcinin kendi\n"
    "      sürümünden farklı bir numara, girişte güncellemeyi başlatır. --company: raporların\n"
    "      her sayfasının başında yazan firma adı (varsayılan KERVO OTOMOTİV).\n"
    "  mails --db DOSYA\n"
    "      İstemcilerin gönderdiği hesap isteklerini ve mesajları (giden mailler) listeler.\n"
    "  smtp --db DOSYA [--relay SUNUCU[:PORT]] [--to ADRES] [--from ADRES]\n"
    "       [--security none|starttls|tls] [--user AD] [--password-file DOSYA | --password-stdin]\n"
    "       [--ca-file CA.pem] [--test]\n"
    "      Giden maillerin SMTP aktarma sunucusunu, alıcı ve gönderen adreslerini ayarlar ve\n"
    "      ayarları gösterir; seçeneksiz yalnızca gösterir. Boş değer (--relay=) ayarı siler:\n"
    "      sunucusuz mailler yalnızca saklanır. Gönderen verilmezse alıcı adresi kullanılır.\n"
    "      --security none (varsayılan; sunucunun kendi ağındaki bir aktarıcı, port 25),\n"
    "      starttls (çoğunlukla port 587) ya da tls (port 465); TLS'te aktarıcının sertifikası\n"
    "      sistemin sertifika deposuna ya da --ca-file dosyasına göre ve adıyla denetlenir.\n"
    "      --user ile aktarıcıya giriş yapılır (yalnızca TLS üzerinden). Şifre komut satırında\n"
    "      verilmez: --password-file dosyasından ya da --password-stdin ile standart girişten\n"
    "      bir satır olarak okunur; gösterilmez, yalnızca kayıtlı olup olmadığı yazılır.\n"
    "      --test ayarlarla bir deneme maili gönderir.\n"
    "  user add --db DOSYA --name AD --kind TÜR [--customer CARİNO] [--salesperson SATICINO]\n"
    "           [--computer-id KİMLİK] [--mail ADRES] [--password ŞİFRE]\n"
    "      Kullanıcı hesabı ekler. TÜR 0, 3, 4 bayi (--customer gerekli), 1, 2 satıcı\n"
    "      (--salesperson gerekli; yalnızca 2 fiyat değiştirebilir). --computer-id verilirse\n"
    "      bilgisayar hesaba bağlanır. --password verilmezse şifre standart girişten bir satır\n"
    "      olarak okunur (komut satırında görünmesin diye). Şifrenin yalnızca özeti saklanır.\n"
    "  user set-password --db DOSYA --name AD [--password ŞİFRE]\n"
    "      Hesabın şifresini değiştirir; hesabın açık oturumları kapanır.\n"
    "  user activate --db DOSYA --name AD\n"
    "  user deactivate --db DOSYA --name AD\n"
    "      Hesabın girişine izin verir / girişini kapatır (açık oturumları da kapanır).\n"
    "  user list --db DOSYA\n"
    "      Hesapları listeler (şifre ya da şifre özeti yazılmaz).\n"
    "  requests --db DOSYA\n"
    "      Hesap isteklerini listeler: yeni hesap istekleri ve oturum açmış hesapların yeni\n"
    "      şifre istekleri.\n"
    "  requests accept NUMARA --db DOSYA [--kind TÜR] [--customer CARİNO]\n"
    "           [--salesperson SATICINO] [--name AD] [--computer-id KİMLİK] [--mail ADRES]\n"
    "      İsteği uygular: yeni şifre isteğinde istenen şifre hesabın şifresi olur; yeni hesap\n"
    "      isteğinde istenen ad, şifre ve bilgisayarla hesap açılır (tür ve cari/satıcı\n"
    "      yöneticiden; verilen ad ve bilgisayar isteğinkinin yerine geçer).\n"
    "  audit --db DOSYA [--customer CARİNO] [--user AD]\n"
    "      Satıcıların cariler için yaptığı değişiklikleri (sepet, sipariş, bakiye, fiyat)\n"
    "      listeler: ne zaman, kim, hangi cari için, ne.\n"
    "\n"
    "  İçerik (bayilerin gördüğü duyurular ve belgeler; her biri list ve remove ile):\n"
    "  news set --db DOSYA --text METİN | news show --db DOSYA | news clear --db DOSYA\n"
    "      Alttaki kayan yazı (basit HTML). Boş yazı satırı boşaltır.\n"
    "  banner add --db DOSYA --file RESİM.gif | banner list | banner remove NUMARA\n"
    "      Başlıktaki banner (GIF, 405 x 70); en son eklenen etkin banner gösterilir.\n"
    "  rates set --db DOSYA --usd KUR --eur KUR [--date YYYY-AA-GG] | rates list\n"
    "      Döviz kurları (18.65 ya da 18,65); dövizli fiyatlar ve maliyetler bunlarla TL olur.\n"
    "  announcement add --db DOSYA --title BAŞLIK [--picture RESİM] [--search ARAMA]\n"
    "               [--order N] | announcement list | announcement remove NUMARA\n"
    "      Duyurular sekmesi ve açılış reklamları. ARAMA \"#KAMPANYA#\", \"#YENİ#\" ya da bir\n"
    "      stok arama metni; resim JPEG, PNG, GIF ya da BMP (JPEG olarak saklanır).\n"
    "  document add --db DOSYA --description AÇIKLAMA --file DOSYA [--name AD] [--order N]\n"
    "           | document list | document remove NUMARA\n"
    "      Dosyalar sekmesindeki belgeler; dosya, veritabanının yanındaki \"DOSYA-belgeler\"\n"
    "      klasörüne kopyalanır (PostgreSQL'de veritabanının içinde saklanır).\n"
    "  new-item add|remove --db DOSYA --code STOKKODU | new-item list --db DOSYA\n"
    "  campaign add --db DOSYA --code STOKKODU --price FİYAT | campaign remove --db DOSYA\n"
    "           --code STOKKODU | campaign list --db DOSYA\n"
    "      Yeni Stoklar ve Kampanyalı sekmeleri. Kampanya fiyatı stokun dövizinde, KDV hariç.\n"
    "      Hatalı girişte (dosya yok, resim değil, sayı değil, stok yok) hiçbir şey değişmez.\n"
    "\n"
    "  deliver --db DOSYA --order SİPARİŞNO [--line SATIRNO [--quantity MİKTAR]]\n"
    "      Siparişin açık bakiyelerini (ya da bir satırın verilen miktarını) teslim eder:\n"
    "      teslim edilenlerle bir satış faturası yazılır ve cari ekstreye borç olarak girer;\n"
    "      sipariş \"Sevk Edildi\" ya da, açık bakiye kalmazsa, \"Tamamlandı\" olur.\n"
    "  collect --db DOSYA --customer CARİNO --amount TUTAR [--means CİNS] [--note METİN]\n"
    "          [--payment]\n"
    "      Cariye bir tahsilat (alacak) ya da --payment ile tediye (borç) yazar; CİNS Nakit,\n"
    "      Kredi Kartı, Havale/EFT, Çek, Senet (varsayılan Nakit).\n"
    "  import TÜR --db DOSYA --file DOSYA [--dry-run] [--accept-rejects] [--full]\n"
    "         [--mapping DOSYA] [--separator ;] [--encoding windows-1254] [--decimal comma]\n"
    "      ERP'nin dosyasını içe aktarır (TÜR: stock, customers, salespeople, rates,\n"
    "      order-states, deliveries; pictures: stok kodu ya da barkodla adlandırılmış\n"
    "      resimlerin klasörü); --template türün başlığını ve örnek satırını yazar.\n"
    "      serve --import-dir KLASÖR, ERP'nin bıraktığı dosyaları içe aktarır.\n"
    "  export orders|requests|mails --db DOSYA --to KLASÖR [--format csv|json|xlsx]\n"
    "      Aktarılmamış siparişleri, hesap isteklerini, mailleri ERP için dosyaya yazar.\n"
    "  webhook set --db DOSYA --url https://... --secret-file DOSYA | webhook list | send\n"
    "      Her yeni siparişi imzalı JSON olarak ERP'nin adresine gönderir.\n"
    "  methods\n"
    "      Yöntem kataloğundaki her yöntemi bir satırda listeler: sıra numarası, adı, bu\n"
    "      sunucuda yanıtlayanı olup olmadığı (sunucuda var/yok), istemcinin onu çağırıp\n"
    "      çağırmadığı (istemci çağırır/çağırmaz) ve kimin çağırabileceği (açık: herkes;\n"
    "      oturum: geçerli oturum anahtarı; ardından hangi parametrenin çağıranın carilerinden\n"
    "      birini göstermesi gerektiği).\n"
    "\n"
    "  Yönetim konsolu (tarayıcıda https://SUNUCU:PORT/yonetim/, serve ile aynı port):\n"
    "  admin add --db DOSYA --name AD --role içerik|yönetici [--password ŞİFRE]\n"
    "      Konsol yöneticisi ekler (bayi ya da satıcı hesabı değil). içerik: genel bakış ve\n"
    "      içerik sayfaları; yönetici: hepsi. Şifre verilmezse standart girişten okunur.\n"
    "  admin set-password --db DOSYA --name AD [--password ŞİFRE]\n"
    "  admin deactivate --db DOSYA --name AD | admin activate --db DOSYA --name AD\n"
    "  admin list --db DOSYA\n"
    "      Yöneticinin şifresini değiştirir / girişini kapatır ya da açar (konsol oturumları\n"
    "      kapanır) / yöneticileri listeler (şifre özeti yazılmaz).\n"
    "  help, --help, -h\n"
    "      Bu yardımı gösterir.\n"
    "\n"
    "Çıkış kodları: 0 başarılı, 1 işlem başarısız, 2 hatalı kullanım.\n";

// Fetches a required option's text into value; an absent option and an empty one (--release=) both
// fail with "--NAME gerekli" left in message.
bool requireValue(const Options &o, const std::string &name, std::string &value,
                  std::string &message)
{
    const auto v = o.value(name);
    if (!v || v->empty()) {
        message = "--" + name + " gerekli";
        return false;
    }
    value = *v;
    return true;
}

// Reads only plain decimal digits: no sign, spaces or separators, so "-5", "+5" and " 7" are
// refused while "007" gives 7. The result must then lie within min and max.
std::optional<int> parseInt(const std::string &text, int min, int max)
{
    // At most nine digits keeps v under 1,000,000,000, which fits an int, so the accumulation
    // below cannot overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

// Accepts a decimal comma or point: "18,65" and "18.65" both give 18.65. Only one separator may
// appear, so "1.234,50" becomes "1.234.50" and is refused.
std::optional<double> parseAmount(const std::string &text)
{
    bool ok = false;
    const double v = QString::fromStdString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Opens an existing database that holds the schema; nothing (after a message) otherwise.
std::unique_ptr<Database> openExisting(const std::string &path)
{
    // A PostgreSQL location is not a file and skips the existence check; a missing SQLite path is
    // refused with the init hint before any Database is constructed for it.
    if (!isPostgresLocation(path) && !QFileInfo::exists(QString::fromStdString(path))) {
        error("veritabanı bulunamadı: " + path + " (önce: kervo-appserver init --db " + path + ")");
        return nullptr;
    }
    try {
        auto db = std::make_unique<Database>(path);
        // A database that opens but lacks the server schema is refused the same way, so commands
        // never run against a foreign or empty file.
        if (!hasSchema(*db)) {
            error("veritabanında sunucu şeması yok: " + path +
                  " (önce: kervo-appserver init --db " + path + ")");
            return nullptr;
        }
        return db;
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı açılamadı: ") + e.what());
        return nullptr;
    }
}

// Runs a command's work on the existing database at path: its exit code, or 1 after the message
// of what went wrong (a refused change, a database error).
int withDatabase(const std::string &path, const std::function<int(Database &)> &work)
{
    // openExisting has already printed why the database is unusable, so only the failure code
    // remains.
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        return work(*db);
    } catch (const AdminError &e) {
        error(e.what());
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    } catch (const std::exception &e) {
        error(e.what());
    }
    return Failed;
}

// Runs a change in one transaction, on a schema brought up to date first.
int adminChange(const std::string &path, const std::function<void(Database &)> &change)
{
    // createSchema runs first, outside the transaction, so an older database gets its new tables
    // before the change; a throw from the change reaches withDatabase's catches, the result is
    // Failed and callers print no success message.
    return withDatabase(path, [&](Database &db) {
        createSchema(db);
        db.transaction([&] { change(db); });
        return Ok;
    });
}

// The listing text is expected to end with its own newline; none is printed in its place when the
// text is empty.
void printList(const QString &text, const char *none)
{
    std::fputs(text.isEmpty() ? none : text.toUtf8().constData(), stdout);
}

// Prints what listing reads from the database, or none when that is nothing.
int printListing(const std::string &path, const std::function<QString(Database &)> &listing,
                 const char *none)
{
    // The schema is brought up to date before listing, so a listing on an older database finds the
    // tables it reads.
    return withDatabase(path, [&](Database &db) {
        createSchema(db);
        printList(listing(db), none);
        return Ok;
    });
}

// Runs one posting on an existing database and prints what was written.
int post(const std::string &path, const std::function<PostedDocument(Database &)> &posting)
{
    // Prints the posted document's number, IDNO and amount to two decimals, e.g. "TAH000037
    // yazıldı (IDNO 37, tutar 150.00)."
    return withDatabase(path, [&](Database &db) {
        createSchema(db);
        const PostedDocument d = posting(db);
        std::printf("%s yazıldı (IDNO %d, tutar %.2f).\n", d.evrakNo.toUtf8().constData(), d.idno,
                    d.amount);
        return Ok;
    });
}

// Constructs Database directly rather than through openExisting, so init neither needs an existing
// file nor a schema; createSchema keeps tables that are already there.
int commandInit(const Options &o)
{
    const std::string path = o.text("db");
    DemoOptions demo;
    // Each demo size option is parsed into its DemoOptions field, from 0 up to 10,000,000.
    for (const auto &[name, target] :
         std::vector<std::pair<std::string, int *>>{{"demo-items", &demo.stockItems},
                                                    {"demo-pictures", &demo.pictures},
                                                    {"demo-customers", &demo.customers}}) {
        if (const auto v = o.value(name)) {
            const auto n = parseInt(*v, 0, 10000000);
            if (!n)
                return usageError("init: --" + name + " bir sayı olmalı: " + *v);
            *target = *n;
        }
    }
    // This check runs after parsing, so a malformed --demo-* number reports that error before the
    // missing --demo.
    if (!o.has("demo") &&
        (o.has("demo-items") || o.has("demo-pictures") || o.has("demo-customers")))
        return usageError("init: --demo-* seçenekleri yalnızca --demo ile kullanılır");
    // The number of original prices is capped at a tenth of the stock items but kept at least 1:
    // 50 items allow at most 5, and 5 items allow only 1.
    demo.originalPrices = std::min(demo.originalPrices, std::max(1, demo.stockItems / 10));
    try {
        Database db(path);
        createSchema(db);
        if (!o.has("demo")) {
            std::printf("Veritabanı şeması hazır: %s\n", path.c_str());
            return Ok;
        }
        QElapsedTimer timer;
        timer.start();
        loadDemoData(db, demo);
        // An empty result counts as 0 in the printed summary.
        const auto count = [&](const char *sql) { return db.scalarInt(sql).value_or(0); };
        std::printf("Demo verisi yüklendi: %s (%lld stok, %lld resim, %lld cari, %lld sipariş, "
                    "%lld fatura; %.1f sn)\n",
                    path.c_str(), (long long)count("SELECT COUNT(*) FROM stok"),
                    (long long)count("SELECT COUNT(*) FROM stok_resim"),
                    (long long)count("SELECT COUNT(*) FROM cariler"),
                    (long long)count("SELECT COUNT(*) FROM siparis"),
                    (long long)count("SELECT COUNT(*) FROM fatura"), timer.elapsed() / 1000.0);
        return Ok;
    } catch (const DemoDataError &e) {
        error(std::string("demo verisi yüklenmedi: ") + e.what());
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// registerComputer returns the account's record number, printed with the confirmation; refusals
// come back through withDatabase.
int commandRegister(const Options &o)
{
    const std::string computer = o.text("computer-id"), user = o.text("user");
    return withDatabase(o.text("db"), [&](Database &db) {
        const QString now = nowIso();
        const int userNo = registerComputer(db, QString::fromStdString(computer),
                                            QString::fromStdString(user), now);
        std::printf("Bilgisayar %s, %s kullanıcısına (kayıt no %d) bağlandı.\n", computer.c_str(),
                    user.c_str(), userNo);
        return Ok;
    });
}

// At least one of --release and --company is required; both are validated before the database is
// opened, and both changes run in one transaction.
int commandSet(const Options &o)
{
    std::string message, releaseText, company;
    if (!o.has("release") && !o.has("company"))
        return usageError("set: --release ya da --company gerekli");
    std::optional<int> release;
    if (o.has("release")) {
        if (!requireValue(o, "release", releaseText, message))
            return usageError("set: " + message);
        // The release must be a whole number from 1 to 1,000,000.
        release = parseInt(releaseText, 1, 1000000);
        if (!release)
            return usageError("set: --release 1 veya daha büyük bir tam sayı olmalı: " +
                              releaseText);
    }
    if (o.has("company") && !requireValue(o, "company", company, message))
        return usageError("set: " + message);
    return withDatabase(o.text("db"), [&](Database &db) {
        db.transaction([&] {
            if (release)
                setRelease(db, *release);
            if (o.has("company"))
                setCompanyName(db, QString::fromStdString(company));
        });
        // The company name printed is read back from the database after the transaction, so it
        // shows what was stored.
        if (release)
            std::printf("Sürüm numarası %d olarak ayarlandı.\n", *release);
        if (o.has("company"))
            std::printf("Firma adı ayarlandı: %s\n", companyName(db).toUtf8().constData());
        return Ok;
    });
}

// The configuration file serve reads: --config, else the default one where it exists; empty
// for none.
std::string configPath(const Options &o)
{
    if (const auto v = o.value("config"))
        return *v;
    return QFileInfo::exists(QString::fromStdString(kDefaultConfigPath)) ? kDefaultConfigPath
                                                                         : std::string();
}

// The settings of serve: its configuration file, then the flags over it. False after the
// problems are printed (each of the file with its line).
bool serveSettings(const Options &o, const std::string &config, ServeSettings &settings)
{
    // Settings come from the file first; flags are then set over them with line -1, so a flag
    // replaces the file's value for the same key.
    std::vector<ConfigProblem> problems;
    SettingValues values;
    if (!config.empty())
        values = SettingValues::read(config, problems);
    // The file's read problems are set aside before apply so apply's own problems can be split:
    // those with a file line join the file's list, those with -1 belong to flags.
    std::vector<ConfigProblem> fileProblems = problems;
    problems.clear();
    for (const SettingDef &def : settingDefs())
        if (const auto v = o.value(def.key))
            values.set(def.key, *v, -1);
    values.apply(settings, problems);
    for (ConfigProblem &p : problems)
        if (p.line != -1)
            fileProblems.push_back(p);
    std::string flags;
    for (const ConfigProblem &p : problems)
        if (p.line == -1)
            flags += (flags.empty() ? "serve: --" : "\nserve: --") + p.message;
    // Both kinds of problem may be printed in one run; the result is true only when there were
    // none of either.
    if (!fileProblems.empty())
        error("yapılandırma dosyasında hata:\n" + describeProblems(config, fileProblems));
    if (!flags.empty())
        usageError(flags);
    return fileProblems.empty() && flags.empty();
}

// Any name other than "error" and "warn" gives Info.
HttpEndpoint::LogLevel logLevelOf(const std::string &name)
{
    return name == "error"  ? HttpEndpoint::LogLevel::Error
           : name == "warn" ? HttpEndpoint::LogLevel::Warn
                            : HttpEndpoint::LogLevel::Info;
}

// Order matters here: settings, the schema update and the documents folder are handled before any
// thread starts; then the allocator tuning and signal mask, the endpoint and console, listening,
// the ERP services and metrics, and finally the signal loop.
int commandServe(const Options &o)
{
    const std::string config = configPath(o);
    ServeSettings settings;
    if (!serveSettings(o, config, settings))
        return Usage;
    if (settings.database.empty())
        return usageError("serve: --db gerekli (ya da yapılandırma dosyasında db = ...)");
    const std::string &path = settings.database;
    // --check-upgrade only prints what plannedUpgrade would change and returns without serving;
    // because it is handled before createSchema runs, nothing is altered.
    if (o.has("check-upgrade"))
        return withDatabase(path, [&](Database &db) {
            const std::vector<std::string> plan = plannedUpgrade(db);
            if (plan.empty())
                std::printf("Şema güncel (sürüm %d); değişecek bir şey yok.\n", kSchemaVersion);
            else
                std::printf("Sunucu başlarken şunları yapacak:\n");
            for (const std::string &line : plan)
                std::printf("  %s\n", line.c_str());
            return Ok;
        });
    std::optional<TlsFiles> tls;
    if (!settings.tlsCertificate.empty())
        tls = TlsFiles{settings.tlsCertificate, settings.tlsKey};
    // adds what a newer server needs to an older database, in one transaction
    if (withDatabase(path, [&](Database &db) {
            createSchema(db);
            // The documents folder is written only when set and different from the stored one, so
            // an unchanged setting causes no write.
            if (!settings.documentsFolder.empty() &&
                documentsFolder(db) != QString::fromStdString(settings.documentsFolder))
                setDocumentsFolder(db, QString::fromStdString(settings.documentsFolder));
            return Ok;
        }) != Ok)
        return Failed;

    // Each thread would get a malloc arena of its own, which keeps what a burst of requests
    // allocated long after: a few arenas shared by all threads hold memory near what is in use.
    mallopt(M_ARENA_MAX, 4);
    // A large answer (a broad search: megabytes of JSON) lives in blocks of its own that go back
    // to the system when it is sent. Left to itself the allocator raises this threshold to the
    // largest block freed so far, and the next answers of that size stay in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    // SIGINT and SIGTERM (stop) and SIGHUP (reload) are blocked before any thread starts, so
    // every server thread inherits the mask and the signals wait for sigwait below instead of
    // interrupting a call.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGINT);
    sigaddset(&waited, SIGTERM);
    sigaddset(&waited, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &waited, nullptr);
    // With SIGPIPE ignored, writing to a connection the client has closed fails with an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    MethodRegistry registry;
    registerAllMethods(registry);
    // Every method call goes through the registry filled above, which the endpoint takes at
    // construction.
    HttpEndpoint endpoint(path, registry, tls, settings.limits);
    // The administration console answers under /yonetim/ on the same port.
    ConsoleOptions consoleOptions{tls.has_value()};
    consoleOptions.exportFolder = QString::fromStdString(settings.exportFolder);
    // The handler captures console by reference; it stays alive until commandServe returns, which
    // happens only after endpoint.stop() on every path where the endpoint was started.
    const AdminConsole console(consoleOptions);
    endpoint.addPathHandler(AdminConsole::kPrefix,
                            [&console](const HttpRequest &req, HttpResponse &res, Database &db) {
                                console.handle(req, res, db);
                            });
    // The pool size is changed only when configured; otherwise the endpoint keeps its own default.
    if (settings.pool)
        endpoint.setPoolSize(size_t(*settings.pool));
    endpoint.setLogLevel(logLevelOf(settings.logLevel));
    endpoint.setLogFormat(settings.logFormat == "logfmt" ? HttpEndpoint::LogFormat::Logfmt
                                                         : HttpEndpoint::LogFormat::Json);
    // An endpoint that is not valid is reported as unreadable or mismatched TLS files and the
    // server does not start.
    if (!endpoint.isValid()) {
        error("TLS sertifikası ya da anahtarı okunamadı ya da birbirine uymuyor: " +
              tls->certificate + ", " + tls->privateKey);
        return Failed;
    }
    if (!settings.releaseFile.empty()) {
        // The release file must be a regular file, so a directory or a missing path stops startup.
        if (!QFileInfo(QString::fromStdString(settings.releaseFile)).isFile()) {
            error("sürüm dosyası bulunamadı: " + settings.releaseFile);
            return Failed;
        }
        endpoint.addStaticFile("/program/IKervoOtomotivSetup.exe", settings.releaseFile);
    }
    // With port 0 a free port is chosen; endpoint.port() below prints the one actually bound.
    if (!endpoint.start(settings.bind, settings.port)) {
        error("dinlenemiyor: " + settings.bind + ":" + std::to_string(settings.port));
        return Failed;
    }
    // the ERP's webhook and drop folder
    const auto erpServices = startErpServices(path, settings.importFolder);
    if (!erpServices) {
        endpoint.stop();
        return Failed;
    }
    std::printf("Uygulama sunucusu dinliyor: %s%s:%d (veritabanı %s)\n", tls ? "https://" : "",
                settings.bind.c_str(), endpoint.port(), path.c_str());
    // Metrics listen on their own address only when a metrics port is configured; failing to bind
    // stops the main endpoint too.
    if (settings.metricsPort) {
        if (!endpoint.startMetrics(settings.metricsBind, *settings.metricsPort)) {
            error("ölçümler dinlenemiyor: " + settings.metricsBind + ":" +
                  std::to_string(*settings.metricsPort));
            endpoint.stop();
            return Failed;
        }
        std::printf("Ölçümler dinliyor: http://%s:%d/metrics\n", settings.metricsBind.c_str(),
                    endpoint.metricsPort());
    }
    // Flushing makes the listening address visible at once when stdout is a pipe or file, where it
    // would otherwise stay buffered.
    std::fflush(stdout);

    for (;;) {
        int received = 0;
        // sigwait takes one of the blocked signals; SIGINT or SIGTERM leaves the loop to stop,
        // SIGHUP reloads.
        sigwait(&waited, &received);
        if (received != SIGHUP) {
            std::printf("%s alındı, sunucu durduruluyor.\n",
                        received == SIGINT ? "SIGINT" : "SIGTERM");
            std::fflush(stdout);
            break;
        }
        // What can change without a restart: the TLS certificate and key, the limits, the log
        // level. A file with a problem changes nothing.
        ServeSettings fresh;
        // The whole configuration is read again, with the same command-line flags over it; any
        // problem keeps every old setting.
        if (!serveSettings(o, config, fresh)) {
            error("SIGHUP: yapılandırma yeniden okunmadı, eski ayarlarla devam ediliyor");
            continue;
        }
        std::string problem;
        // A server started with TLS needs a certificate in the new settings and a successful
        // reloadTls; a server started without TLS stays on plain HTTP whatever the file now says.
        if (tls && (fresh.tlsCertificate.empty() ||
                    !endpoint.reloadTls({fresh.tlsCertificate, fresh.tlsKey}, problem))) {
            error("SIGHUP: TLS sertifikası yenilenmedi: " +
                  (problem.empty() ? std::string("tls-cert ve tls-key gerekli") : problem));
            // A failed TLS reload skips the limits and log level too, so nothing changes from that
            // SIGHUP.
            continue;
        }
        // Only the limits and log level are applied from the new settings; port, bind, pool,
        // database and log format keep their startup values.
        endpoint.setLimits(fresh.limits);
        endpoint.setLogLevel(logLevelOf(fresh.logLevel));
        std::printf("SIGHUP alındı: yapılandırma yeniden okundu%s.\n",
                    tls ? " (TLS sertifikası yenilendi)" : "");
        std::fflush(stdout);
    }
    endpoint.stop();
    return Ok;
}

int commandBackup(const Options &o)
{
    try {
        // Any BackupError or DatabaseError ends as a message and Failed; the size is printed in
        // megabytes of 1,000,000 bytes.
        const BackupSummary s = backupDatabase(o.text("db"), o.text("to"));
        std::printf("Yedeklendi: %s (veritabanı %.1f MB, şema %d, %d belge)\n",
                    o.text("to").c_str(), s.databaseBytes / 1e6, s.schemaVersion, s.documents);
        return Ok;
    } catch (const BackupError &e) {
        error(std::string("yedeklenmedi: ") + e.what());
    } catch (const DatabaseError &e) {
        error(std::string("yedeklenmedi: veritabanı hatası: ") + e.what());
    }
    return Failed;
}

int commandRestore(const Options &o)
{
    try {
        // --force lets the restore overwrite an existing database; its summary reports the schema
        // version and document count.
        const BackupSummary s = restoreDatabase(o.text("from"), o.text("db"), o.has("force"));
        std::printf("Geri yüklendi: %s (şema %d, %d belge; integrity_check: ok)\n",
                    o.text("db").c_str(), s.schemaVersion, s.documents);
        return Ok;
    } catch (const BackupError &e) {
        error(std::string("geri yüklenmedi: ") + e.what());
    }
    return Failed;
}

int commandCheckConfig(const Options &o)
{
    // Checks the --config file or the default path, even when that does not exist, and ignores
    // command-line flags.
    const std::string path = o.value("config").value_or(kDefaultConfigPath);
    std::vector<ConfigProblem> problems;
    const SettingValues values = SettingValues::read(path, problems);
    ServeSettings settings;
    values.apply(settings, problems);
    // A missing db is reported only when the file had no other problem; its line number is 0.
    if (problems.empty() && settings.database.empty())
        problems.push_back({0, "db verilmemiş (serve --db ile verilmeli)"});
    if (!problems.empty()) {
        std::fputs(describeProblems(path, problems).c_str(), stderr);
        return Failed;
    }
    std::printf("Yapılandırma doğru: %s\n", path.c_str());
    return Ok;
}

int commandMails(const Options &o)
{
    return printListing(o.text("db"), listOutgoingMails, "Giden mail yok.\n");
}

// The relay password from --password-file or one line of standard input (--password-stdin):
// never from the command line, where the process list shows it. Nothing when neither is given;
// false with a message when the file cannot be read or holds more than one line.
bool smtpPasswordOption(const Options &o, std::optional<QString> &password, std::string &message)
{
    std::string text;
    if (const auto file = o.value("password-file")) {
        QFile f(QString::fromStdString(*file));
        if (!f.open(QIODevice::ReadOnly)) {
            message = "--password-file okunamadı: " + *file;
            return false;
        }
        text = f.readAll().toStdString();
    } else if (o.has("password-stdin")) {
        std::getline(std::cin, text);
    } else {
        return true;
    }
    // Trailing line breaks are removed: a file holding "secret\r\n" gives "secret". A break left
    // in the middle, as in two lines, is refused. An empty file or line yields an empty password,
    // which is then written like any other.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (text.find_first_of("\r\n") != std::string::npos) {
        message = "şifre tek satır olmalı";
        return false;
    }
    password = QString::fromStdString(text);
    return true;
}

int commandSmtp(const Options &o)
{
    // A password on the command line is refused outright, even though the option is declared, so
    // it never gets stored from argv.
    if (o.has("password"))
        return usageError("smtp: şifre komut satırında verilmez (işlem listesinde görünür): "
                          "--password-file DOSYA ya da --password-stdin");
    std::string message;
    const std::string path = o.text("db");
    // All options are validated before the database is opened; an empty --relay is allowed and
    // clears the relay.
    const auto relay = o.value("relay");
    if (relay) {
        const QString problem = relayProblem(QString::fromStdString(*relay));
        if (!relay->empty() && !problem.isEmpty())
            return usageError("smtp: --relay " + problem.toStdString());
    }
    for (const char *name : {"to", "from"}) {
        const auto v = o.value(name);
        if (v && !v->empty() &&
            (v->find('@') == std::string::npos ||
             v->find_first_of(" \t\r\n<>,;") != std::string::npos))
            return usageError(std::string("smtp: --") + name + " bir mail adresi olmalı: " + *v);
    }
    const auto security = o.value("security");
    if (security && !isSmtpSecurity(QString::fromStdString(*security)))
        return usageError("smtp: --security none, starttls ya da tls olmalı: " + *security);
    const auto user = o.value("user");
    if (user && user->find_first_of("\r\n\t") != std::string::npos)
        return usageError("smtp: --user tek satırlık bir ad olmalı");
    const auto caFile = o.value("ca-file");
    // A CA file must be readable now; an empty value clears it instead.
    if (caFile && !caFile->empty() && !QFileInfo(QString::fromStdString(*caFile)).isReadable())
        return usageError("smtp: --ca-file okunamıyor: " + *caFile);
    if (o.has("password-file") && o.has("password-stdin"))
        return usageError("smtp: --password-file ile --password-stdin birlikte verilmez");
    std::optional<QString> password;
    if (!smtpPasswordOption(o, password, message))
        return usageError("smtp: " + message);
    return withDatabase(path, [&](Database &db) {
        createSchema(db);
        // Stored settings are read, only the given options override them, and they are written
        // only when something was given, so "smtp --db" alone just shows them.
        MailSettings s = readMailSettings(db);
        if (relay)
            s.relay = QString::fromStdString(*relay);
        if (const auto v = o.value("to"))
            s.recipient = QString::fromStdString(*v);
        if (const auto v = o.value("from"))
            s.sender = QString::fromStdString(*v);
        if (security)
            s.security = QString::fromStdString(*security);
        if (user)
            s.user = QString::fromStdString(*user);
        if (password)
            s.password = *password;
        if (caFile)
            s.caFile = QString::fromStdString(*caFile);
        if (relay || o.has("to") || o.has("from") || security || user || password || caFile)
            writeMailSettings(db, s);
        // Read back after writing so what is printed is what the database holds.
        s = readMailSettings(db);
        const auto show = [](const QString &v, const char *none) {
            return v.isEmpty() ? std::string(none) : v.toStdString();
        };
        std::printf("SMTP sunucusu: %s\n",
                    show(s.relay, "(yok: mailler yalnızca saklanır)").c_str());
        std::printf("Alıcı: %s\n", show(s.recipient, "(yok)").c_str());
        // Without a sender the recipient is shown with "(alıcı)", since it is used as sender;
        // without either, "(yok)".
        const std::string sender = !s.sender.isEmpty()     ? s.sender.toStdString()
                                   : s.recipient.isEmpty() ? std::string("(yok)")
                                                           : s.recipient.toStdString() + " (alıcı)";
        std::printf("Gönderen: %s\n", sender.c_str());
        // Any security other than "none" or "tls" is shown as starttls.
        const bool plain = s.security == QLatin1String("none");
        std::printf("Güvenlik: %s\n", plain ? "none (şifresiz)"
                                      : s.security == QLatin1String("tls")
                                          ? "tls (bağlantı baştan TLS)"
                                          : "starttls (STARTTLS ile TLS)");
        std::printf("Kullanıcı: %s, şifre: %s\n", show(s.user, "(yok)").c_str(),
                    s.password.isEmpty() ? "yok" : "kayıtlı");
        if (!plain)
            std::printf("CA dosyası: %s\n",
                        show(s.caFile, "(yok: sistemin sertifika deposu)").c_str());
        if (!s.relay.isEmpty() && s.recipient.isEmpty())
            std::printf("Uyarı: alıcı adresi olmadan mailler gönderilemez (--to).\n");
        if (!s.user.isEmpty() && plain)
            std::printf("Uyarı: kimlik doğrulama şifresiz bağlantıda yapılmaz; mailler "
                        "gönderilemez (--security starttls ya da tls).\n");
        if (!s.user.isEmpty() && s.password.isEmpty())
            std::printf("Uyarı: kullanıcının şifresi yok (--password-file ya da "
                        "--password-stdin).\n");
        // The password is kept as it is: a database file others can read gives it away.
        if (const QFileInfo file(QString::fromStdString(path));
            !s.password.isEmpty() && file.isFile() &&
            (file.permissions() & (QFile::ReadGroup | QFile::ReadOther)))
            std::printf("Uyarı: veritabanı dosyasını başka hesaplar da okuyabilir; SMTP şifresi "
                        "onda saklı (chmod 600 %s).\n",
                        path.c_str());
        // The port is the text after the last colon: "host:465" gives "465". A relay ending in "]"
        // is a bracketed address without port, whose last colon lies inside the address, so the
        // port warnings are skipped for it.
        const QString port = s.relay.section(QLatin1Char(':'), -1);
        if (!s.relay.endsWith(QLatin1Char(']')) && port == QLatin1String("465") &&
            s.security != QLatin1String("tls"))
            std::printf("Uyarı: 465 portu genellikle --security tls ister.\n");
        if (!s.relay.endsWith(QLatin1Char(']')) && port == QLatin1String("587") && plain)
            std::printf("Uyarı: 587 portu genellikle --security starttls ister.\n");
        // The test mail is sent with the settings just saved; a failure gives Failed although the
        // settings stay written.
        if (o.has("test")) {
            std::string failure;
            if (!sendTestMail(db, failure)) {
                error("deneme maili gönderilemedi: " + failure);
                return Failed;
            }
            // The message names the recipient shown above as where the test mail went.
            std::printf("Deneme maili %s adresine gönderildi.\n", s.recipient.toUtf8().constData());
        }
        return Ok;
    });
}

// A password as an option, or else one line of standard input (so that it need not show in the
// process list); empty when none was given.
QString passwordOption(const Options &o)
{
    // An empty --password= is returned as empty; callers refuse an empty password.
    if (const auto v = o.value("password"))
        return QString::fromStdString(*v);
    std::string line;
    // Without --password this reads one line from standard input with no prompt; end of input
    // gives an empty line, which callers refuse.
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return QString::fromStdString(line);
}

// The options of a new account; false with a message for a number that is none.
bool accountOptions(const Options &o, NewAccount &a, std::string &message)
{
    // Kind, customer and salesperson are parsed from 0 to 999,999,999; an option that is absent
    // leaves the NewAccount field as it was.
    for (const auto &[name, target] : std::vector<std::pair<std::string, int *>>{
             {"kind", &a.kind}, {"customer", &a.customer}, {"salesperson", &a.salesperson}}) {
        if (const auto v = o.value(name)) {
            const auto n = parseInt(*v, 0, 999999999);
            if (!n) {
                message = "--" + name + " bir sayı olmalı: " + *v;
                return false;
            }
            *target = *n;
        }
    }
    // Absent name, computer id and mail become empty strings.
    a.name = QString::fromStdString(o.value("name").value_or(""));
    a.computerId = QString::fromStdString(o.value("computer-id").value_or(""));
    a.mail = QString::fromStdString(o.value("mail").value_or(""));
    return true;
}

int commandUser(const std::string &sub, const Options &o)
{
    std::string message;
    const std::string path = o.text("db"), name = o.text("name");
    const QString user = QString::fromStdString(name);

    // list, activate and deactivate are handled before the password is read, so they never wait on
    // standard input.
    if (sub == "list")
        return printListing(path, listAccounts, "Kullanıcı yok.\n");
    if (sub == "activate" || sub == "deactivate") {
        const bool active = sub == "activate";
        const int rc = adminChange(path, [&](Database &db) { setAccountActive(db, user, active); });
        if (rc == Ok)
            std::printf("%s hesabı %s.\n", name.c_str(), active ? "açıldı" : "kapatıldı");
        return rc;
    }
    NewAccount account;
    // The account options are checked before the password is read, so a bad number is reported
    // without prompting.
    if (sub == "add" && !accountOptions(o, account, message))
        return usageError("user add: " + message);
    const QString password = passwordOption(o);
    if (password.isEmpty())
        return usageError("user " + sub + ": şifre boş olamaz");
    // Only the hash goes into the database; it is computed before the database is opened.
    const QString hash = hashPassword(password);
    if (sub == "set-password") {
        const int rc = adminChange(path, [&](Database &db) { setAccountPassword(db, user, hash); });
        if (rc == Ok)
            std::printf("%s hesabının şifresi değiştirildi.\n", name.c_str());
        return rc;
    }
    // Every subcommand other than list, activate, deactivate and set-password reaches this add
    // path.
    int number = 0;
    const int rc =
        adminChange(path, [&](Database &db) { number = addAccount(db, account, hash, nowIso()); });
    if (rc == Ok)
        std::printf("%s hesabı eklendi (kayıt no %d).\n", name.c_str(), number);
    return rc;
}

int commandAudit(const Options &o)
{
    std::optional<qint32> customer;
    if (const auto v = o.value("customer")) {
        // A customer filter must be a number from 1 up; the user filter is passed even when empty.
        const auto n = parseInt(*v, 1, 999999999);
        if (!n)
            return usageError("audit: --customer bir cari numarası olmalı: " + *v);
        customer = *n;
    }
    const QString user = QString::fromStdString(o.text("user"));
    return printListing(
        o.text("db"), [&](Database &db) { return listChanges(db, customer, user); },
        "Kayıt yok.\n");
}

int commandDeliver(const Options &o)
{
    const std::string orderText = o.text("order");
    // Order and line numbers must be 1 or more.
    const auto order = parseInt(orderText, 1, 999999999);
    if (!order)
        return usageError("deliver: --order bir sipariş numarası olmalı: " + orderText);
    std::optional<qint32> line;
    if (const auto v = o.value("line")) {
        const auto n = parseInt(*v, 1, 999999999);
        if (!n)
            return usageError("deliver: --line bir satır numarası olmalı: " + *v);
        line = *n;
    }
    std::optional<double> quantity;
    if (const auto v = o.value("quantity")) {
        // Only the number's form is checked here; deliverOrder refuses quantities that are not
        // whole or not positive.
        quantity = parseAmount(*v);
        if (!quantity)
            return usageError("deliver: --quantity bir sayı olmalı: " + *v);
    }
    return post(o.text("db"),
                [&](Database &db) { return deliverOrder(db, *order, line, quantity, nowIso()); });
}

int commandCollect(const Options &o)
{
    const std::string customerText = o.text("customer"), amountText = o.text("amount");
    // Checks only the form of the inputs; postCollection checks the amount's sign and the
    // customer's existence.
    const auto customer = parseInt(customerText, 1, 999999999);
    if (!customer)
        return usageError("collect: --customer bir cari numarası olmalı: " + customerText);
    const auto amount = parseAmount(amountText);
    if (!amount)
        return usageError("collect: --amount bir tutar olmalı: " + amountText);
    // Without --means the collection is recorded as "Nakit".
    const QString means = QString::fromStdString(o.value("means").value_or("Nakit"));
    const QString note = QString::fromStdString(o.value("note").value_or(""));
    return post(o.text("db"), [&](Database &db) {
        return postCollection(db, *customer, *amount, means, o.has("payment"), note, nowIso());
    });
}

int commandRequests(const Options &o)
{
    return printListing(o.text("db"), listAccountRequests, "Hesap isteği yok.\n");
}

int commandRequestsAccept(const Options &o)
{
    // The request number is the positional argument and must be a number from 1 up.
    if (!o.argument)
        return usageError("requests accept: istek numarası eksik");
    const auto accept = parseInt(*o.argument, 1, 999999999);
    if (!accept)
        return usageError("requests accept: istek numarası bir sayı olmalı: " + *o.argument);
    std::string message;
    NewAccount details;
    // The administrator's kind, customer, salesperson, name, computer id and mail override or
    // complete the request; acceptAccountRequest returns the user's record number.
    if (!accountOptions(o, details, message))
        return usageError("requests accept: " + message);
    int user = 0;
    const int rc = adminChange(o.text("db"), [&](Database &db) {
        user = acceptAccountRequest(db, *accept, details, nowIso());
    });
    if (rc == Ok)
        std::printf("İstek %lld uygulandı (kullanıcı kayıt no %d).\n", (long long)*accept, user);
    return rc;
}

// Reads a whole file for a publishing command; nothing after a message when it cannot.
std::optional<QByteArray> readWholeFile(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    // Refuses directories and anything else that is not a regular file, as well as files that
    // cannot be opened.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        error("dosya okunamadı: " + path);
        return std::nullopt;
    }
    return file.readAll();
}

// The publishing commands: news, banner, rates, announcement, document, new-item, campaign.
// Each sub-command checks its input before anything changes and runs in one transaction.
int commandContent(const std::string &command, const std::string &sub, const Options &o)
{
    const std::string name = command + " " + sub;
    const std::string path = o.text("db");
    std::optional<int> number;
    // Banners, announcements and documents are removed by number; new-item and campaign are
    // removed by stock code instead, so they take no argument.
    if (sub == "remove" && command != "new-item" && command != "campaign") {
        if (!o.argument)
            return usageError(name + ": numara gerekli");
        number = parseInt(*o.argument, 1, 999999999);
        if (!number)
            return usageError(command + " remove: numara bir sayı olmalı: " + *o.argument);
    }
    const auto text = [&](const char *option) {
        return QString::fromStdString(o.value(option).value_or(std::string()));
    };
    // The display order is optional and 0 when absent, from 0 to 1,000,000.
    int order = 0;
    if (const auto v = o.value("order")) {
        const auto n = parseInt(*v, 0, 1000000);
        if (!n)
            return usageError(name + ": --order bir sayı olmalı: " + *v);
        order = *n;
    }
    // The mark is worked out for every command but used only by new-item and campaign.
    const ItemMark mark = command == "new-item" ? ItemMark::New : ItemMark::Campaign;
    // The main value comes from --text for news, --file for banner and document, and --code
    // otherwise.
    const std::string value = o.text(command == "news"                              ? "text"
                                     : command == "banner" || command == "document" ? "file"
                                                                                    : "code");

    // Listings.
    if (sub == "list" || sub == "show") {
        return printListing(
            path,
            [&](Database &db) {
                // The news line gets a newline appended, so its listing is never empty and the
                // none text is never printed for it.
                if (command == "news")
                    return newsLine(db) + u'\n';
                if (command == "banner")
                    return listBanners(db);
                if (command == "rates")
                    return listRates(db);
                if (command == "announcement")
                    return listOpeningScreens(db);
                if (command == "document")
                    return listDocuments(db);
                return listMarkedItems(db, mark);
            },
            command == "banner"         ? "Banner yok.\n"
            : command == "rates"        ? "Kur yok.\n"
            : command == "announcement" ? "Duyuru yok.\n"
            : command == "document"     ? "Belge yok.\n"
                                        : "Stok yok.\n");
    }

    // Changes: the input is read and checked first.
    std::function<void(Database &)> change;
    // For banner, announcement and document the success text needs the new record's number, so it
    // is set inside the change through a reference and only exists when the change has run.
    QString done;
    if (command == "news") {
        // "clear" writes an empty line; only "set" writes the --text value.
        const QString t = sub == "set" ? QString::fromStdString(value) : QString();
        change = [t](Database &db) { setNewsLine(db, t); };
        done = QStringLiteral("Kayan yazı kaydedildi.");
    } else if (command == "banner" && sub == "add") {
        const auto bytes = readWholeFile(value);
        if (!bytes)
            return Failed;
        change = [bytes, &done](Database &db) {
            done = QStringLiteral("Banner %1 eklendi.").arg(addBanner(db, *bytes));
        };
    } else if (command == "rates") {
        const std::string usdText = o.text("usd"), eurText = o.text("eur");
        const auto usd = parseRate(QString::fromStdString(usdText));
        const auto eur = parseRate(QString::fromStdString(eurText));
        // The message names the rate that failed, the euro one when the dollar one parsed.
        if (!usd || !eur)
            return usageError(name +
                              ": kur sıfırdan büyük bir sayı olmalı: " + (usd ? eurText : usdText));
        // Without --date the rates are for today; a given date must be a valid ISO day, so a 30th
        // of February is refused.
        QString date = text("date");
        if (date.isEmpty())
            date = nowIso().left(10);
        else if (!QDate::fromString(date, Qt::ISODate).isValid())
            return usageError(name + ": --date YYYY-AA-GG olmalı: " + date.toStdString());
        change = [=](Database &db) { setRates(db, *usd, *eur, date); };
        done = QStringLiteral("Kurlar kaydedildi.");
    } else if (command == "announcement" && sub == "add") {
        OpeningScreen screen;
        screen.title = text("title");
        screen.search = text("search");
        screen.order = order;
        if (const auto file = o.value("picture")) {
            const auto bytes = readWholeFile(*file);
            if (!bytes)
                return Failed;
            screen.picture = *bytes;
        }
        change = [screen, &done](Database &db) {
            done = QStringLiteral("Duyuru %1 eklendi.").arg(addOpeningScreen(db, screen));
        };
    } else if (command == "document" && sub == "add") {
        const auto bytes = readWholeFile(value);
        if (!bytes)
            return Failed;
        NewDocument d;
        d.description = text("description");
        d.fileName = text("name");
        // Only the source's file name, not its directory, is kept with the document.
        d.sourcePath = QFileInfo(QString::fromStdString(value)).fileName();
        d.bytes = *bytes;
        d.order = order;
        d.date = nowIso();
        change = [d, &done](Database &db) {
            done = QStringLiteral("Belge %1 eklendi.").arg(addDocument(db, d));
        };
    } else if (sub == "remove" && number) {
        const int n = *number;
        change = [command, n](Database &db) {
            if (command == "banner")
                removeBanner(db, n);
            else if (command == "announcement")
                removeOpeningScreen(db, n);
            else
                removeDocument(db, n);
        };
        done = QStringLiteral("%1 silindi.").arg(n);
    } else {
        // new-item and campaign
        const QString code = QString::fromStdString(value);
        std::optional<double> price;
        // Only campaign add needs a price, parsed with parseRate; new-item and campaign remove
        // pass an empty one.
        if (command == "campaign" && sub == "add") {
            const std::string priceText = o.text("price");
            price = parseRate(QString::fromStdString(priceText));
            if (!price)
                return usageError(name + ": fiyat sıfırdan büyük bir sayı olmalı: " + priceText);
        }
        const bool add = sub == "add";
        change = [=](Database &db) {
            if (add)
                markItem(db, code, mark, price);
            else
                unmarkItem(db, code, mark);
        };
        done = QStringLiteral("%1 kaydedildi.").arg(code);
    }
    // Every change above runs only now, in adminChange's transaction; input problems have already
    // returned.
    const int rc = adminChange(path, change);
    if (rc == Ok)
        std::printf("%s\n", done.toUtf8().constData());
    return rc;
}

int commandCopy(const Options &o)
{
    const std::string source = o.text("from"), target = o.text("to");
    // The same location on both sides is refused; the check compares the texts, not the files.
    if (source == target)
        return usageError("copy: kaynak ile hedef aynı");
    // The source must exist with the schema; the target is opened directly so a new location can
    // be created.
    const auto from = openExisting(source);
    if (!from)
        return Failed;
    try {
        Database to(target);
        QElapsedTimer timer;
        timer.start();
        const std::vector<CopiedTable> tables = copyDatabase(*from, to);
        std::int64_t rows = 0;
        // Prints each table's row count in the target and sums them for the closing line.
        for (const CopiedTable &t : tables) {
            std::printf("%-16s %10lld satır\n", t.name.c_str(), (long long)t.targetRows);
            rows += t.targetRows;
        }
        std::printf("Kopyalandı: %zu tablo, %lld satır, satır sayıları tutuyor (%.1f sn).\n",
                    tables.size(), (long long)rows, timer.elapsed() / 1000.0);
        return Ok;
    } catch (const AdminError &e) {
        error(std::string("kopyalanmadı: ") + e.what());
    } catch (const DatabaseError &e) {
        error(std::string("kopyalanmadı: veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// Whether the client calls a method is what the catalogue that client and server share says
// (MethodDef::calledByClient): the methods the client's screens call.
int commandMethods(const Options &)
{
    // The registry is filled as serve fills it, so "sunucuda var" means serve would answer the
    // method.
    MethodRegistry registry;
    registerAllMethods(registry);
    // One line per catalogue entry: its number, name, whether this server answers it, whether the
    // client calls it, and its access rule.
    for (const kervo::MethodDef &def : kervo::methodCatalogue())
        std::printf("%2d %-24s %s  %s  %s\n", def.number, def.name,
                    registry.find(def.name) ? "sunucuda var" : "sunucuda yok",
                    def.calledByClient ? "istemci çağırır" : "istemci çağırmaz",
                    accessRuleText(*registry.access(def.name)).toUtf8().constData());
    return Ok;
}

const char *const kDb = "SQLite dosyası ya da postgresql://KULLANICI@SUNUCU:PORT/VT";

// Every command with its options and what it does.
void addCommands(CommandLine &cli)
{
    CLI::App *root = cli.root();
    // The same database option is shared by every command that reads or changes a database.
    const OptionDef db{"db", "DOSYA", kDb, true};

    cli.command(root, "init",
                "Veritabanı şemasını oluşturur (var olan tablolar korunur); --demo ile boş bir "
                "veritabanına demo verisini de yükler.",
                {db,
                 {"demo", nullptr,
                  "demo verisi: stoklar, resimler, cariler, siparişler, faturalar ve demo "
                  "kullanıcıları (şifre 1234)"},
                 {"demo-items", "N", nullptr},
                 {"demo-pictures", "N", nullptr},
                 {"demo-customers", "N", nullptr}},
                commandInit);
    // Every configuration key from settingDefs becomes a serve flag too, which is how
    // serveSettings finds flags by the same keys.
    std::vector<OptionDef> serveOptions{
        {"config", "DOSYA",
         "yapılandırma dosyası (varsayılan /etc/kervo-appserver/appserver.conf, varsa); "
         "seçenekler dosyadakilerin yerine geçer"}};
    for (const SettingDef &def : settingDefs())
        serveOptions.push_back({def.key, def.value, def.help});
    serveOptions.push_back({"check-upgrade", nullptr,
                            "başlamaz: eski bir veritabanında şema güncellemesinin ne "
                            "yapacağını yazar, hiçbir şeyi değiştirmez"});
    cli.command(root, "serve",
                "Sunucuyu başlatır; SIGINT (Ctrl+C) ya da SIGTERM gelene kadar çalışır, sonra "
                "düzgünce durur; SIGHUP yapılandırmayı yeniden okur (TLS sertifikası, sınırlar, "
                "günlük düzeyi). Dinlenen adres standart çıktıya yazılır.",
                serveOptions, commandServe);
    cli.command(root, "backup",
                "Çalışan bir sunucunun SQLite veritabanının tutarlı bir kopyasını belgeleriyle "
                "birlikte tek bir arşive yazar (PostgreSQL için pg_dump).",
                {db, {"to", "ARŞİV", "yazılan yedek arşivi (tar)", true}}, commandBackup);
    cli.command(root, "restore",
                "Bir yedek arşivini denetleyip (integrity_check, şema sürümü) SQLite "
                "veritabanı ve belgeleri olarak geri yükler; sunucu durmuş olmalı.",
                {{"from", "ARŞİV", "backup ile yazılmış yedek arşivi", true},
                 db,
                 {"force", nullptr, "var olan veritabanının üzerine yazar"}},
                commandRestore);
    cli.command(
        root, "check-config", "Yapılandırma dosyasını denetler; her hatayı satırıyla yazar.",
        {{"config", "DOSYA", "denetlenen dosya (varsayılan /etc/kervo-appserver/appserver.conf)"}},
        commandCheckConfig);
    cli.command(
        root, "copy",
        "Bütün tabloları kaynaktan boş bir hedef veritabanına kopyalar ve satır "
        "sayılarını karşılaştırır; tutmazsa hiçbir şey kopyalanmaz.",
        {{"from", "KAYNAK", "kopyalanan veritabanı", true},
         {"to", "HEDEF", "boş hedef veritabanı (ör. postgresql://kervo@localhost/kervo)", true}},
        commandCopy);
    cli.command(root, "register",
                "Bilgisayarı kullanıcı hesabına bağlar; başka bir hesaba bağlı bilgisayar bu "
                "hesaba taşınır.",
                {db,
                 {"computer-id", "KİMLİK", "bilgisayar kimliği", true},
                 {"user", "AD", "kullanıcı adı", true}},
                commandRegister);
    cli.command(root, "set", "İstemcilere bildirilen sürüm numarasını ya da firma adını ayarlar.",
                {db,
                 {"release", "N",
                  "sürüm numarası (varsayılan 19); istemcininkinden farklıysa girişte "
                  "güncelleme başlar"},
                 {"company", "AD", "raporların her sayfasının başında yazan firma adı"}},
                commandSet);
    cli.command(root, "mails",
                "İstemcilerin gönderdiği hesap isteklerini ve mesajları (giden mailler) listeler.",
                {db}, commandMails);
    cli.command(
        root, "smtp",
        "Giden maillerin SMTP aktarma sunucusunu ve adreslerini ayarlar ve ayarları gösterir; "
        "seçeneksiz yalnızca gösterir. Boş değer (--relay=) ayarı siler. Şifre komut satırında "
        "verilmez.",
        {db,
         {"relay", "SUNUCU[:PORT]", "aktarma sunucusu; boşsa mailler yalnızca saklanır"},
         {"to", "ADRES", "alıcı adresi"},
         {"from", "ADRES", "gönderen adresi (verilmezse alıcı adresi)"},
         {"security", "none|starttls|tls", "bağlantı güvenliği (varsayılan none)"},
         {"user", "AD", "aktarıcıya giriş yapan kullanıcı (yalnızca TLS üzerinden)"},
         {"password-file", "DOSYA", "şifrenin bir satır olarak okunduğu dosya"},
         {"password-stdin", nullptr, "şifre standart girişten bir satır olarak okunur"},
         {"password", "ŞİFRE", nullptr},
         {"ca-file", "CA.pem", "aktarıcının sertifikasını denetleyen CA dosyası"},
         {"test", nullptr, "ayarlarla bir deneme maili gönderir"}},
        commandSmtp);

    // A group needs a subcommand; the given text is shown when none is named.
    CLI::App *user = cli.group("user", "Kullanıcı hesapları.",
                               "alt komut eksik (add, set-password, activate, deactivate, list)");
    const OptionDef name{"name", "AD", "kullanıcı adı", true};
    const OptionDef password{"password", "ŞİFRE",
                             "verilmezse standart girişten bir satır olarak okunur"};
    // Each subcommand gets a callback that carries its name by value into commandUser.
    const auto userCommand = [](const std::string &sub) {
        return [sub](const Options &o) { return commandUser(sub, o); };
    };
    cli.command(user, "add",
                "Kullanıcı hesabı ekler. TÜR 0, 3, 4 bayi (--customer gerekli), 1, 2 satıcı "
                "(--salesperson gerekli; yalnızca 2 fiyat değiştirebilir).",
                {db,
                 name,
                 {"kind", "TÜR", "hesap türü: 0-4", true},
                 {"customer", "CARİNO", "bayinin cari numarası"},
                 {"salesperson", "SATICINO", "satıcı numarası"},
                 {"computer-id", "KİMLİK", "hesaba bağlanan bilgisayar"},
                 {"mail", "ADRES", "mail adresi"},
                 password},
                userCommand("add"));
    cli.command(user, "set-password",
                "Hesabın şifresini değiştirir; hesabın açık oturumları kapanır.",
                {db, name, password}, userCommand("set-password"));
    cli.command(user, "activate", "Hesabın girişine izin verir.", {db, name},
                userCommand("activate"));
    cli.command(user, "deactivate", "Hesabın girişini kapatır (açık oturumları da kapanır).",
                {db, name}, userCommand("deactivate"));
    cli.command(user, "list", "Hesapları listeler (şifre ya da şifre özeti yazılmaz).", {db},
                userCommand("list"));

    CLI::App *requests =
        cli.command(root, "requests",
                    "Hesap isteklerini listeler: yeni hesap istekleri ve yeni şifre istekleri.",
                    {db}, commandRequests);
    cli.command(requests, "accept",
                "İsteği uygular: yeni şifre isteğinde istenen şifre hesabın şifresi olur; yeni "
                "hesap isteğinde hesap açılır (tür ve cari/satıcı yöneticiden).",
                {db,
                 {"kind", "TÜR", "yeni hesabın türü: 0-4"},
                 {"customer", "CARİNO", "bayinin cari numarası"},
                 {"salesperson", "SATICINO", "satıcı numarası"},
                 {"name", "AD", "isteğin adının yerine geçen kullanıcı adı"},
                 {"computer-id", "KİMLİK", "isteğin bilgisayarının yerine geçen bilgisayar"},
                 {"mail", "ADRES", "mail adresi"}},
                commandRequestsAccept, "NUMARA", "istek numarası (requests listesinden)");
    cli.command(root, "audit",
                "Satıcıların cariler için yaptığı değişiklikleri (sepet, sipariş, bakiye, fiyat) "
                "listeler.",
                {db,
                 {"customer", "CARİNO", "yalnızca bu carinin"},
                 {"user", "AD", "yalnızca bu satıcının"}},
                commandAudit);

    // The publishing commands.
    struct Content
    {
        // One publishing command: its name, description and subcommands, each given as name,
        // description and options.
        const char *command, *description;
        std::vector<std::tuple<const char *, const char *, std::vector<OptionDef>>> subs;
    };
    const OptionDef code{"code", "STOKKODU", "stok kodu", true};
    const OptionDef order{"order", "N", "sıra numarası"};
    for (const Content &content : std::vector<Content>{
             {"news",
              "Alttaki kayan yazı (basit HTML).",
              {{"set", "Kayan yazıyı kaydeder.", {db, {"text", "METİN", "kayan yazı", true}}},
               {"show", "Kayan yazıyı gösterir.", {db}},
               {"clear", "Kayan yazıyı boşaltır.", {db}}}},
             {"banner",
              "Başlıktaki banner (GIF, 405 x 70); en son eklenen etkin banner gösterilir.",
              {{"add", "Banner ekler.", {db, {"file", "RESİM.gif", "GIF resmi", true}}},
               {"list", "Bannerları listeler.", {db}},
               {"remove", "Banner'ı siler.", {db}}}},
             {"rates",
              "Döviz kurları; dövizli fiyatlar ve maliyetler bunlarla TL olur.",
              {{"set",
                "Günün kurlarını kaydeder (18.65 ya da 18,65).",
                {db,
                 {"usd", "KUR", "dolar kuru", true},
                 {"eur", "KUR", "euro kuru", true},
                 {"date", "YYYY-AA-GG", "kurların tarihi (varsayılan bugün)"}}},
               {"list", "Kurları listeler.", {db}}}},
             {"announcement",
              "Duyurular sekmesi ve açılış reklamları.",
              {{"add",
                "Duyuru ekler; resim JPEG, PNG, GIF ya da BMP (JPEG olarak saklanır).",
                {db,
                 {"title", "BAŞLIK", "duyurunun başlığı"},
                 {"picture", "RESİM", "duyurunun resmi"},
                 {"search", "ARAMA", "\"#KAMPANYA#\", \"#YENİ#\" ya da bir stok arama metni"},
                 order}},
               {"list", "Duyuruları listeler.", {db}},
               {"remove", "Duyuruyu siler.", {db}}}},
             {"document",
              "Dosyalar sekmesindeki belgeler; dosya veritabanının yanındaki \"DOSYA-belgeler\" "
              "klasörüne kopyalanır.",
              {{"add",
                "Belge ekler.",
                {db,
                 {"description", "AÇIKLAMA", "belgenin açıklaması"},
                 {"file", "DOSYA", "eklenen dosya", true},
                 {"name", "AD", "bayilerin gördüğü dosya adı"},
                 order}},
               {"list", "Belgeleri listeler.", {db}},
               {"remove", "Belgeyi siler.", {db}}}},
             {"new-item",
              "Yeni Stoklar sekmesi.",
              {{"add", "Stoku yeni stoklara ekler.", {db, code}},
               {"remove", "Stoku yeni stoklardan çıkarır.", {db, code}},
               {"list", "Yeni stokları listeler.", {db}}}},
             {"campaign",
              "Kampanyalı sekmesi; kampanya fiyatı stokun dövizinde, KDV hariç.",
              {{"add",
                "Stoku kampanyaya ekler.",
                {db, code, {"price", "FİYAT", "kampanya fiyatı", true}}},
               {"remove", "Stoku kampanyadan çıkarır.", {db, code}},
               {"list", "Kampanyalı stokları listeler.", {db}}}}}) {
        CLI::App *group = cli.group(content.command, content.description, "alt komut eksik");
        for (const auto &[sub, description, options] : content.subs) {
            const std::string command = content.command, verb = sub;
            // This must match the rule commandContent uses for removals, so only numbered removals
            // get the NUMARA argument.
            const bool numbered =
                verb == "remove" && command != "new-item" && command != "campaign";
            // Command and verb are copied into the callback, since the loop's strings do not
            // outlive it.
            cli.command(
                group, sub, description, options,
                [command, verb](const Options &o) { return commandContent(command, verb, o); },
                numbered ? "NUMARA" : nullptr,
                numbered ? "silinenin numarası (list'ten)" : nullptr);
        }
    }

    cli.command(root, "deliver",
                "Siparişin açık bakiyelerini (ya da bir satırın verilen miktarını) teslim eder: "
                "satış faturası yazılır ve cari ekstreye borç olarak girer.",
                {db,
                 {"order", "SİPARİŞNO", "sipariş numarası", true},
                 {"line", "SATIRNO", "yalnızca bu satır"},
                 {"quantity", "MİKTAR", "satırın teslim edilen miktarı"}},
                commandDeliver);
    cli.command(root, "collect",
                "Cariye bir tahsilat (alacak) ya da --payment ile tediye (borç) yazar.",
                {db,
                 {"customer", "CARİNO", "cari numarası", true},
                 {"amount", "TUTAR", "tutar", true},
                 {"means", "CİNS", "Nakit, Kredi Kartı, Havale/EFT, Çek, Senet (varsayılan Nakit)"},
                 {"note", "METİN", "açıklama"},
                 {"payment", nullptr, "tahsilat yerine tediye"}},
                commandCollect);
    cli.command(root, "methods",
                "Yöntem kataloğundaki her yöntemi bir satırda listeler: numarası, adı, bu "
                "sunucuda yanıtlayanı, istemcinin çağırıp çağırmadığı ve kimin çağırabileceği.",
                {}, commandMethods);
    // The ERP integration: import, export, webhook.
    addErpCommands(cli, db, withDatabase);
    // Prints the same overview as "--help".
    cli.command(root, "help", "Bütün komutların yardımını gösterir.", {}, [](const Options &) {
        std::fputs(kHelp, stdout);
        return Ok;
    });
}

// --- the administration console's administrators

int commandAdmin(const std::string &sub, const Options &o)
{
    // Console administrators, kept apart from dealer and salesperson accounts; every change is
    // recorded with recordAdministration in the same transaction as the change itself.
    const std::string path = o.text("db"), name = o.text("name");
    const QString admin = QString::fromStdString(name);
    // list returns before the password is read, as do activate and deactivate below.
    if (sub == "list")
        return printListing(path, listAdministrators, "Yönetici yok.\n");
    // The record names the command line as who made the change.
    const QString who = QStringLiteral("(komut satırı)");
    if (sub == "activate" || sub == "deactivate") {
        const bool active = sub == "activate";
        const int rc = adminChange(path, [&](Database &db) {
            setAdministratorActive(db, admin, active);
            recordAdministration(db, who, 0,
                                 active ? QStringLiteral("yönetici aç")
                                        : QStringLiteral("yönetici kapat"),
                                 admin, nowIso());
        });
        if (rc == Ok)
            std::printf("%s yöneticisi %s.\n", name.c_str(), active ? "açıldı" : "kapatıldı");
        return rc;
    }
    std::optional<AdminRole> role;
    if (sub == "add") {
        // The role is parsed only for add, and only add dereferences it below.
        role = parseRole(QString::fromStdString(o.text("role")));
        if (!role)
            return usageError("admin add: --role içerik ya da yönetici olmalı: " + o.text("role"));
    }
    // An empty password, from --password= or an empty input line, is refused before the database
    // is opened.
    const QString password = passwordOption(o);
    if (password.isEmpty())
        return usageError("admin " + sub + ": şifre boş olamaz");
    const QString hash = hashPassword(password);
    if (sub == "set-password") {
        const int rc = adminChange(path, [&](Database &db) {
            setAdministratorPassword(db, admin, hash);
            recordAdministration(db, who, 0, QStringLiteral("yönetici şifresi"), admin, nowIso());
        });
        if (rc == Ok)
            std::printf("%s yöneticisinin şifresi değiştirildi.\n", name.c_str());
        return rc;
    }
    int number = 0;
    const int rc = adminChange(path, [&](Database &db) {
        number = addAdministrator(db, admin, *role, hash, nowIso());
        // The record names the added administrator with the role in parentheses.
        recordAdministration(db, who, 0, QStringLiteral("yönetici ekle"),
                             admin + QStringLiteral(" (") + roleName(*role) + u')', nowIso());
    });
    if (rc == Ok)
        std::printf("%s yöneticisi eklendi (kayıt no %d, rol %s).\n", name.c_str(), number,
                    roleName(*role).toUtf8().constData());
    return rc;
}

// Registers the admin group and its subcommands, all sharing the same database, name and password
// options.
void addConsoleCommands(CommandLine &cli)
{
    const OptionDef db{"db", "DOSYA", kDb, true};
    const OptionDef name{"name", "AD", "yöneticinin adı", true};
    const OptionDef password{"password", "ŞİFRE",
                             "verilmezse standart girişten bir satır olarak okunur"};
    CLI::App *admin = cli.group("admin", "Yönetim konsolunun yöneticileri (tarayıcıda /yonetim/).",
                                "alt komut eksik (add, set-password, activate, deactivate, list)");
    const auto adminCommand = [](const std::string &sub) {
        return [sub](const Options &o) { return commandAdmin(sub, o); };
    };
    cli.command(admin, "add",
                "Konsol yöneticisi ekler; içerik rolü içerik sayfalarını, yönetici rolü her "
                "sayfayı açar.",
                {db, name, {"role", "ROL", "içerik ya da yönetici", true}, password},
                adminCommand("add"));
    cli.command(admin, "set-password",
                "Yöneticinin şifresini değiştirir; konsol oturumları kapanır.",
                {db, name, password}, adminCommand("set-password"));
    cli.command(admin, "activate", "Yöneticinin girişine izin verir.", {db, name},
                adminCommand("activate"));
    cli.command(admin, "deactivate", "Yöneticinin girişini kapatır (oturumları da kapanır).",
                {db, name}, adminCommand("deactivate"));
    cli.command(admin, "list", "Yöneticileri listeler (şifre özeti yazılmaz).", {db},
                adminCommand("list"));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt is needed for the demo pictures (image plugins); it takes no arguments of ours.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    // Once for the process, before any thread: the mail queue and "smtp --test" send through it.
    initMailTransport();

    CommandLine cli(kHelp);
    addCommands(cli);
    addConsoleCommands(cli);
    // The command line parses argv itself and returns the chosen command's exit code: 0 success, 1
    // failure, 2 usage.
    return cli.run(argc, argv);
}
