#include "area_signin.h"

#include "areas.h"
#include "database.h"
#include "mailqueue.h"
#include "methodregistry.h"
#include "schema.h"
#include "secrets.h"
#include "servertime.h"

#include <QDateTime>
#include <QLocale>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace kervo::appserver {

namespace {

constexpr int kSmtpTimeoutSeconds = 10;

OutgoingMail mailFromArgs(const CallArgs &args, const QString &kind)
{
    OutgoingMail m;
    m.kind = kind;
    m.askedBy = args.caller().userNo;
    m.computerId = args.string("idsi");
    m.subject = args.string("baslik");
    m.firmName = args.string("firmaadi");
    m.address1 = args.string("adres1");
    m.address2 = args.string("adres2");
    m.district = args.string("ilce");
    m.city = args.string("sehir");
    m.phone = args.string("telefon");
    m.fax = args.string("fax");
    m.taxOffice = args.string("vd");
    m.taxNumber = args.string("vn");
    m.contact = args.string("yetkili");
    m.userName = args.string("kullaniciadi");
    // A request asks for a password and keeps its hash; a message has nothing to do with one,
    // so whatever came in that field is dropped.
    const QString password = args.string("sifre");
    if (kind == QLatin1String("istek") && !password.isEmpty())
        m.passwordHash = hashPassword(password);
    m.mail = args.string("mail");
    m.cargoDepot = args.string("kargoambar");
    if (kind == QLatin1String("mesaj"))
        m.message = args.string("konu");
    return m;
}

std::optional<OutgoingMail> loadMail(Database &db, qint64 mailNo, QString &timestamp,
                                     QString &recipient)
{
    Statement st = db.prepare(
        "SELECT TUR, BILGISAYARID, BASLIK, FIRMAADI, ADRES1, ADRES2, ILCE, SEHIR, TELEFON, FAX,"
        " VERGIDAIRESI, VERGINO, YETKILI, KULLANICIADI, SIFREOZETI, MAIL, KARGOAMBAR, KONU, TARIH,"
        " ALICI FROM giden_mail WHERE SIRANO = ?");
    st.bind(1, std::int64_t(mailNo));
    if (!st.step())
        return std::nullopt;
    OutgoingMail m;
    QString *fields[] = {&m.kind,      &m.computerId, &m.subject, &m.firmName, &m.address1,
                         &m.address2,  &m.district,   &m.city,    &m.phone,    &m.fax,
                         &m.taxOffice, &m.taxNumber,  &m.contact, &m.userName, &m.passwordHash,
                         &m.mail,      &m.cargoDepot, &m.message};
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = st.qstring(i);
    timestamp = st.qstring(18);
    recipient = st.qstring(19);
    return m;
}

void setMailState(Database &db, qint64 mailNo, const char *state, const QString &errorText)
{
    Statement st = db.prepare(
        "UPDATE giden_mail SET DURUM = ?, GONDERIMTARIHI = ?, HATA = ? WHERE SIRANO = ?");
    st.bind(1, state).bind(2, nowIso()).bind(3, errorText).bind(4, std::int64_t(mailNo));
    st.run();
}

// --- a plain SMTP conversation (RFC 5321) with a relay that needs no authentication

class SmtpSession
{
public:
    ~SmtpSession()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool connectTo(const std::string &host, const std::string &port, std::string &error)
    {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *list = nullptr;
        if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list); rc != 0) {
            error = "adres çözülemedi: " + host + " (" + gai_strerror(rc) + ")";
            return false;
        }
        for (addrinfo *a = list; a && m_fd < 0; a = a->ai_next) {
            int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (fd < 0)
                continue;
            timeval tv{kSmtpTimeoutSeconds, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
                m_fd = fd;
            else
                ::close(fd);
        }
        freeaddrinfo(list);
        if (m_fd < 0)
            error = "bağlanılamadı: " + host + ":" + port;
        return m_fd >= 0;
    }

