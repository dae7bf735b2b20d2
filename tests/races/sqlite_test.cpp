// The SQLite wrapper: values in and out, transactions, and failures as kyotei::Error.
#include "races/sqlite.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/workspace.h"

namespace kyotei::sqlite {
namespace {

// Each row exercises one edge of binding: the two extreme 64-bit integers, a non-ASCII text, a
// text with an embedded NUL that a bind by C string would cut after "a", and empty optionals that
// bind as NULL.
TEST(Sqlite, ValuesGoInAndComeBackUnchanged) {
    test::TempWorkspace ws;
    Database db(ws.file("t.db"), OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE t (i INTEGER, r REAL, s TEXT)");
    Statement insert(db, "INSERT INTO t VALUES (?, ?, ?)");
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    // bind returns the statement, so calls chain. The same prepared insert is reused for all three
    // rows, so run must leave it ready for a fresh set of bindings.
    insert.bind(1, big).bind(2, 0.1).bind(3, "桐生").run();
    insert.bind(1, small).bindNull(2).bind(3, std::string_view("a\0b", 3)).run();
    insert.bind(1, std::optional<int>())
        .bind(2, 2.5)
        .bind(3, std::optional<std::string_view>())
        .run();
    // Three runs on a fresh table give rowids 1, 2 and 3, so the last one is 3.
    EXPECT_EQ(db.lastInsertRowid(), 3);

    Statement select(db, "SELECT i, r, s FROM t ORDER BY rowid");
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.int64(0), big);
    // Exact equality with 0.1 holds only if the double goes in and comes back bit for bit.
    EXPECT_EQ(select.real(1), 0.1);
    EXPECT_EQ(select.text(2), "桐生");
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.int64(0), small);
    EXPECT_TRUE(select.isNull(1));
    EXPECT_EQ(select.text(2), std::string("a\0b", 3));
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.optionalInt64(0), std::nullopt);
    EXPECT_TRUE(select.isNull(2));
    // Reading a NULL column as text gives an empty string rather than failing.
    EXPECT_EQ(select.text(2), "");
    // step returns false once the three rows are used up.
    EXPECT_FALSE(select.step());
    select.reset();
    EXPECT_TRUE(select.step());  // runs again after a reset
}

TEST(Sqlite, ATransactionRollsBackUnlessCommitted) {
    test::TempWorkspace ws;
    Database db(ws.file("t.db"), OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE t (i INTEGER)");
    // A fresh statement on each call, so each count sees the table as it is then, including rows
    // of the transaction still open on this connection.
    auto count = [&] {
        Statement s(db, "SELECT count(*) FROM t");
        s.step();
        return s.int64(0);
    };
    {
        Transaction tx(db);
        db.exec("INSERT INTO t VALUES (1)");
        EXPECT_EQ(count(), 1);
    }
    // Leaving the block without commit undoes the insert when tx is destroyed.
    EXPECT_EQ(count(), 0);
    {
        Transaction tx(db);
        db.exec("INSERT INTO t VALUES (1)");
        tx.commit();
        // After commit the transaction is no longer active, so destroying it at the end of the
        // block leaves the insert in place.
        EXPECT_FALSE(tx.active());
    }
    EXPECT_EQ(count(), 1);
    // A second connection sees only what was committed.
    Database other(ws.file("t.db"), OpenMode::ReadWrite);
    Statement s(other, "SELECT count(*) FROM t");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.int64(0), 1);
}

TEST(Sqlite, FailuresAreErrorsWithTheirCode) {
    test::TempWorkspace ws;
    // Without the create mode, opening a file that does not exist fails with the not-found message
    // instead of making the file.
    EXPECT_EQ(test::errorOf([&] { Database(ws.file("missing.db"), OpenMode::ReadWrite); }),
              "ファイルが見つかりません");

    Database db(ws.file("t.db"), OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE t (i INTEGER PRIMARY KEY)");
    // A statement that names an unknown column fails when it is constructed, and SQLite's own
    // message follows the "SQLite: " prefix.
    EXPECT_EQ(test::errorOf([&] { Statement(db, "SELECT missing FROM t"); }),
              "SQLite: no such column: missing");
    db.exec("INSERT INTO t VALUES (1)");
    try {
        // A second row with the same primary key breaks the constraint.
        db.exec("INSERT INTO t VALUES (1)");
        FAIL();
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.code(), 19);  // SQLITE_CONSTRAINT
        // A constraint failure does not mark the database as damaged, unlike the garbage file
        // below.
        EXPECT_FALSE(e.damaged());
    }

    ws.write("garbage.db", std::string(4096, 'x'));
    // Opening the file of 4096 'x' bytes does not throw, since it stands outside the try. The
    // first query is what fails, and that error is marked as damage.
    Database garbage(ws.file("garbage.db"), OpenMode::ReadWrite);
    try {
        garbage.exec("SELECT * FROM sqlite_schema");
        FAIL();
    } catch (const SqliteError& e) {
        EXPECT_TRUE(e.damaged());
    }
    // The failed query must leave the file's bytes exactly as written.
    EXPECT_EQ(ws.read("garbage.db"), std::string(4096, 'x'));
}

}  // namespace
}  // namespace kyotei::sqlite
