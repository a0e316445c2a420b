// kervo-appserver: the application server and its administrative commands.

#include "admin.h"
#include "audit.h"
#include "copydatabase.h"
#include "database.h"
#include "demodata.h"
#include "httpendpoint.h"
#include "ledger.h"
#include "methodregistry.h"
#include "outgoingmail.h"
#include "postgresstorage.h"
#include "publishing.h"
#include "schema.h"
#include "secrets.h"
#include "servertime.h"
#include "smtpsender.h"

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

namespace {

// Exit status of every command: 0 success, 1 the operation failed (after a message on standard
// error), 2 bad usage. main returns these values straight from the command functions.
enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

// Turkish help text printed by "help", "--help" or "-h", in the command position or anywhere among
// the later arguments. The exit codes it lists at its end match ExitCode, so a change to either
// should change both.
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
    "  methods\n"
    "      Yöntem kataloğundaki her yöntemi bir satırda listeler: sıra numarası, adı, bu\n"
    "      sunucuda yanıtlayanı olup olmadığı (sunucuda var/yok), istemcinin onu çağırıp\n"
    "      çağırmadığı (istemci çağırır/çağırmaz) ve kimin çağırabileceği (açık: herkes;\n"
    "      oturum: geçerli oturum anahtarı; ardından hangi parametrenin çağıranın carilerinden\n"
    "      birini göstermesi gerektiği).\n"
    "  help, --help, -h\n"
    "      Bu yardımı gösterir.\n"
    "\n"
    "Çıkış kodları: 0 başarılı, 1 işlem başarısız, 2 hatalı kullanım.\n";

// Every diagnostic goes to standard error with the program name in front, which keeps standard
// output free for listings and for the listening address that serve prints.
void error(const std::string &message)
{
    std::fprintf(stderr, "kervo-appserver: %s\n", message.c_str());
}

// Prints the message plus a pointer to --help and yields Usage (2), so callers can write "return
// usageError(...)" for any argument problem found before the database is touched.
int usageError(const std::string &message)
{
    error(message);
    std::fprintf(stderr, "Yardım için: kervo-appserver --help\n");
    return Usage;
}

// The options of one command: "--name value", "--name=value" or a flag "--name".
struct Options
{
    // Options that took a value, by name without the leading dashes; an empty string is kept as
    // given (e.g. "--relay=" stores "").
    std::map<std::string, std::string> values;
    // Flag options that were present. A flag named twice is simply inserted twice into the set,
    // unlike a repeated value option.
    std::set<std::string> flags;

