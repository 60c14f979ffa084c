/*
 * Checks that preparing accepts exactly one valid statement and that typed column reads refuse a
 * value of another type. Both tests work on a database from raw(). Failures come back as errors in
 * the result, so each case tests the result before looking at its value or error.
 */
#include <gtest/gtest.h>

#include "memory/sqlite.hpp"
#include "memory_test_support.hpp"

namespace ovik {
namespace {

using memory_test::MemoryTest;

class SqliteWrapper : public MemoryTest {};

TEST_F(SqliteWrapper, PreparesExactlyOneStatement) {
    auto db = raw();
    struct Case {
        const char* sql;
        bool prepares;
    };
    const Case cases[] = {
        {"SELECT 1", true},
        {"SELECT 1;\n  ", true},
        {"SELECT 1; SELECT 2", false},  // the second would never run
        {"", false},
        {"SELEKT 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto statement = sqlite::Statement::prepare(db, c.sql);
        EXPECT_EQ(statement.has_value(), c.prepares);
        // Rejected text must report a Database error, whether it is empty, malformed or holds a
        // second statement.
        if (!statement) {
            EXPECT_EQ(statement.error().kind(), CoreError::Kind::Database);
        }
    }
}

TEST_F(SqliteWrapper, ColumnsNeverConvertBetweenTypes) {
    auto db = raw();
    auto row = sqlite::Statement::prepare(db, "SELECT 'abc', 1.5, 7, NULL, X'41', '12'");
    ASSERT_TRUE(row && row->step().value());
    EXPECT_FALSE(row->column_int(0));    // 'abc' is no integer 0
    EXPECT_FALSE(row->column_int(1));    // 1.5 is no integer 1
    EXPECT_EQ(row->column_int(2), 7);
    EXPECT_FALSE(row->column_text(2));   // 7 is no text "7"
    EXPECT_FALSE(row->column_text(3));
    // NULL is a successful read holding nullopt. The EXPECT_FALSE checks on the optional getters
    // instead demand an error, as for the blob in column 4 or the missing column 6.
    EXPECT_EQ(row->column_optional_text(3), std::nullopt);
    EXPECT_FALSE(row->column_optional_text(4));
    EXPECT_FALSE(row->column_int(5));
    EXPECT_EQ(row->column_optional_int(2), 7);
    EXPECT_EQ(row->column_optional_int(3), std::nullopt);
    EXPECT_FALSE(row->column_optional_int(5));  // '12' is no integer 12
    EXPECT_FALSE(row->column_optional_int(6));
    EXPECT_FALSE(row->column_text(6));   // no such column
    auto wrong = row->column_int(0);
    ASSERT_FALSE(wrong);
    // The column has no alias, so its reported name is the SQL expression itself, quotes included.
    EXPECT_EQ(wrong.error().text(), "Project memory database error: Invalid column type Text at index: 0, name: 'abc'");
}

}  // namespace
}  // namespace ovik
