#include "connection.h"

namespace vorna::engine {

sqlite3* Connection::handle() const {
    return kind() == EngineKind::Sqlite ? static_cast<sqlite3*>(nativeHandle()) : nullptr;
}

std::int64_t Connection::execute(std::string_view oracleText, const Binds& binds) {
    Statement st = prepare(oracleText);
    for (const auto& [name, value] : binds)
        st.bind(name, value);
    return st.run();
}

Value Connection::queryValue(std::string_view oracleText, const Binds& binds) {
    Statement st = prepare(oracleText);
    for (const auto& [name, value] : binds)
        st.bind(name, value);
    if (!st.step())
        return Value();
    Value value = st.column(0);
    st.reset(); // ends a transaction of its own here, where a failed commit can still be told
    return value;
}

} // namespace vorna::engine
