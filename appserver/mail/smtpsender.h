#pragma once

#include <QString>

#include <string>

namespace kervo::appserver {

class Database;
struct MailSettings;

// Mail leaves the server through libcurl's SMTP: in plain text, after STARTTLS or over TLS from
// the start (TLS 1.2 or later, the relay's certificate checked against the CA file setting or the
// system's store and against the relay's name or address), with a sign-in only inside TLS.

// Readies the mail transport for the whole process. The server calls it once at start, before
// its threads; a send makes sure of it too, so a program that never called it still works.
void initMailTransport();

// Hands one message (From and envelope sender "from", to the one recipient "to") to the relay of
// the settings. False with the reason when it was not handed over; the reason never holds the
// password, whatever the relay said.
bool sendMail(const MailSettings &settings, const QString &from, const QString &to,
              const QString &subject, const QString &body, std::string &error);

// Hands one stored mail to the relay and records the outcome (DURUM "gonderildi" or "hata" with
// the reason). False when there is no relay or sending failed.
bool sendStoredMail(Database &db, qint64 mailNo);

// Sends a short test mail through the relay to the recipient; false with the reason when it
// could not be handed over. Nothing is stored.
bool sendTestMail(Database &db, std::string &error);

} // namespace kervo::appserver
