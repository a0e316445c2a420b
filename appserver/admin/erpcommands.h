// The commands of the ERP integration: import of the ERP's files, export of orders, account
// requests and mails, and the webhook.

#pragma once

#include "admin/cli.h"

#include <functional>
#include <string>

namespace kervo::appserver {
class Database;
}

namespace kervo::appserver::cli {

// Runs work on the existing database at a path: its exit code, or 1 after the message of what
// went wrong (main.cpp's withDatabase).
using WithDatabase =
    std::function<int(const std::string &, const std::function<int(Database &)> &)>;

void addErpCommands(CommandLine &cli, const OptionDef &db, const WithDatabase &withDatabase);

} // namespace kervo::appserver::cli
