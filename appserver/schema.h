#pragma once

namespace kervo::appserver {

class Database;

// Creates every table and index of the server's database (idempotent).
void createSchema(Database &db);

} // namespace kervo::appserver