    // True for either kind of option, so it also answers for a value option given with an empty
    // value, where requireValue would still fail.
    bool has(const std::string &name) const { return values.count(name) || flags.count(name); }
    // Only looks at value options: for a flag this returns nothing even when has() is true.
    std::optional<std::string> value(const std::string &name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

// Parses the arguments after the command; false with a message on anything not allowed.
bool parseOptions(const std::vector<std::string> &args, const std::set<std::string> &valueNames,
                  const std::set<std::string> &flagNames, Options &out, std::string &message)
{
    // Every argument must start with "--"; positional words such as a sub-command or a record
    // number are taken off by the caller before this runs.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            message = "beklenmeyen argüman: " + arg;
            return false;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits "--name=value" at the first '=': "--text=a=b" gives name "text" and value "a=b".
        // An empty part after '=' still counts as a value.
        if (const size_t eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Flags are checked first, so a name in both sets behaves as a flag; "--test=1" is refused
        // because a flag takes no value.
        if (flagNames.count(name)) {
            if (inlineValue) {
                message = "--" + name + " değer almaz";
                return false;
            }
            out.flags.insert(name);
        } else if (valueNames.count(name)) {
            // A value option may appear once: "--db a --db b" fails here instead of one silently
            // winning.
            if (out.values.count(name)) {
                message = "--" + name + " birden fazla verildi";
                return false;
            }
            if (inlineValue) {
                out.values[name] = *inlineValue;
            } else if (i + 1 < args.size()) {
                out.values[name] = args[++i];
            } else {
                message = "--" + name + " için değer eksik";
                return false;
            }
        } else {
            message = "bilinmeyen seçenek: --" + name;
            return false;
        }
    }
    return true;
}

// Present and non-empty: "--db=" fails here with "--db gerekli" just like a missing --db, which is
// why the clearing form "--relay=" reaches commandSmtp through value() instead.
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

// Unsigned decimal only: no sign, no spaces, no leading '+'. At most nine digits keeps v within
// int (999,999,999 is the largest), so the loop cannot overflow. "65536" with max 65535 fails the
// range check, and "" fails at once.
std::optional<int> parseInt(const std::string &text, int min, int max)
{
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

// Opens an existing database that holds the schema; nothing (after a message) otherwise.
std::unique_ptr<Database> openExisting(const std::string &path)
{
    // For a file path the existence check comes first, so a mistyped SQLite file name is reported
    // with the init hint instead of being handed to Database; PostgreSQL locations go straight to
    // the connection attempt.
    if (!isPostgresLocation(path) && !QFileInfo::exists(QString::fromStdString(path))) {
        error("veritabanı bulunamadı: " + path + " (önce: kervo-appserver init --db " + path + ")");
        return nullptr;
    }
    try {
        auto db = std::make_unique<Database>(path);
        // An opened database without the server schema is refused too, so every command after this
        // can assume the tables exist; callers still run createSchema to add newer parts.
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

// Creates or completes the schema and, with --demo, fills the database with generated data and
// prints row counts and the elapsed time.
int commandInit(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path;
    // The --demo-* counts are for tests and experiments; the help does not list them.
    if (!parseOptions(args, {"db", "demo-items", "demo-pictures", "demo-customers"}, {"demo"}, o,
                      message) ||
        !requireValue(o, "db", path, message))
        return usageError("init: " + message);
    // Starts from the DemoOptions defaults; each --demo-* option overrides one field through the
    // pointer paired with its name, within 0 to 10,000,000.
    DemoOptions demo;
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
    // The counts are parsed before this check, so "--demo-items x" without --demo reports the bad
    // number rather than the missing --demo.
    if (!o.has("demo") &&
        (o.has("demo-items") || o.has("demo-pictures") || o.has("demo-customers")))
        return usageError("init: --demo-* seçenekleri yalnızca --demo ile kullanılır");
    // Caps originalPrices at a tenth of the stock items but never below 1: with --demo-items 25
    // the cap is 2, with --demo-items 5 it is 1, and a lower default stays as it is.
    demo.originalPrices = std::min(demo.originalPrices, std::max(1, demo.stockItems / 10));
    try {
        Database db(path);
        // Runs even without --demo; the help states that existing tables are kept, so init on a
        // populated database only prints the ready message.
        createSchema(db);
        if (!o.has("demo")) {
            std::printf("Veritabanı şeması hazır: %s\n", path.c_str());
            return Ok;
        }
        QElapsedTimer timer;
        timer.start();
        loadDemoData(db, demo);
        // A count that yields no value prints as 0 rather than failing the report after the data
        // is already loaded.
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

// Binds a computer identifier to an existing account; the three options must all be present and
// non-empty before the database is opened.
int commandRegister(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path, computer, user;
    if (!parseOptions(args, {"db", "computer-id", "user"}, {}, o, message) ||
        !requireValue(o, "db", path, message) ||
        !requireValue(o, "computer-id", computer, message) ||
        !requireValue(o, "user", user, message))
        return usageError("register: " + message);
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        // One timestamp taken before the call is handed to registerComputer, which stores it with
        // the binding.
        const QString now = nowIso();
        const int userNo = registerComputer(*db, QString::fromStdString(computer),
                                            QString::fromStdString(user), now);
        std::printf("Bilgisayar %s, %s kullanıcısına (kayıt no %d) bağlandı.\n", computer.c_str(),
                    user.c_str(), userNo);
        return Ok;
    } catch (const AdminError &e) {
        error(e.what());
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// Changes the announced release number, the company name, or both; at least one of the two must be
// given.
int commandSet(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path, releaseText, company;
    if (!parseOptions(args, {"db", "release", "company"}, {}, o, message) ||
        !requireValue(o, "db", path, message))
        return usageError("set: " + message);
    if (!o.has("release") && !o.has("company"))
        return usageError("set: --release ya da --company gerekli");
    std::optional<int> release;
    if (o.has("release")) {
        // has() is true for "--release=" too, so requireValue turns that empty value into a usage
        // error before parseInt sees it; the accepted range is 1 to 1,000,000.
        if (!requireValue(o, "release", releaseText, message))
            return usageError("set: " + message);
        release = parseInt(releaseText, 1, 1000000);
        if (!release)
            return usageError("set: --release 1 veya daha büyük bir tam sayı olmalı: " +
                              releaseText);
    }
    if (o.has("company") && !requireValue(o, "company", company, message))
        return usageError("set: " + message);
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        // Both settings are written in one transaction call, so a failure in the second is handled
        // together with the first.
        db->transaction([&] {
            if (release)
                setRelease(*db, *release);
            if (o.has("company"))
                setCompanyName(*db, QString::fromStdString(company));
        });
        if (release)
            std::printf("Sürüm numarası %d olarak ayarlandı.\n", *release);
        if (o.has("company"))
            std::printf("Firma adı ayarlandı: %s\n", companyName(*db).toUtf8().constData());
        return Ok;
    } catch (const AdminError &e) {
        error(e.what());
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// Validates every option, brings the schema up to date, starts the HTTP endpoint and then waits on
// the main thread for SIGINT or SIGTERM before stopping it.
int commandServe(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path;
    if (!parseOptions(
            args, {"db", "port", "bind", "release-file", "tls-cert", "tls-key", "pool", "workers"},
            {}, o, message) ||
        !requireValue(o, "db", path, message))
        return usageError("serve: " + message);
    std::optional<TlsFiles> tls;
    // Either TLS option alone is a usage error: both files are needed, and with neither the
    // endpoint speaks plain HTTP.
    if (o.has("tls-cert") || o.has("tls-key")) {
        TlsFiles files;
        if (!requireValue(o, "tls-cert", files.certificate, message) ||
            !requireValue(o, "tls-key", files.privateKey, message))
            return usageError("serve: TLS için ikisi de gerekli: " + message);
        tls = files;
    }
    const std::string portText = o.value("port").value_or("9093");
    // Port 0 is accepted and lets the system choose; the port actually bound is printed later from
    // endpoint.port(), not from this value.
    const auto port = parseInt(portText, 0, 65535);
    if (!port)
        return usageError("serve: --port 0 ile 65535 arasında bir sayı olmalı: " + portText);
    const std::string bind = o.value("bind").value_or("127.0.0.1");
    std::optional<int> pool;
    if (const auto v = o.value("pool")) {
        pool = parseInt(*v, 1, 1000);
        if (!pool)
            return usageError("serve: --pool 1 ile 1000 arasında bir sayı olmalı: " + *v);
    }
    HttpLimits limits;
    if (const auto v = o.value("workers")) {
        const auto workers = parseInt(*v, 1, 64);
        if (!workers)
            return usageError("serve: --workers 1 ile 64 arasında bir sayı olmalı: " + *v);
        limits.workers = *workers;
    }
    {
        // The block closes this connection when it ends, before the endpoint opens its own; a
        // failure here stops serve before any signal mask or thread is set up.
        const auto db = openExisting(path);
        if (!db)
            return Failed;
        try {
            createSchema(*db); // adds what a newer server needs to an older database
        } catch (const DatabaseError &e) {
            error(std::string("veritabanı hatası: ") + e.what());
            return Failed;
        }
    }

    // Each thread would get a malloc arena of its own, which keeps what a burst of requests
    // allocated long after: a few arenas shared by all threads hold memory near what is in use.
    mallopt(M_ARENA_MAX, 4);
    // A large answer (a broad search: megabytes of JSON) lives in blocks of its own that go back
    // to the system when it is sent. Left to itself the allocator raises this threshold to the
    // largest block freed so far, and the next answers of that size stay in the heap for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    // SIGINT and SIGTERM are blocked before any thread starts, so every server thread inherits
    // the mask and the signals wait for sigwait below instead of interrupting a call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a socket whose peer has gone returns an error to the writer
    // instead of ending the whole process.
    std::signal(SIGPIPE, SIG_IGN);

    MethodRegistry registry;
    // The same registration that commandMethods uses, so the methods listing describes what this
    // endpoint answers.
    registerAllMethods(registry);
    HttpEndpoint endpoint(path, registry, tls, limits);
    // The pool size is handed over before start; without --pool the endpoint keeps its own
    // default.
    if (pool)
        endpoint.setPoolSize(size_t(*pool));
    if (!endpoint.isValid()) {
        error("TLS sertifikası ya da anahtarı okunamadı ya da birbirine uymuyor: " +
              tls->certificate + ", " + tls->privateKey);
        return Failed;
    }
    if (const auto releaseFile = o.value("release-file")) {
        if (!QFileInfo(QString::fromStdString(*releaseFile)).isFile()) {
            error("sürüm dosyası bulunamadı: " + *releaseFile);
            return Failed;
        }
        // Only files that exist and are regular files are served, and only under this one fixed
        // download path.
        endpoint.addStaticFile("/program/IKervoOtomotivSetup.exe", *releaseFile);
    }
    if (!endpoint.start(bind, *port)) {
        error("dinlenemiyor: " + bind + ":" + portText);
        return Failed;
    }
    // Printed and flushed only after start succeeded, so a script reading standard output sees the
    // address once the server is listening; with --port 0 it carries the chosen port.
    std::printf("Uygulama sunucusu dinliyor: %s%s:%d (veritabanı %s)\n", tls ? "https://" : "",
                bind.c_str(), endpoint.port(), path.c_str());
    std::fflush(stdout);

    int received = 0;
    // Blocks the main thread until one of the two blocked signals arrives; received holds which
    // one. Since every thread inherited the mask, this is the only place the signals are taken.
    sigwait(&stopSignals, &received);
    std::printf("%s alındı, sunucu durduruluyor.\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    std::fflush(stdout);
    endpoint.stop();
    return Ok;
}

// Lists the outgoing mails stored in the database, or a fixed line when there are none.
int commandMails(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path;
    if (!parseOptions(args, {"db"}, {}, o, message) || !requireValue(o, "db", path, message))
        return usageError("mails: " + message);
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        // Adds any missing tables first, so an older database that predates the mail tables lists
        // nothing instead of failing.
        createSchema(*db);
        const QString text = listOutgoingMails(*db);
        std::fputs(text.isEmpty() ? "Giden mail yok.\n" : text.toUtf8().constData(), stdout);
        return Ok;
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// The relay password from --password-file or one line of standard input (--password-stdin):
// never from the command line, where the process list shows it. Nothing when neither is given;
// false with a message when the file cannot be read or holds more than one line.
bool smtpPasswordOption(const Options &o, std::optional<QString> &password, std::string &message)
{
    // Reads the whole file, then strips trailing CR and LF: "secret\n" becomes "secret", while
    // "a\nb\n" leaves "a\nb" and is refused below. An empty file or empty input line yields an
    // empty password, which still counts as given.
    std::string text;
    if (const auto file = o.value("password-file")) {
        QFile f(QString::fromStdString(*file));
        if (!f.open(QIODevice::ReadOnly)) {
            message = "--password-file okunamadı: " + *file;
            return false;
        }
        text = f.readAll().toStdString();
    } else if (o.has("password-stdin")) {
        // Only one line is read from standard input, so a second line piped in is ignored.
        std::getline(std::cin, text);
    } else {
        return true;
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    if (text.find_first_of("\r\n") != std::string::npos) {
        message = "şifre tek satır olmalı";
        return false;
    }
    password = QString::fromStdString(text);
    return true;
}

// Shows and changes the SMTP relay settings: every option is checked before the database is
// opened, the given fields are merged into the stored settings, the result is read back and
// printed with warnings, and --test then sends through what was stored.
int commandSmtp(const std::vector<std::string> &args)
{
    // Checked before parsing so "--password" gets an explanation instead of "bilinmeyen seçenek";
    // the exact match and the "--password=" prefix leave "--password-file" and "--password-stdin"
    // alone.
    for (const std::string &arg : args) {
        if (arg == "--password" || arg.rfind("--password=", 0) == 0)
            return usageError("smtp: şifre komut satırında verilmez (işlem listesinde görünür): "
                              "--password-file DOSYA ya da --password-stdin");
    }
    Options o;
    std::string message, path;
    if (!parseOptions(args,
                      {"db", "relay", "to", "from", "security", "user", "password-file", "ca-file"},
                      {"test", "password-stdin"}, o, message) ||
        !requireValue(o, "db", path, message))
        return usageError("smtp: " + message);
    // An empty --relay skips relayProblem's verdict and clears the relay, after which mails are
    // only stored.
    const auto relay = o.value("relay");
    if (relay) {
        const QString problem = relayProblem(QString::fromStdString(*relay));
        if (!relay->empty() && !problem.isEmpty())
            return usageError("smtp: --relay " + problem.toStdString());
    }
    // A non-empty address must contain '@' and none of space, tab, CR, LF, '<', '>', ',' or ';':
    // "a b@c" and "x@y,z@w" are refused, an empty value clears the setting.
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
    // A CR, LF or tab in the user name is refused here, before it can be stored.
    if (user && user->find_first_of("\r\n\t") != std::string::npos)
        return usageError("smtp: --user tek satırlık bir ad olmalı");
    const auto caFile = o.value("ca-file");
    // An empty --ca-file clears it (the system store is used); a non-empty one must be readable
    // now.
    if (caFile && !caFile->empty() && !QFileInfo(QString::fromStdString(*caFile)).isReadable())
        return usageError("smtp: --ca-file okunamıyor: " + *caFile);
    // Both password sources together are refused before either is read, so standard input is never
    // consumed for nothing.
    if (o.has("password-file") && o.has("password-stdin"))
        return usageError("smtp: --password-file ile --password-stdin birlikte verilmez");
    std::optional<QString> password;
    if (!smtpPasswordOption(o, password, message))
        return usageError("smtp: " + message);
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        createSchema(*db);
        // Starts from the stored settings and replaces only the fields whose options were given,
        // so "smtp --to x" keeps the relay, user and password unchanged.
        MailSettings s = readMailSettings(*db);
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
        // Nothing is written when only --db and possibly --test were given; "password" is an
        // optional here, so an empty password that was read still triggers a write and clears the
        // stored one.
        if (relay || o.has("to") || o.has("from") || security || user || password || caFile)
            writeMailSettings(*db, s);
        // Read back after the write so the printout reflects the stored values.
        s = readMailSettings(*db);
        const auto show = [](const QString &v, const char *none) {
            return v.isEmpty() ? std::string(none) : v.toStdString();
        };
        std::printf("SMTP sunucusu: %s\n",
                    show(s.relay, "(yok: mailler yalnızca saklanır)").c_str());
        std::printf("Alıcı: %s\n", show(s.recipient, "(yok)").c_str());
        // The sender line falls back to the recipient with "(alıcı)" appended, matching the help's
        // rule that a missing sender uses the recipient address.
        const std::string sender = !s.sender.isEmpty()     ? s.sender.toStdString()
                                   : s.recipient.isEmpty() ? std::string("(yok)")
                                                           : s.recipient.toStdString() + " (alıcı)";
        std::printf("Gönderen: %s\n", sender.c_str());
        // Any value other than "none" or "tls" is printed as starttls; the CA file line appears
        // only for the two TLS modes.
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
        // Warnings only print; the settings are stored either way and the command still ends Ok
        // unless --test fails.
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
        // The text after the last colon: "relay:465" gives "465", "relay" with no colon gives
        // "relay" and never matches. A relay ending in ']' is a bracketed address without a port,
        // whose colons are not a port separator, so both port hints skip it.
        const QString port = s.relay.section(QLatin1Char(':'), -1);
        if (!s.relay.endsWith(QLatin1Char(']')) && port == QLatin1String("465") &&
            s.security != QLatin1String("tls"))
            std::printf("Uyarı: 465 portu genellikle --security tls ister.\n");
        if (!s.relay.endsWith(QLatin1Char(']')) && port == QLatin1String("587") && plain)
            std::printf("Uyarı: 587 portu genellikle --security starttls ister.\n");
        // The test runs after the write and reads the relay from the database, so it exercises the
        // settings just stored.
        if (o.has("test")) {
            std::string failure;
            if (!sendTestMail(*db, failure)) {
                error("deneme maili gönderilemedi: " + failure);
                return Failed;
            }
            std::printf("Deneme maili %s adresine gönderildi.\n", s.recipient.toUtf8().constData());
        }
        return Ok;
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// A password as an option, or else one line of standard input (so that it need not show in the
// process list); empty when none was given.
QString passwordOption(const Options &o)
{
    if (const auto v = o.value("password"))
        return QString::fromStdString(*v);
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return QString::fromStdString(line);
}

// The options of a new account; false with a message for a number that is none.
bool accountOptions(const Options &o, NewAccount &a, std::string &message)
{
    // Each number is parsed in 0 to 999,999,999; an option left out keeps the NewAccount default
    // for its field.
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
    // Absent text options become empty strings, which the account functions receive as they are.
    a.name = QString::fromStdString(o.value("name").value_or(""));
    a.computerId = QString::fromStdString(o.value("computer-id").value_or(""));
    a.mail = QString::fromStdString(o.value("mail").value_or(""));
    return true;
}

// Runs an account change in one transaction; the exit code, after a message on failure.
template<class F> int adminChange(const std::string &path, F &&change)
{
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        createSchema(*db);
        db->transaction([&] { change(*db); });
        return Ok;
    } catch (const AdminError &e) {
        error(e.what());
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    } catch (const std::exception &e) {
        error(e.what());
    }
    return Failed;
}

// Account commands; args is taken by value because the sub-command is removed from its front
// before option parsing.
int commandUser(std::vector<std::string> args)
{
    if (args.empty())
        return usageError("user: alt komut eksik (add, set-password, activate, deactivate, list)");
    const std::string sub = args.front();
    args.erase(args.begin());
    Options o;
    std::string message, path;
    // The allowed options depend on the sub-command; an empty set doubles as the marker for an
    // unknown sub-command.
    const std::set<std::string> names =
        sub == "add" ? std::set<std::string>{"db",          "name",        "kind", "customer",
                                             "salesperson", "computer-id", "mail", "password"}
        : sub == "set-password"                    ? std::set<std::string>{"db", "name", "password"}
        : sub == "activate" || sub == "deactivate" ? std::set<std::string>{"db", "name"}
        : sub == "list"                            ? std::set<std::string>{"db"}
                                                   : std::set<std::string>{};
    if (names.empty())
        return usageError("user: bilinmeyen alt komut: " + sub);
    std::string name;
    // Every sub-command except list needs --name; "list" skips that check because its option set
    // has no "name".
    if (!parseOptions(args, names, {}, o, message) || !requireValue(o, "db", path, message) ||
        (sub != "list" && !requireValue(o, "name", name, message)))
        return usageError("user " + sub + ": " + message);
    const QString user = QString::fromStdString(name);

    if (sub == "list") {
        const auto db = openExisting(path);
        if (!db)
            return Failed;
        try {
            createSchema(*db);
            const QString text = listAccounts(*db);
            std::fputs(text.isEmpty() ? "Kullanıcı yok.\n" : text.toUtf8().constData(), stdout);
            return Ok;
        } catch (const DatabaseError &e) {
            error(std::string("veritabanı hatası: ") + e.what());
        }
        return Failed;
    }
    if (sub == "activate" || sub == "deactivate") {
        const bool active = sub == "activate";
        // Activation needs no password, so it returns before standard input could be read.
        const int rc = adminChange(path, [&](Database &db) { setAccountActive(db, user, active); });
        if (rc == Ok)
            std::printf("%s hesabı %s.\n", name.c_str(), active ? "açıldı" : "kapatıldı");
        return rc;
    }
    NewAccount account;
    // When accountOptions succeeds but --kind is missing, message is still empty, which selects
    // the "--kind gerekli" text.
    if (sub == "add" && (!accountOptions(o, account, message) || !o.has("kind")))
        return usageError("user add: " + (message.empty() ? "--kind gerekli" : message));
    // For add and set-password without --password this blocks on standard input; the check and the
    // hashing happen before the database is opened.
    const QString password = passwordOption(o);
    if (password.isEmpty())
        return usageError("user " + sub + ": şifre boş olamaz");
    // Only the hash reaches the lambdas below; the clear password is not passed to the database
    // functions.
    const QString hash = hashPassword(password);
    if (sub == "set-password") {
        const int rc = adminChange(path, [&](Database &db) { setAccountPassword(db, user, hash); });
        if (rc == Ok)
            std::printf("%s hesabının şifresi değiştirildi.\n", name.c_str());
        return rc;
    }
    int number = 0;
    const int rc =
        adminChange(path, [&](Database &db) { number = addAccount(db, account, hash, nowIso()); });
    if (rc == Ok)
        std::printf("%s hesabı eklendi (kayıt no %d).\n", name.c_str(), number);
    return rc;
}

// Lists the recorded changes, optionally filtered by customer number (from 1) and by user name; an
// absent --user is passed as an empty string.
int commandAudit(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path;
    if (!parseOptions(args, {"db", "customer", "user"}, {}, o, message) ||
        !requireValue(o, "db", path, message))
        return usageError("audit: " + message);
    std::optional<qint32> customer;
    if (const auto v = o.value("customer")) {
        const auto n = parseInt(*v, 1, 999999999);
        if (!n)
            return usageError("audit: --customer bir cari numarası olmalı: " + *v);
        customer = *n;
    }
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        createSchema(*db);
        const QString text =
            listChanges(*db, customer, QString::fromStdString(o.value("user").value_or("")));
        std::fputs(text.isEmpty() ? "Kayıt yok.\n" : text.toUtf8().constData(), stdout);
        return Ok;
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// Runs one posting on an existing database and prints what was written.
template<class F> int post(const std::string &path, F &&posting)
{
    const auto db = openExisting(path);
    if (!db)
        return Failed;
    try {
        createSchema(*db);
        const PostedDocument d = posting(*db);
        std::printf("%s yazıldı (IDNO %d, tutar %.2f).\n", d.evrakNo.toUtf8().constData(), d.idno,
                    d.amount);
        return Ok;
    } catch (const AdminError &e) {
        error(e.what());
    } catch (const DatabaseError &e) {
        error(std::string("veritabanı hatası: ") + e.what());
    }
    return Failed;
}

// Accepts a comma as the decimal mark: "18,65" and "18.65" both give 18.65; text that QString
// cannot read as a number gives nothing.
std::optional<double> parseAmount(const std::string &text)
{
    bool ok = false;
    const double v = QString::fromStdString(text).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Delivers an order or one line of it; --line and --quantity are optional and reach deliverOrder
// as empty optionals when absent.
int commandDeliver(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path, orderText;
    if (!parseOptions(args, {"db", "order", "line", "quantity"}, {}, o, message) ||
        !requireValue(o, "db", path, message) || !requireValue(o, "order", orderText, message))
        return usageError("deliver: " + message);
    // Order and line numbers use the same 1 to 999,999,999 range as the other record numbers.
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
        quantity = parseAmount(*v);
        if (!quantity)
            return usageError("deliver: --quantity bir sayı olmalı: " + *v);
    }
    return post(path,
                [&](Database &db) { return deliverOrder(db, *order, line, quantity, nowIso()); });
}

// Writes a collection to a customer's account, or with --payment a payment; the means defaults to
// "Nakit" and the note to empty.
int commandCollect(const std::vector<std::string> &args)
{
    Options o;
    std::string message, path, customerText, amountText;
    if (!parseOptions(args, {"db", "customer", "amount", "means", "note"}, {"payment"}, o,
                      message) ||
        !requireValue(o, "db", path, message) ||
        !requireValue(o, "customer", customerText, message) ||
        !requireValue(o, "amount", amountText, message))
        return usageError("collect: " + message);
    const auto customer = parseInt(customerText, 1, 999999999);
    if (!customer)
        return usageError("collect: --customer bir cari numarası olmalı: " + customerText);
    // The amount goes through parseAmount, so "1250,50" is read as 1250.5.
    const auto amount = parseAmount(amountText);
    if (!amount)
        return usageError("collect: --amount bir tutar olmalı: " + amountText);
    const QString means = QString::fromStdString(o.value("means").value_or("Nakit"));
    const QString note = QString::fromStdString(o.value("note").value_or(""));
    return post(path, [&](Database &db) {
        return postCollection(db, *customer, *amount, means, o.has("payment"), note, nowIso());
    });
}

// Lists account requests or, as "requests accept N", applies request N; the word and the number
// are positional and are removed before option parsing.
int commandRequests(std::vector<std::string> args)
{
    std::optional<qint64> accept;
    if (!args.empty() && args.front() == "accept") {
        if (args.size() < 2)
            return usageError("requests accept: istek numarası eksik");
        const auto n = parseInt(args[1], 1, 999999999);
        if (!n)
            return usageError("requests accept: istek numarası bir sayı olmalı: " + args[1]);
        accept = *n;
        args.erase(args.begin(), args.begin() + 2);
    }
    Options o;
    std::string message, path;
    // The listing form allows only --db, so accountOptions below finds no fields and leaves
    // details at its defaults.
    const std::set<std::string> names =
        accept ? std::set<std::string>{"db",   "kind",        "customer", "salesperson",
                                       "name", "computer-id", "mail"}
               : std::set<std::string>{"db"};
    NewAccount details;
    if (!parseOptions(args, names, {}, o, message) || !requireValue(o, "db", path, message) ||
        !accountOptions(o, details, message))
        return usageError(std::string(accept ? "requests accept: " : "requests: ") + message);
    if (!accept) {
        const auto db = openExisting(path);
        if (!db)
            return Failed;
        try {
            createSchema(*db);
            const QString text = listAccountRequests(*db);
            std::fputs(text.isEmpty() ? "Hesap isteği yok.\n" : text.toUtf8().constData(), stdout);
            return Ok;
        } catch (const DatabaseError &e) {
            error(std::string("veritabanı hatası: ") + e.what());
        }
        return Failed;
    }
    int user = 0;
    const int rc = adminChange(
        path, [&](Database &db) { user = acceptAccountRequest(db, *accept, details, nowIso()); });
    if (rc == Ok)
        std::printf("İstek %lld uygulandı (kullanıcı kayıt no %d).\n", (long long)*accept, user);
    return rc;
}

// Reads a whole file for a publishing command; nothing after a message when it cannot.
std::optional<QByteArray> readWholeFile(const std::string &path)
{
    // The isFile test turns a directory or missing path into the same message before QFile tries
    // to open it.
    QFile file(QString::fromStdString(path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        error("dosya okunamadı: " + path);
        return std::nullopt;
    }
    return file.readAll();
}

// Prints the listing as given, or the fixed "none" line when it is empty.
void printList(const QString &text, const char *none)
{
    std::fputs(text.isEmpty() ? none : text.toUtf8().constData(), stdout);
}

// The publishing commands: news, banner, rates, announcement, document, new-item, campaign.
// Each sub-command checks its input before anything changes and runs in one transaction.
int commandContent(const std::string &command, std::vector<std::string> args)
{
    // The publishing commands share one dispatcher: the sub-command is taken from the front, then
    // the table below decides which options that pair accepts.
    if (args.empty())
        return usageError(command + ": alt komut eksik");
    const std::string sub = args.front();
    args.erase(args.begin());
    std::optional<int> number;
    // Only banner, announcement and document take a positional number after "remove"; new-item and
    // campaign remove by --code. When the next argument starts with "--" the number stays empty
    // and is demanded below.
    if (sub == "remove" && !args.empty() && args.front().rfind("--", 0) != 0 &&
        command != "new-item" && command != "campaign") {
        number = parseInt(args.front(), 1, 999999999);
        if (!number)
            return usageError(command + " remove: numara bir sayı olmalı: " + args.front());
        args.erase(args.begin());
    }
    // Keyed by "command sub", e.g. "rates set"; a pair missing from this table is an unknown
    // sub-command, and the set is what parseOptions accepts.
    const std::map<std::string, std::set<std::string>> options = {
        {"news set", {"db", "text"}},
        {"news show", {"db"}},
        {"news clear", {"db"}},
        {"banner add", {"db", "file"}},
        {"banner list", {"db"}},
        {"banner remove", {"db"}},
        {"rates set", {"db", "usd", "eur", "date"}},
        {"rates list", {"db"}},
        {"announcement add", {"db", "title", "picture", "search", "order"}},
        {"announcement list", {"db"}},
        {"announcement remove", {"db"}},
        {"document add", {"db", "description", "file", "name", "order"}},
        {"document list", {"db"}},
        {"document remove", {"db"}},
        {"new-item add", {"db", "code"}},
        {"new-item remove", {"db", "code"}},
        {"new-item list", {"db"}},
        {"campaign add", {"db", "code", "price"}},
        {"campaign remove", {"db", "code"}},
        {"campaign list", {"db"}},
    };
    const std::string name = command + " " + sub;
    const auto known = options.find(name);
    if (known == options.end())
        return usageError(command + ": bilinmeyen alt komut: " + sub);
    Options o;
    std::string message, path;
    if (!parseOptions(args, known->second, {}, o, message) || !requireValue(o, "db", path, message))
        return usageError(name + ": " + message);
    if (sub == "remove" && command != "new-item" && command != "campaign" && !number)
        return usageError(name + ": numara gerekli");
    const auto text = [&](const char *option) {
        return QString::fromStdString(o.value(option).value_or(std::string()));
    };
    // --order is parsed for every pair that allows it (0 to 1,000,000) and defaults to 0; only
    // announcement add and document add use it.
    int order = 0;
    if (const auto v = o.value("order")) {
        const auto n = parseInt(*v, 0, 1000000);
        if (!n)
            return usageError(name + ": --order bir sayı olmalı: " + *v);
        order = *n;
    }
    // Computed for every command but only read for new-item and campaign; every other command maps
    // to Campaign here without effect.
    const ItemMark mark = command == "new-item" ? ItemMark::New : ItemMark::Campaign;
    std::string value;

    // Listings.
    if (sub == "list" || sub == "show") {
        const auto db = openExisting(path);
        if (!db)
            return Failed;
        try {
            createSchema(*db);
            if (command == "news")
                std::printf("%s\n", newsLine(*db).toUtf8().constData());
            else if (command == "banner")
                printList(listBanners(*db), "Banner yok.\n");
            else if (command == "rates")
                printList(listRates(*db), "Kur yok.\n");
            else if (command == "announcement")
                printList(listOpeningScreens(*db), "Duyuru yok.\n");
            else if (command == "document")
                printList(listDocuments(*db), "Belge yok.\n");
            else
                printList(listMarkedItems(*db, mark), "Stok yok.\n");
            return Ok;
        } catch (const DatabaseError &e) {
            error(std::string("veritabanı hatası: ") + e.what());
        }
        return Failed;
    }

    // Changes: the input is read and checked first.
    std::function<void(Database &)> change;
    QString done;
    if (command == "news") {
        if (sub == "set" && !requireValue(o, "text", value, message))
            return usageError(name + ": " + message);
        // "news clear" reaches here with an empty text, so clearing and setting go through the
        // same setNewsLine call.
        const QString t = sub == "set" ? QString::fromStdString(value) : QString();
        change = [t](Database &db) { setNewsLine(db, t); };
        done = QStringLiteral("Kayan yazı kaydedildi.");
    } else if (command == "banner" && sub == "add") {
        if (!requireValue(o, "file", value, message))
            return usageError(name + ": " + message);
        const auto bytes = readWholeFile(value);
        if (!bytes)
            return Failed;
        // The message needs the new banner number, so it is built inside the transaction through a
        // reference to done, which lives until this function returns.
        change = [bytes, &done](Database &db) {
            done = QStringLiteral("Banner %1 eklendi.").arg(addBanner(db, *bytes));
        };
    } else if (command == "rates") {
        std::string usdText, eurText;
        if (!requireValue(o, "usd", usdText, message) || !requireValue(o, "eur", eurText, message))
            return usageError(name + ": " + message);
        const auto usd = parseRate(QString::fromStdString(usdText));
        const auto eur = parseRate(QString::fromStdString(eurText));
        // The message shows whichever rate failed: if usd parsed, eurText was the bad one.
        if (!usd || !eur)
            return usageError(name +
                              ": kur sıfırdan büyük bir sayı olmalı: " + (usd ? eurText : usdText));
        QString date = text("date");
        // Without --date the first ten characters of nowIso() are used; a given date must pass
        // QDate's ISO check, so "2024-13-01" is refused.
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
        // The picture is optional; when given, its bytes are read now so a bad path fails before
        // anything changes.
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
        if (!requireValue(o, "file", value, message))
            return usageError(name + ": " + message);
        const auto bytes = readWholeFile(value);
        if (!bytes)
            return Failed;
        NewDocument d;
        d.description = text("description");
        d.fileName = text("name");
        // Only the file name part of the given path is kept, not its directory.
        d.sourcePath = QFileInfo(QString::fromStdString(value)).fileName();
        d.bytes = *bytes;
        d.order = order;
        d.date = nowIso();
        change = [d, &done](Database &db) {
            done = QStringLiteral("Belge %1 eklendi.").arg(addDocument(db, d));
        };
    } else if (sub == "remove" && number) {
        const int n = *number;
        // command is captured by value; the map allows remove only for banner, announcement and
        // document here, so the last branch stands for document.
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
        if (!requireValue(o, "code", value, message))
            return usageError(name + ": " + message);
        const QString code = QString::fromStdString(value);
        // A price is asked for only by campaign add; it goes through parseRate, so "18,65" is
        // accepted and zero is not.
        std::optional<double> price;
        if (command == "campaign" && sub == "add") {
            std::string priceText;
            if (!requireValue(o, "price", priceText, message))
                return usageError(name + ": " + message);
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
    // done is printed only on success; for banner, announcement and document add it was filled
    // inside the transaction.
    const int rc = adminChange(path, change);
    if (rc == Ok)
        std::printf("%s\n", done.toUtf8().constData());
    return rc;
}

// Copies every table from an existing database into the target and prints per-table row counts and
// a total.
int commandCopy(const std::vector<std::string> &args)
{
    Options o;
    std::string message, source, target;
    if (!parseOptions(args, {"from", "to"}, {}, o, message) ||
        !requireValue(o, "from", source, message) || !requireValue(o, "to", target, message))
        return usageError("copy: " + message);
    // A plain string comparison: the same location written two different ways is not caught here.
    if (source == target)
        return usageError("copy: kaynak ile hedef aynı");
    // The source must already hold the schema, while the target is opened directly because
    // copyDatabase fills it.
    const auto from = openExisting(source);
    if (!from)
        return Failed;
    try {
        Database to(target);
        QElapsedTimer timer;
        timer.start();
        const std::vector<CopiedTable> tables = copyDatabase(*from, to);
        std::int64_t rows = 0;
        for (const CopiedTable &t : tables) {
            std::printf("%-16s %10lld satır\n", t.name.c_str(), (long long)t.targetRows);
            rows += t.targetRows;
        }
        // Reaching this line means copyDatabase returned instead of throwing; its AdminError and
        // DatabaseError failures end in "kopyalanmadı" below.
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
int commandMethods(const std::vector<std::string> &args)
{
    // Accepts no options at all; anything after "methods" is a usage error.
    Options o;
    std::string message;
    if (!parseOptions(args, {}, {}, o, message))
        return usageError("methods: " + message);
    MethodRegistry registry;
    registerAllMethods(registry);
    // One line per catalogue entry: number, name, whether this server registers a handler, whether
    // the client calls it, and the access rule from the registry.
    for (const kervo::MethodDef &def : kervo::methodCatalogue())
        std::printf("%2d %-24s %s  %s  %s\n", def.number, def.name,
                    registry.find(def.name) ? "sunucuda var" : "sunucuda yok",
                    def.calledByClient ? "istemci çağırır" : "istemci çağırmaz",
                    accessRuleText(*registry.access(def.name)).toUtf8().constData());
    return Ok;
}

} // namespace

int main(int argc, char **argv)
{
    // The program name is left out, so args starts with the command.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Qt is needed for the demo pictures (image plugins); it takes no arguments of ours.
    int qtArgc = 1;
    // Qt sees a count of 1, i.e. only the program name, so none of the command's options are read
    // by Qt.
    QCoreApplication app(qtArgc, argv);
    // Once for the process, before any thread: the mail queue and "smtp --test" send through it.
    initMailTransport();

    if (args.empty())
        return usageError("komut eksik");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(kHelp, stdout);
        return Ok;
    }
    // A "--help" or "-h" anywhere after the command prints the help and exits 0, even where it
    // would have been an option's value, e.g. "news set --db x --text -h".
    for (const std::string &a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return Ok;
        }
    }
    if (command == "init")
        return commandInit(args);
    if (command == "serve")
        return commandServe(args);
    if (command == "register")
        return commandRegister(args);
    if (command == "set")
        return commandSet(args);
    if (command == "mails")
        return commandMails(args);
    if (command == "smtp")
        return commandSmtp(args);
    if (command == "methods")
        return commandMethods(args);
    if (command == "user")
        return commandUser(args);
    if (command == "requests")
        return commandRequests(args);
    if (command == "audit")
        return commandAudit(args);
    // All seven publishing commands go to commandContent, which receives the command name to pick
    // its option table.
    for (const char *content :
         {"news", "banner", "rates", "announcement", "document", "new-item", "campaign"})
        if (command == content)
            return commandContent(command, args);
    if (command == "copy")
        return commandCopy(args);
    if (command == "deliver")
        return commandDeliver(args);
    if (command == "collect")
        return commandCollect(args);
    // Any other word, including a misspelled command, is a usage error with exit code 2.
    return usageError("bilinmeyen komut: " + command);
}
