/*
 * Wraps one SQLite connection for the simulated account, with every statement prepared, bound and
 * finalised inside Run. Execute and Query both lead into Run, and each call takes the same
 * critical section. Query and InsertAndGetId take that lock and then call code that takes it
 * again, so the same thread enters it more than once, which a Windows critical section allows.
 * Open closes any earlier handle first, and Close clears the handle so that the destructor's own
 * Close finds nothing left to close.
 */
#include "trade/SimTradeDb.h"

#include <sqlite3.h>

#include <cstdlib>

#include "platform/base/FileSystem.h"

namespace {

bool IsKnownTable(const std::string& table)
{
    // Table names cannot be bound; only the account's own tables are accepted.
    return table == "account" || table == "batch" || table == "match";
}

// Picks the SQLite bind call from the variant's alternative. The text length is passed explicitly,
// so embedded NUL characters are kept, and SQLITE_TRANSIENT makes SQLite copy the text before the
// call returns.
int Bind(sqlite3_stmt* stmt, int index, const SqlValue& value)
{
    if (const long long* i = std::get_if<long long>(&value))
        return sqlite3_bind_int64(stmt, index, *i);
    if (const double* d = std::get_if<double>(&value))
        return sqlite3_bind_double(stmt, index, *d);
    const std::string& text = std::get<std::string>(value);
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Appends one row, column by column, under each column's name. Two result columns with the same
// name share one vector, so that name gets two values per row.
void CollectRow(sqlite3_stmt* stmt, QueryResult& result)
{
    int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        // A NULL value reads as an empty text, so every column keeps one entry per row.
        result[sqlite3_column_name(stmt, i)].emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
}

}  // namespace

SimTradeDb::SimTradeDb()
{
    InitializeCriticalSection(&m_lock);
}

SimTradeDb::~SimTradeDb()
{
    Close();
    DeleteCriticalSection(&m_lock);
}

int SimTradeDb::Open(const std::string& gbkPath)
{
    CScopeLock lock(m_lock);
    Close();
    sqlite3* db = nullptr;
    // A failed sqlite3_open can still give back a handle, which is why the failure path below
    // closes it.
    int rc = sqlite3_open(NativePath(gbkPath).c_str(), &db);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return rc;
    }
    m_db = db;
    return rc;
}

int SimTradeDb::Execute(const std::string& sql, const std::vector<SqlValue>& params)
{
    return Run(sql, params, nullptr);
}

int SimTradeDb::Query(const std::string& sql, QueryResult& result, const std::vector<SqlValue>& params)
{
    CScopeLock lock(m_lock);
    if (!m_db)
        return -1;
    // Clearing here, and not in Run, means a caller sees only this statement's rows. Without a
    // handle the caller's result is left as it was.
    result.clear();
    return Run(sql, params, &result);
}

int SimTradeDb::Run(const std::string& sql, const std::vector<SqlValue>& params, QueryResult* result)
{
    CScopeLock lock(m_lock);
    if (!m_db)
        return -1;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return rc;
    }
    // Parameters are bound to 1-based indices, and binding stops at the first failure, whose code
    // is returned.
    for (size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i)
        rc = Bind(stmt, static_cast<int>(i) + 1, params[i]);
    if (rc == SQLITE_OK) {
        // Every row is stepped even when result is null, so statements that return rows still run
        // to completion. SQLITE_DONE counts as success, and any other step code is returned as it
        // is.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            if (result)
                CollectRow(stmt, *result);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

int SimTradeDb::InsertAndGetId(const std::string& sql, const std::string& table, const std::vector<SqlValue>& params)
{
    // The table name is pasted into the SQL text, so only the known names may reach it.
    if (!IsKnownTable(table))
        return -1;
    // Holding the lock across the insert and the max(id) read keeps another thread's insert from
    // landing between them.
    CScopeLock lock(m_lock);
    Execute(sql, params);
    QueryResult result;
    Query("select max(id) id from " + table, result);
    auto it = result.find("id");
    // An empty table yields a NULL max, which reads as empty text and so answers -1.
    if (it == result.end() || it->second.empty() || it->second.front().empty())
        return -1;
    return std::atoi(it->second.front().c_str());
}

void SimTradeDb::Close()
{
    CScopeLock lock(m_lock);
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}
