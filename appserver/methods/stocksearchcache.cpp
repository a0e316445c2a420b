#include "methods/stocksearchcache.h"

#include "storage/database.h"

namespace kervo::appserver {

namespace {

// More entries than this are not worth a linear search: price groups are few.
constexpr size_t kMaxEntries = 512;

} // namespace

StockSearchCache &StockSearchCache::instance()
{
    static StockSearchCache cache;
    return cache;
}

std::optional<StockSearchCache::Rows> StockSearchCache::find(const Key &key, std::int64_t version)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (!(it->key == key))
            continue;
        if (it->version != version) {
            m_bytes -= it->rows.text->capacity();
            m_entries.erase(it);
            return std::nullopt;
        }
        m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front().rows;
    }
    return std::nullopt;
}

void StockSearchCache::store(const Key &key, std::int64_t version, Rows rows)
{
    if (!rows.text)
        return;
    std::lock_guard lock(m_mutex);
    if (rows.text->capacity() > m_limit / 4)
        return;
    // Entries of another version of this database are of no use any more (the stock has moved
    // on; or, after a slower thread, is back, which costs a search again and no wrong answer).
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->key.database == key.database && (it->version != version || it->key == key)) {
            m_bytes -= it->rows.text->capacity();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    m_bytes += rows.text->capacity();
    m_entries.push_front(Entry{key, version, std::move(rows)});
    trim();
}

void StockSearchCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_bytes = 0;
}

void StockSearchCache::setLimit(size_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_limit = bytes;
    trim();
}

size_t StockSearchCache::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

size_t StockSearchCache::entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void StockSearchCache::trim()
{
    while (!m_entries.empty() && (m_bytes > m_limit || m_entries.size() > kMaxEntries)) {
        m_bytes -= m_entries.back().rows.text->capacity();
        m_entries.pop_back();
    }
}

std::optional<std::int64_t> stockVersion(Database &db)
{
    Statement st = db.prepare("SELECT SURUM FROM stok_surum WHERE NO = 1");
    if (!st.step())
        return std::nullopt;
    return st.int64(0);
}

} // namespace kervo::appserver
