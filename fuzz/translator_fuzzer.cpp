// libFuzzer target: any text given to the engine as a statement is translated (for the embedded
// engine and for the server) and prepared without a crash, a sanitizer report or an exception
// other than the engine's own error.
#include "platform/engine/catalog.h"
#include "platform/engine/connection.h"
#include "platform/engine/dialect/pg_dialect.h"
#include "platform/engine/dialect/translator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using namespace vorna::engine;

// A database with the catalog and a few objects the statements name, prepared once.
Connection& database() {
    static std::unique_ptr<Connection> connection = [] {
        auto c = Connection::open(":memory:");
        catalog::install(*c);
        c->execute("CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        c->execute("CREATE TABLE VORNA_FIS.PARAMETROS_IBS (ID_PARAMETROS_IBS NUMBER, NIVEL NUMBER, "
                   "UF_DESTINO VARCHAR2(2), ALIQUOTA_UF NUMBER, DATA_INICIAL_VIGENCIA DATE)");
        catalog::createSequence(*c, "VORNA_FIS.SQ_PARAMETROS_IBS", 1);
        catalog::createRoutine(*c, "VORNA.PKG_VORNA.GET_EMPRESA", catalog::RoutineKind::Function, 0,
                               "SELECT VORNA_SESSION_GET('EMPRESA') FROM DUAL");
        catalog::createRoutine(*c, "VORNA.PKG_VORNA.SET_EMPRESA", catalog::RoutineKind::Procedure,
                               1, "SELECT VORNA_SESSION_SET('EMPRESA', :1) FROM DUAL");
        return c;
    }();
    return *connection;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DialectContext context{[](const std::string& name) {
        return name == "VORNA.PKG_VORNA.GET_EMPRESA" || name == "VORNA.PKG_VORNA.SET_EMPRESA";
    }};
    try {
        translate(text, context);
    } catch (const Error&) {
    }
    for (const bool positionalBinds : {false, true}) {
        try {
            translatePostgres(text, context, positionalBinds);
        } catch (const Error&) {
        }
    }
    try {
        // Prepared only: running could legitimately take any time (a recursive query).
        database().prepare(text);
    } catch (const Error&) {
    }
    return 0;
}
