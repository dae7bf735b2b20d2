// A small RAII wrapper over SQLite's C API: a database connection, a prepared statement with
// bind / step / column, and a transaction that rolls back unless committed. Every failure is a
// kyotei::Error (SqliteError) carrying SQLite's result code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kyotei::sqlite {

// A failure of SQLite. Errors of the file (cannot open, read, write, disk full) carry the
// program's file messages ("ファイルへのアクセスが拒否されました", "I/O エラー (28)"); others
// SQLite's own text. code() is SQLite's primary result code (SQLITE_CORRUPT, SQLITE_BUSY...).
class SqliteError : public Error {
  public:
    SqliteError(const Error& error, int code) : Error(error), code_(code) {}
    int code() const noexcept { return code_; }
    // The file is no database, or a damaged one (SQLITE_NOTADB, SQLITE_CORRUPT).
    bool damaged() const noexcept;

  private:
    int code_;
};

enum class OpenMode {
    ReadWriteCreate,  // creates an empty database when the file is missing
    ReadWrite,        // the file must exist
};

class Database {
  public:
    // Opens the file; waits up to `busyTimeoutMs` for another connection's lock. `vfs` names
    // the SQLite VFS to reach the file through (empty: SQLite's default), so that a test can
    // hand in one that stops or fails any step of a write.
    Database(const std::filesystem::path& file, OpenMode mode, int busyTimeoutMs = 10000,
             const std::string& vfs = {});
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL text of one or more statements that return no rows.
    void exec(std::string_view sql);
    std::int64_t lastInsertRowid() const noexcept;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const noexcept;
    sqlite3* handle() const noexcept { return db_; }
    // Throws the error of a result code of this connection (for the wrapper's own use).
    [[noreturn]] void fail(int code) const;

  private:
    void close() noexcept;
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1. Texts are copied.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bindNull(int index);
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Runs the statement to its next row: true when a row is ready, false when it is done.
    bool step();
    // Runs a statement that returns no rows, then resets it for the next use (its parameters
    // keep their values until bound again).
    void run();
    // Makes the statement ready to run again with new parameters.
    void reset() noexcept;

    // Columns are numbered from 0.
    int columnCount() const noexcept;
    std::string columnName(int column) const;
    bool isNull(int column) const noexcept;
    std::int64_t int64(int column) const noexcept;
    int int32(int column) const noexcept;
    double real(int column) const noexcept;
    std::string text(int column) const;
    std::optional<std::int64_t> optionalInt64(int column) const noexcept;

  private:
    void check(int rc) const;
    Database* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction (the write lock is taken at once); ROLLBACK on destruction
// unless commit() ran.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback() noexcept;
    bool active() const noexcept { return db_ != nullptr; }

  private:
    Database* db_;
};

}  // namespace kyotei::sqlite
