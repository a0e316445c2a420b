#pragma once

#include "wire/mobilcaribilgisi.h"

#include <QString>

#include <optional>

namespace kervo::appserver {

class Database;
class MethodRegistry;

// MobilCariBilgisiGetir, MailGonserCari, MailGonserCariNormal.
void registerSigninMethods(MethodRegistry &registry);

// The customer card of the account registered to the computer; nothing for an unknown computer
// or an account without a customer (a salesperson's).
std::optional<TMobilCariBilgisi> customerCardOfComputer(Database &db, const QString &computerId);

} // namespace kervo::appserver
