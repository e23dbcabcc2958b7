// Table of the statements the module sends, each run with its binds against a fresh host
// database, with the rows it must return (or the error it must raise).
#pragma once

#include "platform/engine/connection.h"

#include <optional>
#include <string>
#include <vector>

namespace vorna::testing {

struct SqlStep {
    std::string text;
    engine::Binds binds;
};

using Rows = std::vector<std::vector<std::string>>;

// What the PostgreSQL server answers where it must differ from the database file, and why.
struct ServerAnswer {
    std::string why; // never empty: the reason the engines cannot agree
    Rows rows;
    std::string error;
};

struct StatementCase {
    std::string name;
    std::vector<SqlStep> setup; // run first, in order
    std::string text;           // the statement under test
    engine::Binds binds;
    // When `check` has a text, `text` is executed and `check` is the query compared;
    // otherwise `text` itself is the query compared.
    SqlStep check;
    std::vector<std::string> columns; // columns compared, by name; empty: every column
    Rows rows;                        // expected rows, in order; NULL reads "NULL"
    std::string error;                // non-empty: the statement must fail with this text
    bool exampleRules = false;
    // Every case runs on both engines; a case whose server answer must differ says so here.
    std::optional<ServerAnswer> onServer;
};

std::vector<StatementCase> sessionCases(); // hand-over, helper routines, errors, searches
std::vector<StatementCase> ruleCases();    // rule listings, updates, conflicts, rates, copy
std::vector<StatementCase> lookupCases();  // lookup lists and the dialect's Oracle rules

// Dates relative to the server's today, as the database text "YYYY-MM-DD HH:MM:SS".
engine::DateTime today();
engine::DateTime daysFromToday(int days);
std::string dateText(const engine::DateTime& date);

} // namespace vorna::testing
