// The SQLite connection that keeps the simulated account between runs. Every
// value reaches SQLite as a bound parameter; one lock serialises the handle
// between the user-interface thread and the quote-dispatch thread.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/Sync.h"

struct sqlite3;

// Column name -> that column's values as text, in row order.
using QueryResult = std::map<std::string, std::vector<std::string>>;
using SqlValue = std::variant<long long, double, std::string>;

class SimTradeDb {
public:
    SimTradeDb();
    SimTradeDb(const SimTradeDb&) = delete;
    SimTradeDb& operator=(const SimTradeDb&) = delete;
    ~SimTradeDb();

    // Opens the file (GBK path); SQLite's result code. A failed open leaves no handle.
    int Open(const std::string& gbkPath);
    bool IsOpen() const { return m_db != nullptr; }
    // Runs a statement; SQLite's result code, -1 without a handle.
    int Execute(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Empties result and fills it with every row; SQLite's result code, -1 without a handle.
    int Query(const std::string& sql, QueryResult& result, const std::vector<SqlValue>& params = {});
    // Runs the insert, then answers the largest id of the table; -1 when none can be read.
    int InsertAndGetId(const std::string& sql, const std::string& table, const std::vector<SqlValue>& params = {});
    void Close();

    CRITICAL_SECTION& Lock() { return m_lock; }

private:
    int Run(const std::string& sql, const std::vector<SqlValue>& params, QueryResult* result);

    CRITICAL_SECTION m_lock;
    sqlite3* m_db = nullptr;
};
