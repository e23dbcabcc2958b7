// A statement of the server engine: the Oracle text translated for PostgreSQL, its binds sent
// as typed parameters, its rows read from the server's result.
#pragma once

#include "platform/engine/dialect/translator.h"
#include "platform/engine/statement.h"

#include <deque>
#include <memory>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace vorna::engine {

class PgConnection;

class PgStatement final : public StatementBackend {
public:
    PgStatement(PgConnection& connection, std::string oracleText,
                std::shared_ptr<const Translation> translation);
    ~PgStatement() override;

    void bind(std::string_view name, const Value& value) override;
    bool hasParameter(std::string_view name) const override;
    std::vector<std::string> parameterNames() const override;
    void clearBindings() override;
    bool step() override;
    void reset() override;
    int columnCount() const override;
    std::string columnName(int index) const override;
    ColumnKind columnKind(int index) const override;
    Value column(int index) const override;
    bool columnIsNull(int index) const override;
    std::int64_t changes() const override { return changes_; }
    const std::string& oracleText() const override { return oracleText_; }

    // Reads the rest of a query's rows into memory, so that the connection can run another
    // statement while this one is still being read.
    void bufferRest() const;

private:
    // Runs the statement; a query runs as soon as its columns are asked for, as the dataset
    // layer reads them before the first row (the server tells them only with a result).
    void execute() const;
    void takeResult(PGresult* res) const;
    void ensureResult() const;
    void runBlock();
    bool nextStreamed();
    void endStream() const;
    void setRole();
    void clearResult();

    PgConnection& connection_;
    PGconn* conn_;
    std::string oracleText_;
    mutable std::shared_ptr<const Translation> tr_; // translated again when routines change
    std::vector<Value> values_;                     // per bind, in the order of $1, $2, ...
    bool query_ = false;
    mutable PGresult* result_ = nullptr;
    mutable int row_ = -1;
    bool done_ = false;
    mutable std::int64_t changes_ = 0;
    mutable bool streaming_ = false;         // rows come one result each
    mutable bool live_ = false;              // ... from the connection, not yet buffered
    mutable std::deque<PGresult*> buffered_; // rows read ahead for another statement
    // Per column of the result, its server type and kind; the same for every row of a stream.
    mutable std::vector<unsigned int> types_;
    mutable std::vector<ColumnKind> kinds_;
    void describeColumns() const;
};

// A query outside a transaction is read a row at a time (libpq's single-row mode), which keeps
// the connection busy until its last row: before the connection runs anything else, the rest
// of that query's rows are read into memory (whichever Connection object runs it).
void settleStream(PGconn* conn);
// Whether a query is being read a row at a time on the connection.
bool isStreaming(PGconn* conn);
// The session is closed: the statements prepared on it are gone.
void forgetPreparedStatements(PGconn* conn);

} // namespace vorna::engine
