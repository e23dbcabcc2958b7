// A transaction that rolls back unless it was committed, however the scope ends.
#pragma once

#include "connection.h"

namespace vorna::engine {

class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
    ~Transaction() {
        if (!committed_) {
            try {
                connection_.rollback();
            } catch (...) {
                // The failure that ended the scope is the one worth reporting.
            }
        }
    }
    void commit() {
        connection_.commit();
        committed_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& connection_;
    bool committed_ = false;
};

} // namespace vorna::engine
