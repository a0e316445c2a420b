#pragma once

#include "wire/sonucbilgisi.h"

#include <QString>

namespace kervo::appserver {

class Database;

// The text with its characters in reverse order; a character is what the reader sees as one
// (a letter with its combining marks, a surrogate pair), so Turkish letters stay intact.
QString reverseText(const QString &text);

// The session record of the account registered to the computer, every field filled from the
// user, customer and salesperson records, Varmi true and Version the release setting. For an
// unknown computer: Varmi false, BILGISAYARID as given and Version set, nothing else.
TSonucBilgisi accountOfComputer(Database &db, const QString &computerId);

} // namespace kervo::appserver
