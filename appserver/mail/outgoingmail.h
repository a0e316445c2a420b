#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

namespace kervo::appserver {

class Database;

// An outgoing mail as a client asks for it: the 16 fields of an account request, and for a mail
// to the company its message text. Of the password asked for only its hash is kept
// (hashPassword), and it is never part of the mail's text.
struct OutgoingMail
{
    QString kind; // "istek" or "mesaj"
    QString computerId, subject, firmName, address1, address2, district, city, phone, fax,
        taxOffice, taxNumber, contact, userName, passwordHash, mail, cargoDepot, message;
    qint32 askedBy = 0; // the signed-in account that asked; 0 for a computer without one
};

// Stores the mail (state "bekliyor") with the time it was asked for; returns its number.
qint64 storeOutgoingMail(Database &db, const OutgoingMail &mail, const QString &timestamp);
// A stored mail with the time it was asked for and the recipient it was stored for; nothing
// for an unknown number.
std::optional<OutgoingMail> loadOutgoingMail(Database &db, qint64 mailNo, QString &timestamp,
                                             QString &recipient);
// Records what became of a stored mail: its state ("gonderildi", "hata"), the time, and the
// reason of a failure (empty otherwise).
void setOutgoingMailState(Database &db, qint64 mailNo, const char *state, const QString &errorText);
// The text of the mail: the fields by their captions (the password's hash not among them), then
// the message.
QString outgoingMailBody(const OutgoingMail &mail, const QString &timestamp);
// The stored mails as text for the administrator, newest last: one block per mail.
QString listOutgoingMails(Database &db);

// A message's lines from the one value they travel in: separated by commas, a line in double
// quotes when it holds a blank, control character, comma or quote (a quote inside written twice).
// "" is one empty line; an empty value is no line at all.
QStringList messageLines(const QString &joined);

// Settings that make the server hand stored mails to an SMTP relay ("host" or "host:port"), to
// the recipient, from the sender. Without a relay the mails are only stored. The relay is spoken
// to in plain text (a relay on the server's own network), after STARTTLS or over TLS from the
// start, and with a user set the server signs in (only over TLS). The password is kept as it is:
// the server must present it, and the database is the server's alone.
inline constexpr std::string_view kSettingSmtpRelay = "smtp_relay";
inline constexpr std::string_view kSettingMailRecipient = "mail_alici";
inline constexpr std::string_view kSettingMailSender = "mail_gonderen";
inline constexpr std::string_view kSettingSmtpSecurity = "smtp_guvenlik";
inline constexpr std::string_view kSettingSmtpUser = "smtp_kullanici";
inline constexpr std::string_view kSettingSmtpPassword = "smtp_sifre";
inline constexpr std::string_view kSettingSmtpCaFile = "smtp_ca_dosyasi";

// The relay settings as the administrator sets them.
struct MailSettings
{
    QString relay;     // "host" or "host:port" (25 when not given); empty: mails are only stored
    QString recipient; // where the mails go
    QString sender;    // the envelope and From address; the recipient when empty
    QString security;  // "none" (also when empty), "starttls" or "tls"
    QString user;      // empty: no sign-in
    QString password;  // never shown, logged or part of an error text
    QString caFile;    // PEM certificates the relay's is checked against; empty: the system's
};
// Whether a security text is one of "none", "starttls", "tls" (or empty, which means "none").
bool isSmtpSecurity(const QString &security);
MailSettings readMailSettings(Database &db);
void writeMailSettings(Database &db, const MailSettings &settings);
// Why a relay text is not usable ("host", "host:port", "[v6]:port"), or empty text when it is.
QString relayProblem(const QString &relay);

} // namespace kervo::appserver
