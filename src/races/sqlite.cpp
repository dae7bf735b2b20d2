/*
 * Wraps SQLite's C API: errorOf turns a result code into a SqliteError, Database owns one
 * connection, and Statement and Transaction act through a Database, reporting failures through its
 * fail() so the connection's message is used. Statements are finalized by their owners before the
 * connection closes. A Transaction begun with BEGIN IMMEDIATE rolls back on destruction unless
 * commit() ran.
 */
#include "races/sqlite.h"

#include <sqlite3.h>

#include <cerrno>
#include <limits>
#include <utility>

namespace kyotei::sqlite {
namespace {

// The error of a result code, with the connection's message when there is one.
SqliteError errorOf(sqlite3* db, int rc) {
    // Extended result codes are turned on at open, so the low byte is taken to get the primary
    // code: SQLITE_IOERR_READ (266) becomes SQLITE_IOERR (10).
    const int primary = rc & 0xFF;
    // Where SQLite reports no OS error, a plausible errno stands in: ENOENT for cannot open, EIO
    // for I/O errors.
    const int systemErrno = db != nullptr ? sqlite3_system_errno(db) : 0;
    switch (primary) {
        case SQLITE_CANTOPEN:
            return {errors::fromErrno(systemErrno != 0 ? systemErrno : ENOENT), primary};
        case SQLITE_IOERR:
            return {errors::fromErrno(systemErrno != 0 ? systemErrno : EIO), primary};
        case SQLITE_FULL:
            return {errors::fromErrno(ENOSPC), primary};
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return {errors::accessDenied(), primary};
        // These arrive only after the busy timeout set at open has run out.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return {
                errors::other("データベースを他の処理が使っています。終わるのを待ってからやり直して"
                              "ください"),
                primary};
        default:
            break;
    }
    // Without a connection only the code's generic text is available.
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return {errors::other("SQLite: " + text), primary};
}

// SQLite takes lengths as int; longer texts are refused with SQLITE_TOOBIG before SQLite is
// called.
int checkedSize(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw SqliteError(errors::other("SQLite: string or blob too big"), SQLITE_TOOBIG);
    }
    return static_cast<int>(text.size());
}

}  // namespace

bool SqliteError::damaged() const noexcept {
    return code_ == SQLITE_CORRUPT || code_ == SQLITE_NOTADB;
}

// --- Database --------------------------------------------------------------------------------

Database::Database(const std::filesystem::path& file, OpenMode mode, int busyTimeoutMs,
                   const std::string& vfs) {
    // With NOMUTEX SQLite does not serialize calls on this connection, so it must be used from one
    // thread at a time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::ReadWriteCreate) {
        flags |= SQLITE_OPEN_CREATE;
    }
    const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, vfs.empty() ? nullptr : vfs.c_str());
    if (rc != SQLITE_OK) {
        // The error is taken before close(), since it reads the message of the half-opened
        // connection, which close() then frees.
        const SqliteError error = errorOf(db_, rc);
        close();
        throw error;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Database::~Database() {
    close();
}

// The moved-from object holds null, so its destructor closes nothing.
Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // The connection held so far is closed before the other's is taken over.
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void Database::close() noexcept {
    if (db_ != nullptr) {
        // Statements are finalized by their owners first; close_v2 waits for stragglers.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::exec(std::string_view sql) {
    // A string_view need not end in NUL, so the text is copied before SQLite reads it.
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

std::int64_t Database::lastInsertRowid() const noexcept {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const noexcept {
    return sqlite3_changes(db_);
}

void Database::fail(int code) const {
    throw errorOf(db_, code);
}

// --- Statement -------------------------------------------------------------------------------

Statement::Statement(Database& db, std::string_view sql) : db_(&db) {
    // With no tail pointer only the first statement of the SQL is compiled; a failure throws from
    // the constructor, so the destructor never runs for it.
    check(sqlite3_prepare_v2(db.handle(), sql.data(), checkedSize(sql), &stmt_, nullptr));
}

Statement::~Statement() {
    // The handle is null after a move or a failed prepare, and finalizing null does nothing.
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) {
        db_->fail(rc);
    }
}

Statement& Statement::bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, double value) {
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view may go out of scope right
    // after.
    check(sqlite3_bind_text(stmt_, index, text.data(), checkedSize(text), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::bindNull(int index) {
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // The statement is reset before the error is thrown, so it can be run again afterwards.
    sqlite3_reset(stmt_);
    db_->fail(rc);
}

void Statement::run() {
    // Any rows are stepped through and thrown away.
    while (step()) {
    }
    // Every parameter is bound again before the next run: the bindings need not be cleared.
    sqlite3_reset(stmt_);
}

void Statement::reset() noexcept {
    sqlite3_reset(stmt_);
    // Unlike run(), this also sets every parameter back to NULL.
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const noexcept {
    return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int column) const {
    const char* name = sqlite3_column_name(stmt_, column);
    return name != nullptr ? name : "";
}

bool Statement::isNull(int column) const noexcept {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::int64(int column) const noexcept {
    return sqlite3_column_int64(stmt_, column);
}

int Statement::int32(int column) const noexcept {
    return sqlite3_column_int(stmt_, column);
}

double Statement::real(int column) const noexcept {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::text(int column) const {
    const auto* bytes = sqlite3_column_text(stmt_, column);
    // The byte count is read after the text, so it counts the text form of the column.
    const int size = sqlite3_column_bytes(stmt_, column);
    if (bytes == nullptr || size <= 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::optional<std::int64_t> Statement::optionalInt64(int column) const noexcept {
    if (isNull(column)) {
        return std::nullopt;
    }
    return int64(column);
}

// --- Transaction -----------------------------------------------------------------------------

Transaction::Transaction(Database& db) : db_(&db) {
    // If BEGIN fails the constructor throws and no Transaction exists to roll back.
    db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    rollback();
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

void Transaction::commit() {
    if (db_ == nullptr) {
        throw SqliteError(errors::other("SQLite: no transaction is active"), SQLITE_MISUSE);
    }
    // If COMMIT throws, db_ stays set and the destructor rolls back; after success a second
    // commit() throws SQLITE_MISUSE.
    db_->exec("COMMIT");
    db_ = nullptr;
}

void Transaction::rollback() noexcept {
    // Autocommit is on when no transaction is open, as after SQLite has already rolled one back on
    // an error; ROLLBACK is then skipped, and its own errors are ignored.
    if (db_ != nullptr && sqlite3_get_autocommit(db_->handle()) == 0) {
        sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    db_ = nullptr;
}

}  // namespace kyotei::sqlite
