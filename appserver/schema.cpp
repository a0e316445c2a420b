/*
 * Creates the name-to-value settings table unless it already exists.
 */
#include "schema.h"

#include "database.h"

namespace kervo::appserver {

void createSchema(Database &db)
{
    db.exec("CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

} // namespace kervo::appserver