    // Reads one (possibly multi-line) reply; its code, or -1 when the connection failed.
    int reply(std::string &text)
    {
        text.clear();
        for (;;) {
            std::string line;
            if (!readLine(line))
                return -1;
            text += line + "\n";
            if (line.size() < 3)
                return -1;
            if (line.size() == 3 || line[3] == ' ')
                return std::atoi(line.substr(0, 3).c_str());
        }
    }

    bool send(const std::string &data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    // Sends a command line and expects a reply code of the given hundreds (2 for 2xx, ...).
    bool command(const std::string &line, int expectedClass, std::string &error)
    {
        if (!line.empty() && !send(line + "\r\n")) {
            error = "gönderilemedi: " + line;
            return false;
        }
        std::string text;
        const int code = reply(text);
        if (code / 100 != expectedClass) {
            error = (line.empty() ? std::string("bağlantı") : line.substr(0, line.find(':'))) +
                    " reddedildi: " + (code < 0 ? std::string("yanıt yok") : text);
            while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
                error.pop_back();
            return false;
        }
        return true;
    }

private:
    bool readLine(std::string &line)
    {
        for (;;) {
            const size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                m_buffer.erase(0, nl + 1);
                return true;
            }
            char chunk[1024];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, size_t(n));
        }
    }

    int m_fd = -1;
    std::string m_buffer;
};

std::string encodedHeader(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return text.toStdString();
    return "=?UTF-8?B?" + text.toUtf8().toBase64().toStdString() + "?=";
}

// The message as the relay receives it: headers, then the UTF-8 body in base64 lines (no
// dot-stuffing needed, no 8-bit transport assumed).
std::string smtpMessage(const QString &from, const QString &to, const QString &subject,
                        const QString &body)
{
    std::string out;
    out += "From: " + from.toStdString() + "\r\n";
    out += "To: " + to.toStdString() + "\r\n";
    out += "Subject: " + encodedHeader(subject) + "\r\n";
    out += "Date: " +
           QLocale::c()
               .toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss "))
               .toStdString();
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                  std::abs(offset) % 60);
    out += std::string(zone) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::string b64 = body.toUtf8().toBase64().toStdString();
    for (size_t i = 0; i < b64.size(); i += 76)
        out += b64.substr(i, 76) + "\r\n";
    out += ".\r\n";
    return out;
}

bool smtpSend(const QString &relay, const QString &from, const QString &to, const QString &subject,
              const QString &body, std::string &error)
{
    QString host = relay.trimmed();
    QString port = QStringLiteral("25");
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !host.endsWith(QLatin1Char(']'))) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    SmtpSession s;
    if (!s.connectTo(host.toStdString(), port.toStdString(), error))
        return false;
    char name[256] = {};
    const std::string self =
        gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    if (!s.command("", 2, error))
        return false;
    std::string ehloError;
    if (!s.command("EHLO " + self, 2, ehloError) && !s.command("HELO " + self, 2, error))
        return false;
    if (!s.command("MAIL FROM:<" + from.toStdString() + ">", 2, error) ||
        !s.command("RCPT TO:<" + to.toStdString() + ">", 2, error) || !s.command("DATA", 3, error))
        return false;
    if (!s.send(smtpMessage(from, to, subject, body))) {
        error = "ileti gönderilemedi";
        return false;
    }
    if (!s.command("", 2, error))
        return false;
    std::string ignored;
    s.command("QUIT", 2, ignored);
    return true;
}

void storeAndMaybeSend(const CallArgs &args, CallResult &result, Database &db, const QString &kind)
{
    // Limits first: a flood of requests must not fill the database or the relay.
    if (const QString problem = mailAdmissionProblem(db, args.caller().userNo, args.string("idsi"));
        !problem.isEmpty())
        throw MethodError("EKervoSinir", problem.toStdString());
    const OutgoingMail mail = mailFromArgs(args, kind);
    storeOutgoingMail(db, mail, nowIso());
    // The client waits for its answer on its UI thread: the relay is spoken to afterwards, by
    // the mail queue's one sender.
    MailQueue::notify();
    result.value = 1;
}

} // namespace

