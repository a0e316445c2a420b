#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kervo::appserver {

class Database;

// The encoded rows of recent stock searches, kept in memory while the stock stays the same: one
// entry per database, search words and price group (the customer's discounts, cost pricing, the
// cost columns, the exchange rates). Entries carry the stock's version (stok_surum, which every
// write to stok raises in the writer's transaction, whichever process writes); one is given back
// only for the version the database holds now. The version is read before the rows are, so rows
// stored under a version are never older than it. Shared by the threads of the process.
class StockSearchCache
{
public:
    struct Key
    {
        std::string database;
        std::string words;
        // The customer's discount and its two extra discounts (cariler INDIRIM, INDIRIM2,
        // INDIRIM3): customers who differ in any of them see other prices.
        double discount = 0;
        double extra2 = 0;
        double extra3 = 0;
        bool atCost = false;
        bool withCost = false;
        double usd = 0;
        double eur = 0;
        bool operator==(const Key &) const = default;
    };
    struct Rows
    {
        std::shared_ptr<const std::string> text;
        int count = 0;
    };

    static StockSearchCache &instance();

    std::optional<Rows> find(const Key &key, std::int64_t version);
    void store(const Key &key, std::int64_t version, Rows rows);
    void clear();
    // At most this many bytes of rows (least recently used go first); 0 keeps nothing.
    void setLimit(size_t bytes);
    size_t bytes() const;
    size_t entries() const;

private:
    struct Entry
    {
        Key key;
        std::int64_t version = 0;
        Rows rows;
    };
    void trim();

    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    size_t m_bytes = 0;
    size_t m_limit = size_t(256) << 20;
};

// The stock's version the database holds now; nothing on a database without it.
std::optional<std::int64_t> stockVersion(Database &db);

} // namespace kervo::appserver
