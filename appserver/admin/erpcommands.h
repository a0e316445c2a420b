// The commands of the ERP integration: import of the ERP's files, export of orders, account
// requests and mails, and the webhook.

#pragma once

#include "admin/cli.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kervo::appserver {
class Database;
}

namespace kervo::appserver::cli {

// Runs work on the existing database at a path: its exit code, or 1 after the message of what
// went wrong (main.cpp's withDatabase).
using WithDatabase =
    std::function<int(const std::string &, const std::function<int(Database &)> &)>;

void addErpCommands(CommandLine &cli, const OptionDef &db, const WithDatabase &withDatabase);

// What a serving server runs for the ERP: the webhook's sender and, with an import folder
// (serve's import-dir), the drop folder's watcher; they stop when the answer goes. Nothing, after
// a message, when the folder does not exist.
std::optional<std::shared_ptr<void>> startErpServices(const std::string &db,
                                                      const std::string &importFolder);

} // namespace kervo::appserver::cli
