/*
 * Adds the ERP commands to the command line and starts the ERP background services for a running
 * server. The commands are import of a table file, export of the outbox in three kinds, and the
 * webhook settings. Each command action checks its own options first and answers a wrong usage
 * with usageError (exit 2) before any database is opened. Only then does withDatabase open the
 * --db database, where createSchema runs before any erp call. The erp call's own error type
 * (ImportError, ExportError, WebhookError) is caught, printed with error and turned into exit code
 * 1. startErpServices stands apart: its result is an opaque handle that keeps the started services
 * alive.
 */
#include "admin/erpcommands.h"

#include "calls/outbox.h"
#include "calls/servertime.h"
#include "erp/dropfolder.h"
#include "erp/exporter.h"
#include "erp/importer.h"
#include "erp/webhook.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <unistd.h>

namespace kervo::appserver::cli {

namespace {

// Comma-separated list, used in the usage messages and the import help that name the import kinds.
std::string joined(const QStringList &list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

// The text format options of a table file; a message when one is wrong.
std::optional<std::string> textFormat(const Options &o, erp::TextFormat &format)
{
    // An option that is left out keeps the field format already has. "tab" and the two characters
    // backslash-t both mean a tab; any other value must be exactly one character from ; , |.
    if (const auto s = o.value("separator")) {
        if (*s == "tab" || *s == "\\t")
            format.separator = '\t';
        else if (s->size() == 1 && std::string(";,|").find((*s)[0]) != std::string::npos)
            format.separator = (*s)[0];
        else
            return "--separator ; , | ya da tab olmalı: " + *s;
    }
    if (const auto e = o.value("encoding")) {
        // Lower-cased with hyphens removed, so "UTF-8" becomes "utf8" and "Windows-1254" becomes
        // "windows1254"; the message still quotes the value as given.
        const QString v = QString::fromStdString(*e).toLower().remove(u'-');
        if (v == QLatin1String("utf8"))
            format.encoding = erp::Encoding::Utf8;
        else if (v == QLatin1String("windows1254") || v == QLatin1String("cp1254"))
            format.encoding = erp::Encoding::Windows1254;
        else
            return "--encoding utf-8 ya da windows-1254 olmalı: " + *e;
    }
    if (const auto d = o.value("decimal")) {
        if (*d == "comma")
            format.decimal = erp::DecimalMark::Comma;
        else if (*d == "point")
            format.decimal = erp::DecimalMark::Point;
        else
            return "--decimal comma ya da point olmalı: " + *d;
    }
    // No message: every option that was given is valid.
    return std::nullopt;
}

int commandImport(const Options &o, const WithDatabase &withDatabase)
{
    // The positional TÜR argument. Missing and unknown kinds get separate usage messages, and both
    // list the valid kinds.
    const QString kind = QString::fromStdString(o.argument.value_or(""));
    if (kind.isEmpty())
        return usageError("import: TÜR gerekli (" + joined(erp::importKinds()) + ")");
    if (!erp::importKinds().contains(kind))
        return usageError("import: bilinmeyen tür: " + kind.toStdString() + " (" +
                          joined(erp::importKinds()) + ")");
    // --template needs neither an input file nor a database. The template goes to --file, or to
    // standard output when --file is empty or "-".
    if (o.has("template")) {
        QByteArray text;
        try {
            text = erp::importTemplate(kind);
        } catch (const erp::ImportError &e) {
            error(e.what());
            return int(Failed);
        }
        const std::string to = o.text("file");
        if (to.empty() || to == "-") {
            std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
            return Ok;
        }
        QFile f(QString::fromStdString(to));
        // Truncate drops any earlier content. A short write fails the same way as a failed open.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
            error("dosya yazılamadı: " + to);
            return Failed;
        }
        std::printf("Şablon yazıldı: %s\n", to.c_str());
        return Ok;
    }
    erp::ImportOptions options;
    options.kind = kind;
    options.file = QString::fromStdString(o.text("file"));
    if (options.file.isEmpty())
        return usageError("import: --file gerekli");
    options.mappingFile = QString::fromStdString(o.text("mapping"));
    options.sheet = QString::fromStdString(o.text("sheet"));
    options.rejectsFile = QString::fromStdString(o.text("rejects"));
    options.dryRun = o.has("dry-run");
    options.acceptRejects = o.has("accept-rejects");
    options.full = o.has("full");
    // Format errors are usage errors found before the database is opened.
    if (const auto message = textFormat(o, options.format))
        return usageError("import: " + *message);
    // On a terminal, the progress line is rewritten in place with a carriage return. With
    // --progress but no terminal, each report is its own line. For example, fraction 0.42 prints
    // "%42".
    const bool terminal = isatty(STDERR_FILENO);
    qint64 lastRows = 0;
    QElapsedTimer clock;
    clock.start();
    if (terminal || o.has("progress"))
        options.progress = [&](qint64 rows, double fraction) {
            const double seconds = clock.elapsed() / 1000.0;
            std::fprintf(stderr, "%s%lld satır, %.0f satır/sn, %%%.0f%s", terminal ? "\r" : "",
                         (long long)rows, seconds > 0 ? rows / seconds : 0.0, fraction * 100,
                         terminal ? "" : "\n");
            // Remembered so that an unfinished in-place line can be ended with a newline before
            // the next message.
            lastRows = rows;
        };
    // Every branch returns int(...), so the lambda's deduced return type is int throughout.
    return withDatabase(o.text("db"), [&](Database &db) {
        createSchema(db);
        erp::ImportReport r;
        try {
            r = erp::importFile(db, options);
        } catch (const erp::ImportError &e) {
            // Ends the carriage-return progress line so that the error starts on a line of its
            // own.
            if (lastRows && terminal)
                std::fputs("\n", stderr);
            error(std::string("içe aktarılmadı: ") + e.what());
            return int(Failed);
        }
        if (lastRows && terminal)
            std::fputs("\n", stderr);
        std::printf("%s (%s)\n", r.summary().toUtf8().constData(), r.encoding.toUtf8().constData());
        if (!r.rejectsFile.isEmpty())
            std::printf("Reddedilen satırlar: %s\n", r.rejectsFile.toUtf8().constData());
        // The dry-run check comes before the refused check, so a dry run succeeds even when rows
        // were rejected, since nothing was written.
        if (options.dryRun) {
            std::printf("Deneme: hiçbir şey yazılmadı.\n");
            return int(Ok);
        }
        // Rows were rejected and --accept-rejects was not given, so the whole file was left
        // unwritten.
        if (r.refused) {
            error("dosyada reddedilen satırlar var; hiçbir şey yazılmadı (yine de yazmak için "
                  "--accept-rejects)");
            return int(Failed);
        }
        std::printf(r.nothingChanged() ? "Değişiklik yok.\n" : "Yazıldı.\n");
        return int(Ok);
    });
}

int commandExport(std::string_view kind, const Options &o, const WithDatabase &withDatabase)
{
    erp::ExportOptions options;
    options.kind = kind;
    options.folder = QString::fromStdString(o.text("to"));
    // --format defaults to csv. An unknown format is a usage error before the database is opened.
    const std::string format = o.value("format").value_or("csv");
    if (format == "csv")
        options.format = erp::ExportFormat::Csv;
    else if (format == "json")
        options.format = erp::ExportFormat::Json;
    else if (format == "xlsx")
        options.format = erp::ExportFormat::Xlsx;
    else
        return usageError("export: --format csv, json ya da xlsx olmalı: " + format);
    options.filePerRecord = o.has("file-per-record");
    return withDatabase(o.text("db"), [&](Database &db) {
        createSchema(db);
        erp::ExportReport r;
        try {
            r = erp::exportOutbox(db, options);
        } catch (const erp::ExportError &e) {
            error(std::string("aktarılmadı: ") + e.what());
            return int(Failed);
        }
        // Counts files left half-written by an earlier, interrupted run that this run completed;
        // the line is printed only when nonzero.
        if (r.finished)
            std::printf("Yarım kalan %d dosya tamamlandı.\n", r.finished);
        for (const QString &f : r.files)
            std::printf("%s\n", f.toUtf8().constData());
        // Zero records selects the second format, which has no %d, so the extra argument is
        // ignored.
        std::printf(r.records ? "%d kayıt aktarıldı.\n" : "Aktarılacak yeni kayıt yok.\n",
                    r.records);
        return int(Ok);
    });
}

int commandWebhookSet(const Options &o, const WithDatabase &withDatabase)
{
    erp::WebhookSettings s;
    s.url = QString::fromStdString(o.text("url"));
    s.caFile = QString::fromStdString(o.text("ca-file"));
    // An empty --url turns the webhook off, so the secret and CA checks apply only when a URL is
    // given.
    if (!s.url.isEmpty()) {
        const std::string file = o.text("secret-file");
        if (file.empty())
            return usageError("webhook set: --secret-file gerekli");
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly)) {
            error("gizli anahtar dosyası okunamadı: " + file);
            return int(Failed);
        }
        // Trimmed so that a trailing newline in the file does not become part of the secret.
        s.secret = QString::fromUtf8(f.readAll()).trimmed();
        // A given CA file must already exist as a regular file, checked before the database is
        // opened.
        if (!s.caFile.isEmpty() && !QFileInfo(s.caFile).isFile()) {
            error("CA dosyası bulunamadı: " + s.caFile.toStdString());
            return int(Failed);
        }
    }
    return withDatabase(o.text("db"), [&](Database &db) {
        createSchema(db);
        try {
            // setWebhook can still refuse the settings with WebhookError, which becomes exit code
            // 1.
            erp::setWebhook(db, s);
        } catch (const erp::WebhookError &e) {
            error(e.what());
            return int(Failed);
        }
        std::printf(s.url.isEmpty() ? "Webhook kapatıldı.\n"
                                    : "Webhook ayarlandı: bundan sonraki siparişler gönderilir.\n");
        return int(Ok);
    });
}

} // namespace

