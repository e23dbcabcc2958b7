// vorna-sql: runs one Oracle-dialect statement against a host database file and commits.
#include "result_printer.h"
#include "sql_options.h"

#include "platform/engine/connection.h"
#include "platform/engine/error.h"

#include <filesystem>
#include <iostream>

using namespace vorna;

namespace {

int run(const tools::SqlOptions& options) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(options.database, ignored)) {
        std::cerr << "vorna-sql: database not found: " << options.database << '\n';
        return 1;
    }
    auto connection = engine::Connection::open(options.database, false);
    connection->setUser(options.user);
    engine::Statement statement = connection->prepare(options.statement);
    for (const auto& [name, value] : options.binds)
        statement.bind(name, value);

    if (statement.columnCount() > 0) {
        tools::printRows(statement, std::cout);
        // A query may call routines that write (SET_EMPRESA, sequences): end it committed.
        if (connection->inTransaction())
            connection->commit();
        return 0;
    }
    connection->begin();
    try {
        statement.run();
        connection->commit();
    } catch (...) {
        if (connection->inTransaction())
            connection->rollback();
        throw;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const tools::SqlOptions options =
            tools::parseSqlOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << tools::sqlUsage();
            return 0;
        }
        return run(options);
    } catch (const std::invalid_argument& error) {
        std::cerr << "vorna-sql: " << error.what() << "\n\n" << tools::sqlUsage();
        return 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
