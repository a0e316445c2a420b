#pragma once

#include "methodregistry.h"
#include "wire/sonucbilgisi.h"

#include <QString>

#include <optional>

namespace kervo::appserver {

class Database;

// The text with its characters in reverse order; a character is what the reader sees as one
// (a letter with its combining marks, a surrogate pair), so Turkish letters stay intact.
QString reverseText(const QString &text);

// The session record of the account registered to the computer, every field filled from the
// user, customer and salesperson records but the password (SIFRE stays empty: only its hash is
// kept), Varmi true and Version the release setting. For an unknown computer: Varmi false,
// BILGISAYARID as given and Version set, nothing else.
TSonucBilgisi accountOfComputer(Database &db, const QString &computerId);

// What BuyukGetir answers: the account's record with SIFRE the password that was sent when the
// computer's account is active and the credentials are its name and password (userNo then names
// it); otherwise a record with nothing secret: for a registered computer Varmi, Version and
// BILGISAYARID, every other field at its default; for an unknown computer accountOfComputer's.
struct SignInAnswer
{
    TSonucBilgisi record;
    qint32 userNo = 0;
};
SignInAnswer signInAnswer(Database &db, const QString &computerId,
                          const std::optional<Credentials> &credentials);

} // namespace kervo::appserver
