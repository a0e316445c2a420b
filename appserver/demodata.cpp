/*
 * Holds the definition of loadDemoData, which demodata.h declares with its DemoOptions.
 */
#include "demodata.h"

#include "database.h"

namespace kervo::appserver {

void loadDemoData(Database &db, const DemoOptions &options)
{
}

} // namespace kervo::appserver
