// Turns an Oracle statement into what SQLite runs. Works on tokens; never touches what is inside
// string literals, quoted identifiers, comments or bind names.
#pragma once

#include "tokenizer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorna::engine {

// Hidden bind that carries the statement's SYSDATE: one instant per execution, as in Oracle.
inline constexpr const char* kSysdateBind = "VORNA_SYSDATE_";

struct Translation {
    enum class Kind { Sql, Block, SetRole, CreateSequence, Empty };
    Kind kind = Kind::Sql;

    std::string sql;                // Sql: the SQLite text
    std::vector<std::string> binds; // names of the binds the text holds, upper case, no colon
    // Server engine: binds sent without a type (a routine's argument takes the parameter's).
    std::vector<bool> untypedBinds;

    // Block: the steps of BEGIN ... END;
    struct Step {
        std::string routine;                    // a procedure call when not empty
        std::shared_ptr<Translation> argsOrSql; // "SELECT arg1, arg2" for a call; the DML otherwise
    };
    std::vector<Step> steps;

    // SetRole: SET ROLE <role> IDENTIFIED BY <password>
    std::string role;
    std::string password;

    // CreateSequence
    std::string sequence;
    std::int64_t startWith = 1;
    std::int64_t incrementBy = 1;
};

struct DialectContext {
    // Whether a qualified name (upper case, e.g. "VORNA.PKG_VORNA.GET_EMPRESA") is a stored
    // routine.
    std::function<bool(const std::string&)> isRoutine;
};

Translation translate(std::string_view oracleText, const DialectContext& context);

// The schemas whose qualified names are tables of the one database file.
bool isHostSchema(std::string_view upperName);

} // namespace vorna::engine
