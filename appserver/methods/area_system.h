#pragma once

#include "calls/methodregistry.h"
#include "wire/sonucbilgisi.h"

#include <QDateTime>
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
// it, and BuyukGetir opens a session for it: its token goes out as X-Kervo-Session); otherwise a
// record with nothing secret: for a registered computer Varmi, Version and BILGISAYARID, every
// other field at its default; for an unknown computer accountOfComputer's.
struct SignInAnswer
{
    TSonucBilgisi record;
    qint32 userNo = 0;
};
SignInAnswer signInAnswer(Database &db, const QString &computerId,
                          const std::optional<Credentials> &credentials);

// Repeated wrong passwords are counted per computer and source address, so that whoever guesses
// from one address is refused there, while the account's own computer (from
// its own address) signs in as before. After kMostFailedSignIns sign-ins of a computer from an
// address within kFailedSignInMinutes that were not the account's name and password, the next ones
// of that computer from there are refused (answered as a wrong password, without a check, and
// logged) for kFailedSignInMinutes after the last; fewer cost nothing (a mistyped password is typed
// again at once).
inline constexpr int kMostFailedSignIns = 5;
inline constexpr int kFailedSignInMinutes = 15;

// How long sign-ins of a computer from one address are refused after that many failed ones.
int failedSignInWaitSeconds(int failures);

// The count of that limit, for a sign-in of its own kind too (the administration console's, keyed
// by a name of its own rather than a computer): true, counting nothing, when the failures so far
// refuse an attempt now; else the attempt is counted as failed (from its start, so that attempts
// made at once cannot pass the limit together) until clearSignInFailures.
bool signInAttemptRefused(Database &db, const QString &computerId, const QString &address,
                          const QDateTime &now);
void clearSignInFailures(Database &db, const QString &computerId, const QString &address);

// What BuyukGetir does: signInAnswer for a computer and address that are not refused, the
// outcome kept for the limit above (an attempt counts as failed from its start, so that attempts
// made at once cannot pass the limit together; a correct one clears the count of its computer
// from that address). The count lives in the database: every instance on it sees the same.
SignInAnswer signIn(Database &db, const QString &computerId, const QString &address,
                    const std::optional<Credentials> &credentials, const QDateTime &now);

} // namespace kervo::appserver