std::optional<std::shared_ptr<void>> startErpServices(const std::string &db,
                                                      const std::string &importFolder)
{
    // Both services sit in one object, so a single shared_ptr owns them together.
    struct Services
    {
        std::unique_ptr<erp::WebhookSender> webhook;
        std::unique_ptr<erp::DropFolderWatcher> folder;
    };
    auto services = std::make_shared<Services>();
    // An empty importFolder means no folder watcher. A given path that is not a directory returns
    // nullopt after the message, before anything is started.
    if (!importFolder.empty()) {
        if (!QFileInfo(QString::fromStdString(importFolder)).isDir()) {
            error("klasör bulunamadı: " + importFolder);
            return std::nullopt;
        }
        services->folder = std::make_unique<erp::DropFolderWatcher>(
            db, QString::fromStdString(importFolder), std::chrono::seconds(5));
    }
    // The webhook sender starts in every case, with or without a folder watcher.
    services->webhook = std::make_unique<erp::WebhookSender>(db, std::chrono::seconds(30));
    // Converting to shared_ptr<void> keeps the Services deleter, so releasing the last copy
    // destroys both services. The caller only holds the handle.
    return std::shared_ptr<void>(services);
}

void addErpCommands(CommandLine &cli, const OptionDef &db, const WithDatabase &withDatabase)
{
    CLI::App *root = cli.root();
    const std::string kinds = joined(erp::importKinds());
    // Static, so it is built on the first call only, with the kinds known at that time.
    static const std::string importHelp =
        "ERP'nin dosyasını (başlık satırlı CSV ya da .xlsx) içe aktarır: satırlar doğal "
        "anahtarlarıyla "
        "(stok kodu, cari kodu, ...) eşlenir, yeni olan eklenir, değişen güncellenir. Dosya "
        "ya bütünüyle ya hiç yazılır. Türler: " +
        kinds + ".";
    // --db is not required at the CLI11 level because import --template needs no database. The
    // action below demands it for every other import.
    OptionDef dbOptional = db;
    dbOptional.required = false;
    cli.command(
        root, "import", importHelp,
        {dbOptional,
         {"file", "DOSYA",
          "içe aktarılan dosya: CSV ya da .xlsx (--template ile: şablonun yazılacağı dosya)"},
         {"sheet", "SAYFA", ".xlsx'in okunan sayfası (varsayılan: ilki)"},
         {"mapping", "DOSYA",
          "dosyanın sütunlarını alanlarımıza eşleyen \"ALAN = sütun\" satırları"},
         {"separator", "AYRAÇ", "; , | ya da tab (varsayılan: başlık satırından)"},
         {"encoding", "KOD", "utf-8 ya da windows-1254 (varsayılan: dosyadan)"},
         {"decimal", "comma|point", "ondalık işaret (varsayılan: değerden)"},
         {"dry-run", nullptr,
          "denetler, hiçbir şey yazmaz: yeni, değişen, değişmeyen ve reddedilen sayıları"},
         {"rejects", "DOSYA", "reddedilen satırların dosyası (varsayılan DOSYA.red.csv)"},
         {"accept-rejects", nullptr, "reddedilen satırlar varken iyi satırları yine de yazar"},
         {"full", nullptr,
          "dosya kayıtların tamamıdır: dosyada olmayanlar pasif olur (silinmez); çapraz "
          "referanslarda dosyada olmayan bağlar silinir; faturada, tahsilatta ve ekstrede "
          "kullanılamaz"},
         {"template", nullptr, "türün başlığını ve bir örnek satırı yazar"},
         {"progress", nullptr, "ilerlemeyi terminal olmasa da yazar"}},
        [withDatabase](const Options &o) {
            if (!o.has("template") && o.text("db").empty())
                return usageError("import: --db gerekli");
            return commandImport(o, withDatabase);
        },
        "TÜR", kinds.c_str());

    // The last argument is the usage message shown when "export" is given without a subcommand.
    CLI::App *exportGroup = cli.group(
        "export",
        "ERP'ye giden kayıtlar: verilen siparişler, hesap istekleri ve firmaya mailler. Dosya "
        "önce geçici adla yazılır, diske işlenir, sonra adı verilir; kayıtlar ancak ondan sonra "
        "aktarıldı sayılır. Yarıda kesilen bir aktarımı sonraki tamamlar: her kayıt bir kez "
        "yazılır.",
        "alt komut eksik (orders, requests, mails)");
    // One export subcommand per outbox kind; all three share the same options and commandExport.
    for (const auto &[sub, kind, description] :
         {std::tuple{"orders", kOutboxOrder, "Aktarılmamış siparişleri satırlarıyla yazar."},
          std::tuple{"requests", kOutboxRequest, "Aktarılmamış hesap isteklerini yazar."},
          std::tuple{"mails", kOutboxMessage, "Aktarılmamış firmaya mailleri yazar."}}) {
        // Made into a string_view so that each lambda captures its own kind by value.
        const std::string_view k = kind;
        cli.command(
            exportGroup, sub, description,
            {db,
             {"to", "KLASÖR", "dosyaların yazıldığı klasör", true},
             {"format", "csv|json|xlsx", "dosya biçimi (varsayılan csv)"},
             {"file-per-record", nullptr, "her kayda bir dosya (varsayılan: her çalışmaya bir)"}},
            [k, withDatabase](const Options &o) { return commandExport(k, o, withDatabase); });
    }

    CLI::App *webhook = cli.group(
        "webhook",
        "Her yeni siparişi JSON olarak ERP'nin https adresine gönderir: gövdenin HMAC-SHA256 "
        "imzası X-Kervo-Signature başlığında, siparişin anahtarı Idempotency-Key başlığında. "
        "2xx alınana dek artan aralıklarla yeniden dener; sunucu yeniden başlasa da sürer.",
        "alt komut eksik (set, list, send)");
    // --url is declared not required because the required rule rejects an empty value, and --url=
    // is how the webhook is turned off. The action only checks that --url is present.
    cli.command(webhook, "set",
                "Webhook adresini ve gizli anahtarını kaydeder; bundan sonra verilen siparişler "
                "gönderilir. Boş adres (--url=) webhook'u kapatır.",
                {db,
                 {"url", "https://...", "siparişlerin gönderildiği adres", false},
                 {"secret-file", "DOSYA", "gizli anahtarın (en az 16 karakter) okunduğu dosya"},
                 {"ca-file", "CA.pem", "alıcının sertifikasını denetleyen CA dosyası"}},
                [withDatabase](const Options &o) {
                    if (!o.has("url"))
                        return usageError("webhook set: --url gerekli");
                    return commandWebhookSet(o, withDatabase);
                });
    cli.command(webhook, "list",
                "Webhook ayarını ve gönderilmeyi bekleyen siparişleri (deneme sayısı, sonraki "
                "deneme, son hata) listeler.",
                {db}, [withDatabase](const Options &o) {
                    // list and send have no options beyond --db, so they go straight to the
                    // database.
                    return withDatabase(o.text("db"), [](Database &database) {
                        createSchema(database);
                        std::fputs(erp::listWebhook(database).toUtf8().constData(), stdout);
                        return int(Ok);
                    });
                });
    cli.command(webhook, "send", "Sırası gelen siparişleri şimdi gönderir.", {db},
                [withDatabase](const Options &o) {
                    return withDatabase(o.text("db"), [](Database &database) {
                        createSchema(database);
                        // Sends the orders that are due at the server's current time; n is the
                        // number sent.
                        const int n = erp::deliverDueWebhooks(database, serverNow());
                        std::printf("%d sipariş gönderildi.\n", n);
                        return int(Ok);
                    });
                });
}

} // namespace kervo::appserver::cli
