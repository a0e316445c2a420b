#pragma once

namespace kervo::appserver {

class Database;

struct DemoOptions
{
    int stockItems = 50000;   // tests use fewer
    int pictures = 300;
    unsigned seed = 19;
};

// Fills an empty database (schema created) with the deterministic demo data.
void loadDemoData(Database &db, const DemoOptions &options = {});

} // namespace kervo::appserver
