/*
 * Stores outgoing mails in giden_mail, reads them back and renders them as text. storeOutgoingMail
 * writes a mail together with its outbox entry, loadOutgoingMail reads it back, and
 * setOutgoingMailState records the outcome. outgoingMailBody builds the captioned text that both
 * the SMTP sender and listOutgoingMails use, with messageLines splitting the joined message value.
 * The remaining functions read, write and check the SMTP settings. readMailSettings and
 * writeMailSettings agree that an empty security value means "none", and relayProblem checks the
 * relay text that handOver later splits into host and port.
 */
#include "mail/outgoingmail.h"

#include "calls/outbox.h"
#include "calls/servertime.h"
#include "storage/database.h"
#include "storage/schema.h"

namespace kervo::appserver {

qint64 storeOutgoingMail(Database &db, const OutgoingMail &m, const QString &timestamp)
{
    // The recipient setting at storing time is kept with the mail in ALICI. When it is empty,
    // sendStoredMail falls back to the setting current at sending time.
    const QString recipient = readSetting(db, kSettingMailRecipient).value_or(QString());
    Statement st = db.prepareInsert(
        "INSERT INTO giden_mail (TARIH, TUR, BILGISAYARID, BASLIK, FIRMAADI, ADRES1, ADRES2,"
        " ILCE, SEHIR, TELEFON, FAX, VERGIDAIRESI, VERGINO, YETKILI, KULLANICIADI, SIFREOZETI, "
        "MAIL,"
        " KARGOAMBAR, KONU, ALICI, KULLANICINO, DURUM)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'bekliyor')",
        "SIRANO");
    // The order must match the column list: these 20 texts bind placeholders 1 to 20, placeholder
    // 21 is KULLANICINO, and DURUM is a literal. message goes into KONU.
    const QString *values[] = {&timestamp,   &m.kind,       &m.computerId, &m.subject,
                               &m.firmName,  &m.address1,   &m.address2,   &m.district,
                               &m.city,      &m.phone,      &m.fax,        &m.taxOffice,
                               &m.taxNumber, &m.contact,    &m.userName,   &m.passwordHash,
                               &m.mail,      &m.cargoDepot, &m.message,    &recipient};
    for (int i = 0; i < int(std::size(values)); ++i)
        st.bind(i + 1, *values[i]);
    // A mail with no account stores NULL here, not 0.
    if (m.askedBy != 0)
        st.bind(int(std::size(values)) + 1, m.askedBy);
    else
        st.bindNull(int(std::size(values)) + 1);
    // to the ERP with the mail, or not at all
    return db.transaction([&] {
        const qint64 number = st.runInsert();
        // Kind "istek" goes to the request outbox, and every other kind goes to the message
        // outbox. Both entries share the inserted number.
        putInOutbox(db, m.kind == QLatin1String("istek") ? kOutboxRequest : kOutboxMessage, number);
        return number;
    });
}

std::optional<OutgoingMail> loadOutgoingMail(Database &db, qint64 mailNo, QString &timestamp,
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
    // The first 18 columns map in this order, with TARIH and ALICI at 18 and 19. askedBy is not
    // read back, so it stays 0.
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

void setOutgoingMailState(Database &db, qint64 mailNo, const char *state, const QString &errorText)
{
    Statement st = db.prepare(
        "UPDATE giden_mail SET DURUM = ?, GONDERIMTARIHI = ?, HATA = ? WHERE SIRANO = ?");
    // GONDERIMTARIHI gets the current time on failures as well as on sends.
    st.bind(1, state).bind(2, nowIso()).bind(3, errorText).bind(4, std::int64_t(mailNo));
    st.run();
}

QString outgoingMailBody(const OutgoingMail &m, const QString &timestamp)
{
    // Joins two values with " / ", or gives the first alone when the second is empty. "A","B"
    // gives "A / B", "A","" gives "A", and "","B" gives " / B".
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
    // A blank line separates the header fields from the firm's fields. passwordHash is not part of
    // the body.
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

QString listOutgoingMails(Database &db)
{
    // Each row is loaded again for its fields. A row that can no longer be loaded is skipped.
    Statement st = db.prepare("SELECT SIRANO, DURUM, HATA FROM giden_mail ORDER BY SIRANO");
    QString out;
    while (st.step()) {
        const qint64 number = st.int64(0);
        const QString state = st.qstring(1);
        const QString error = st.qstring(2);
        QString timestamp, recipient;
        const auto mail = loadOutgoingMail(db, number, timestamp, recipient);
        if (!mail)
            continue;
        // The header line is "#number  time  kind  state", followed by the recipient and any error
        // when present.
        out += QStringLiteral("#%1  %2  %3  %4").arg(number).arg(timestamp, mail->kind, state);
        if (!recipient.isEmpty())
            out += QStringLiteral("  -> ") + recipient;
        if (!error.isEmpty())
            out += QStringLiteral("  (") + error + QLatin1Char(')');
        out += QLatin1Char('\n');
        // Each non-empty body line is indented four spaces. Because the body ends with a newline,
        // the split's last empty part leaves a blank line after each block.
        for (const QString &l : outgoingMailBody(*mail, timestamp).split(QLatin1Char('\n'))) {
            if (!l.isEmpty())
                out += QStringLiteral("    ") + l;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QStringList messageLines(const QString &joined)
{
    // An empty value gives no lines, while "," alone gives two empty lines.
    QStringList lines;
    if (joined.isEmpty())
        return lines;
    const qsizetype n = joined.size();
    qsizetype i = 0;
    for (;;) {
        QString line;
        // In a quoted line, a doubled quote is one quote, the first single quote closes the line,
        // and a missing closing quote takes the rest of the value. For example, x,"y,z" gives "x"
        // and "y,z", and "a""b" gives a"b.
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
            // An unquoted line runs up to the next comma, and any quotes inside it are kept as
            // they are.
            while (i < n && joined[i] != QLatin1Char(','))
                line += joined[i++];
        }
        lines.append(line);
        // A trailing comma still yields a final empty line, so "a," gives "a" and "".
        if (i >= n)
            break;
        ++i; // the comma
    }
    return lines;
}

MailSettings readMailSettings(Database &db)
{
    MailSettings s;
    s.relay = readSetting(db, kSettingSmtpRelay).value_or(QString()).trimmed();
    s.recipient = readSetting(db, kSettingMailRecipient).value_or(QString()).trimmed();
    s.sender = readSetting(db, kSettingMailSender).value_or(QString()).trimmed();
    // Security is lowercased, and an empty value becomes "none", the value writeMailSettings
    // stores as empty. Only the password is not trimmed, so any blanks in it survive.
    s.security = readSetting(db, kSettingSmtpSecurity).value_or(QString()).trimmed().toLower();
    if (s.security.isEmpty())
        s.security = QStringLiteral("none");
    s.user = readSetting(db, kSettingSmtpUser).value_or(QString()).trimmed();
    s.password = readSetting(db, kSettingSmtpPassword).value_or(QString());
    s.caFile = readSetting(db, kSettingSmtpCaFile).value_or(QString()).trimmed();
    return s;
}

bool isSmtpSecurity(const QString &security)
{
    const QString s = security.trimmed().toLower();
    // Trimmed and case-insensitive, so " TLS " passes.
    return s.isEmpty() || s == QLatin1String("none") || s == QLatin1String("starttls") ||
           s == QLatin1String("tls");
}

void writeMailSettings(Database &db, const MailSettings &s)
{
    writeSetting(db, kSettingSmtpRelay, s.relay.trimmed());
    writeSetting(db, kSettingMailRecipient, s.recipient.trimmed());
    writeSetting(db, kSettingMailSender, s.sender.trimmed());
    const QString security = s.security.trimmed().toLower();
    // Only "none", after trimming and lowercasing, is stored empty. Any other value, valid or not,
    // is stored lowercased.
    writeSetting(db, kSettingSmtpSecurity,
                 security == QLatin1String("none") ? QString() : security);
    writeSetting(db, kSettingSmtpUser, s.user.trimmed());
    writeSetting(db, kSettingSmtpPassword, s.password);
    writeSetting(db, kSettingSmtpCaFile, s.caFile.trimmed());
}

QString relayProblem(const QString &relay)
{
    QString host = relay.trimmed();
    QString port;
    // In the bracketed form, the host is what lies between "[" and the first "]", and anything
    // after "]" must start with a colon. "[::1]:2525" gives host "::1" and port "2525", and
    // "[::1]" gives no port.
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
        // Blanks, control characters, "/" and "@" are refused, because handOver puts the host into
        // an smtp URL.
        if (c.unicode() <= 0x20 || c == QLatin1Char('/') || c == QLatin1Char('@'))
            return QStringLiteral("sunucu adında geçersiz karakter: ") + relay;
    }
    // A trailing colon with no digits is checked too. "host:" and "[::1]:" fail toInt and are
    // refused.
    if (!port.isEmpty() || relay.trimmed().endsWith(QLatin1Char(':'))) {
        bool ok = false;
        const int p = port.toInt(&ok);
        // "mail:0" and "mail:70000" are refused, as is any port that is not a number.
        if (!ok || p < 1 || p > 65535)
            return QStringLiteral("port 1 ile 65535 arasında bir sayı olmalı: ") + relay;
    }
    return QString();
}

} // namespace kervo::appserver