QStringList messageLines(const QString &joined)
{
    QStringList lines;
    if (joined.isEmpty())
        return lines;
    const qsizetype n = joined.size();
    qsizetype i = 0;
    for (;;) {
        QString line;
        if (i < n && joined[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (joined[i] == QLatin1Char('"')) {
                    if (i + 1 < n && joined[i + 1] == QLatin1Char('"')) {
                        line += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                line += joined[i++];
            }
            // Anything between a closing quote and the next comma belongs to the line too.
            while (i < n && joined[i] != QLatin1Char(','))
                line += joined[i++];
        } else {
            while (i < n && joined[i] != QLatin1Char(','))
                line += joined[i++];
        }
        lines.append(line);
        if (i >= n)
            break;
        ++i; // the comma
    }
    return lines;
}

std::optional<TMobilCariBilgisi> customerCardOfComputer(Database &db, const QString &computerId)
{
    Statement st = db.prepare(
        "SELECT c.CARINO, c.CARIKOD, c.CARIADI, c.ADRES1, c.ADRES2, c.ILCE, c.IL, c.ULKE,"
        " c.TEL1, c.TEL2, c.GSM, c.FAX1, c.FAX2, c.EMAIL, c.YETKILI, c.VERGIDAIRESI, c.VERGINO,"
        " c.OZELKOD, c.ANAGRUP, c.ALTGRUP, u.ADI, u.KULLANICIMAIL,"
        " COALESCE(s.ADI, ''), COALESCE(s.TELEFON, ''), COALESCE(s.MAIL, ''),"
        " COALESCE(b.TLBORC, 0), COALESCE(b.TLALACAK, 0), COALESCE(b.TLBAKIYE, 0)"
        " FROM bilgisayarlar k JOIN kullanicilar u ON u.SIRANO = k.KULLANICINO"
        " JOIN cariler c ON c.CARINO = u.CARINO"
        " LEFT JOIN saticilar s ON s.SATICINO = c.SATICINO"
        " LEFT JOIN cari_bakiye b ON b.CARINO = c.CARINO"
        " WHERE k.BILGISAYARID = ?");
    st.bind(1, computerId);
    if (!st.step())
        return std::nullopt;
    TMobilCariBilgisi k;
    k.SetBILGISAYARID(computerId);
    k.SetCARINO(st.int32(0));
    k.SetCARIKOD(st.qstring(1));
    k.SetCARIADI(st.qstring(2));
    k.SetADRES1(st.qstring(3));
    k.SetADRES2(st.qstring(4));
    k.SetILCE(st.qstring(5));
    k.SetSEHIR(st.qstring(6));
    k.SetULKE(st.qstring(7));
    k.SetTEL1(st.qstring(8));
    k.SetTEL2(st.qstring(9));
    k.SetGSM(st.qstring(10));
    k.SetFAX1(st.qstring(11));
    k.SetFAX2(st.qstring(12));
    k.SetEMAIL(st.qstring(13));
    k.SetYETKILI(st.qstring(14));
    k.SetVERGIDAIRESI(st.qstring(15));
    k.SetVERGINO(st.qstring(16));
    k.SetOzelKod(st.qstring(17));
    k.SetAnaGrup(st.qstring(18));
    k.SetAltGrup(st.qstring(19));
    k.SetKULLANICIADI(st.qstring(20));
    k.SetMAIL(st.qstring(21));
    k.SetSATICIADI(st.qstring(22));
    k.SetSATICITELEFON(st.qstring(23));
    k.SetSATICIMAIL(st.qstring(24));
    k.SetTLBORC(st.real(25));
    k.SetTLALACAK(st.real(26));
    k.SetTLBAKIYE(st.real(27));
    // SIFRE stays empty: the card travels into mails, and a password has no place there.
    return k;
}

qint64 storeOutgoingMail(Database &db, const OutgoingMail &m, const QString &timestamp)
{
    const QString recipient = readSetting(db, kSettingMailRecipient).value_or(QString());
    Statement st = db.prepareInsert(
        "INSERT INTO giden_mail (TARIH, TUR, BILGISAYARID, BASLIK, FIRMAADI, ADRES1, ADRES2,"
        " ILCE, SEHIR, TELEFON, FAX, VERGIDAIRESI, VERGINO, YETKILI, KULLANICIADI, SIFREOZETI, "
        "MAIL,"
        " KARGOAMBAR, KONU, ALICI, KULLANICINO, DURUM)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'bekliyor')",
        "SIRANO");
    const QString *values[] = {&timestamp,   &m.kind,       &m.computerId, &m.subject,
                               &m.firmName,  &m.address1,   &m.address2,   &m.district,
                               &m.city,      &m.phone,      &m.fax,        &m.taxOffice,
                               &m.taxNumber, &m.contact,    &m.userName,   &m.passwordHash,
                               &m.mail,      &m.cargoDepot, &m.message,    &recipient};
    for (int i = 0; i < int(std::size(values)); ++i)
        st.bind(i + 1, *values[i]);
    if (m.askedBy != 0)
        st.bind(int(std::size(values)) + 1, m.askedBy);
    else
        st.bindNull(int(std::size(values)) + 1);
    return st.runInsert();
}

QString outgoingMailBody(const OutgoingMail &m, const QString &timestamp)
{
    const auto pair = [](const QString &a, const QString &b) {
        return b.isEmpty() ? a : a + QStringLiteral(" / ") + b;
    };
    QString body;
    const auto line = [&body](const QString &caption, const QString &value) {
        body += caption + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    line(QStringLiteral("Konu"), m.subject);
    line(QStringLiteral("Tarih"), timestamp);
    line(QStringLiteral("Bilgisayar ID"), m.computerId);
    body += QLatin1Char('\n');
    line(QStringLiteral("Firma Adı"), m.firmName);
    line(QStringLiteral("Adres"), m.address1);
    line(QStringLiteral("Adres2"), m.address2);
    line(QStringLiteral("İlçe/Şehir"), pair(m.district, m.city));
    line(QStringLiteral("Telefon/Fax"), pair(m.phone, m.fax));
    line(QStringLiteral("Vergi Dairesi / No"), pair(m.taxOffice, m.taxNumber));
    line(QStringLiteral("Yetkili"), m.contact);
    line(QStringLiteral("Kullanıcı Adı"), m.userName);
    line(QStringLiteral("Mail"), m.mail);
    line(QStringLiteral("Kargo Ambar"), m.cargoDepot);
    // A message arrives as its lines joined into one value; the mail shows them as lines again.
    if (!m.message.isEmpty())
        body +=
            QLatin1Char('\n') + messageLines(m.message).join(QLatin1Char('\n')) + QLatin1Char('\n');
    return body;
}

bool sendStoredMail(Database &db, qint64 mailNo)
{
    const QString relay = readSetting(db, kSettingSmtpRelay).value_or(QString()).trimmed();
    if (relay.isEmpty())
        return false;
    QString timestamp, recipient;
    const auto mail = loadMail(db, mailNo, timestamp, recipient);
    if (!mail)
        return false;
    if (recipient.isEmpty())
        recipient = readSetting(db, kSettingMailRecipient).value_or(QString()).trimmed();
    QString sender = readSetting(db, kSettingMailSender).value_or(QString()).trimmed();
    if (sender.isEmpty())
        sender = recipient;
    std::string error;
    if (recipient.isEmpty())
        error = "alıcı adresi ayarlanmamış (" + std::string(kSettingMailRecipient) + ")";
    else
        smtpSend(relay, sender, recipient, mail->subject, outgoingMailBody(*mail, timestamp),
                 error);
    setMailState(db, mailNo, error.empty() ? "gonderildi" : "hata", QString::fromStdString(error));
    return error.empty();
}

MailSettings readMailSettings(Database &db)
{
    MailSettings s;
    s.relay = readSetting(db, kSettingSmtpRelay).value_or(QString()).trimmed();
    s.recipient = readSetting(db, kSettingMailRecipient).value_or(QString()).trimmed();
    s.sender = readSetting(db, kSettingMailSender).value_or(QString()).trimmed();
    return s;
}

void writeMailSettings(Database &db, const MailSettings &s)
{
    writeSetting(db, kSettingSmtpRelay, s.relay.trimmed());
    writeSetting(db, kSettingMailRecipient, s.recipient.trimmed());
    writeSetting(db, kSettingMailSender, s.sender.trimmed());
}

QString relayProblem(const QString &relay)
{
    QString host = relay.trimmed();
    QString port;
    if (host.startsWith(QLatin1Char('['))) {
        const int close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            return QStringLiteral("] eksik: ") + relay;
        port = host.mid(close + 1);
        host = host.mid(1, close - 1);
        if (!port.isEmpty() && !port.startsWith(QLatin1Char(':')))
            return QStringLiteral("] sonrasında :PORT bekleniyor: ") + relay;
        port = port.mid(1);
    } else if (const int colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
        if (host.contains(QLatin1Char(':')))
            return QStringLiteral("IPv6 adresi köşeli parantez içinde yazılır: ") + relay;
    }
    if (host.isEmpty())
        return QStringLiteral("sunucu adı eksik: ") + relay;
    for (QChar c : host) {
        if (c.unicode() <= 0x20 || c == QLatin1Char('/') || c == QLatin1Char('@'))
            return QStringLiteral("sunucu adında geçersiz karakter: ") + relay;
    }
    if (!port.isEmpty() || relay.trimmed().endsWith(QLatin1Char(':'))) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            return QStringLiteral("port 1 ile 65535 arasında bir sayı olmalı: ") + relay;
    }
    return QString();
}

bool sendTestMail(Database &db, std::string &error)
{
    const MailSettings s = readMailSettings(db);
    if (s.relay.isEmpty()) {
        error = "SMTP sunucusu ayarlanmamış";
        return false;
    }
    if (s.recipient.isEmpty()) {
        error = "alıcı adresi ayarlanmamış";
        return false;
    }
    return smtpSend(s.relay, s.sender.isEmpty() ? s.recipient : s.sender, s.recipient,
                    QStringLiteral("KERVO B2B deneme"),
                    QStringLiteral("Bu ileti uygulama sunucusunun SMTP ayarlarını denemek için "
                                   "gönderildi (%1).\n")
                        .arg(nowIso()),
                    error);
}

QString listOutgoingMails(Database &db)
{
    Statement st = db.prepare("SELECT SIRANO, DURUM, HATA FROM giden_mail ORDER BY SIRANO");
    QString out;
    while (st.step()) {
        const qint64 number = st.int64(0);
        const QString state = st.qstring(1);
        const QString error = st.qstring(2);
        QString timestamp, recipient;
        const auto mail = loadMail(db, number, timestamp, recipient);
        if (!mail)
            continue;
        out += QStringLiteral("#%1  %2  %3  %4").arg(number).arg(timestamp, mail->kind, state);
        if (!recipient.isEmpty())
            out += QStringLiteral("  -> ") + recipient;
        if (!error.isEmpty())
            out += QStringLiteral("  (") + error + QLatin1Char(')');
        out += QLatin1Char('\n');
        for (const QString &l : outgoingMailBody(*mail, timestamp).split(QLatin1Char('\n'))) {
            if (!l.isEmpty())
                out += QStringLiteral("    ") + l;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

void registerSigninMethods(MethodRegistry &registry)
{
    // sirano is not used to look anything up: a client asks for the card of its own computer's
    // account, never for another's.
    registry.add("MobilCariBilgisiGetir",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     const auto card = customerCardOfComputer(db, args.string("_idsi"));
                     result.value = card ? wire::marshal(&*card) : nlohmann::ordered_json();
                 });
    registry.add("MailGonserCari", [](const CallArgs &args, CallResult &result, Database &db) {
        storeAndMaybeSend(args, result, db, QStringLiteral("istek"));
    });
    registry.add("MailGonserCariNormal",
                 [](const CallArgs &args, CallResult &result, Database &db) {
                     storeAndMaybeSend(args, result, db, QStringLiteral("mesaj"));
                 });
}

} // namespace kervo::appserver
