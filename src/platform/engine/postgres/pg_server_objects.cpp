/*
 * Defines the text sent to set up each server connection and the statements that build the
 * engine's objects on the server. kPgSessionSetup is one string of several SET commands, so it can
 * go to the server as a single multi-statement command. Its search path is what makes the
 * operators created below take effect for unqualified SQL. kPgServerObjects is an array of DDL
 * that ends with a nullptr, so a reader walks it until it meets that null. Each entry uses IF NOT
 * EXISTS, CREATE OR REPLACE, DROP ... IF EXISTS, or the VORNA_OPERATOR block that ignores
 * duplicate_function, so the whole list can be run again on a database that already has them.
 */
#include "pg_server_objects.h"

namespace vorna::engine {

// client_connection_check_interval: a statement whose client has gone (killed, its machine or
// network down) is stopped by the server within a second, not run on to its end.
const char* const kPgSessionSetup = "SET search_path = public, vorna_engine, pg_catalog;"
                                    "SET lock_timeout = '5s';"
                                    "SET client_connection_check_interval = '1s';"
                                    "SET datestyle = 'ISO, YMD';"
                                    "SET client_encoding = 'UTF8';"
                                    "SET standard_conforming_strings = on";

// Operators are created only when missing: views may depend on them.
#define VORNA_OPERATOR(definition)                                                                 \
    "DO $$ BEGIN CREATE OPERATOR " definition                                                      \
    "; EXCEPTION WHEN duplicate_function THEN NULL; END $$"

// The entries run in array order, so each function comes before any operator or function that
// calls it. For example, cat(text, text) precedes its anynonarray forms, and
// vorna_session_set(text, text) precedes the numeric and timestamp ones. Each VORNA_TEXT_EQUALS or
// VORNA_DIVIDE use expands to two elements: the function, then its operator. Bodies name
// pg_catalog operators explicitly, so with vorna_engine first on the path, cat's own || never
// calls cat again. A worked substr: substr('abcdef', -2, 5) starts at 6 + (-2) + 1 = 5, giving
// 'ef'. Any length below 1 gives NULL.
const char* const kPgServerObjects[] = {
    "CREATE SCHEMA IF NOT EXISTS vorna_engine",
    "CREATE SCHEMA IF NOT EXISTS vorna",
    "CREATE SCHEMA IF NOT EXISTS vorna_fis",
    "CREATE SCHEMA IF NOT EXISTS vorna_mat",
    "CREATE SCHEMA IF NOT EXISTS vorna_fin",
    "CREATE SCHEMA IF NOT EXISTS vorna_ven",
    "CREATE TABLE IF NOT EXISTS vorna_engine.setting (name text PRIMARY KEY, value text)",
    "CREATE TABLE IF NOT EXISTS vorna_engine.role ("
    " name text PRIMARY KEY, salt text NOT NULL, password_hash text NOT NULL)",
    "CREATE OR REPLACE VIEW vorna_engine.dual AS SELECT 'X'::varchar(1) AS dummy",
    // The stored routines (functions of the owners' schemas, see pg_routines.h) by their
    // Oracle names, so that a call without parentheses is known for one.
    "CREATE TABLE IF NOT EXISTS vorna_engine.routine (name text PRIMARY KEY, kind text NOT NULL"
    " CHECK (kind IN ('FUNCTION', 'PROCEDURE')), param_count integer NOT NULL, body text)",

    // One instant per statement, shifted like the embedded engine's clock.
    "CREATE OR REPLACE FUNCTION vorna_engine.sysdate() RETURNS timestamp LANGUAGE sql STABLE"
    " AS $$ SELECT date_trunc('second', statement_timestamp()::timestamp) + COALESCE((SELECT"
    " value::numeric FROM vorna_engine.setting WHERE name = 'SYSDATE_OFFSET_SECONDS'), 0)"
    " * interval '1 second' $$",
    // Session values and the user that USER returns.
    "CREATE OR REPLACE FUNCTION vorna_engine.session_user_name() RETURNS text LANGUAGE sql STABLE"
    " AS $$ SELECT NULLIF(current_setting('vorna.user', true), '') $$",
    // One per kind of value rather than one of anyelement: a routine's parameter passed on here
    // must be typed when the routine is created, and then it is text.
    "DROP FUNCTION IF EXISTS vorna_engine.vorna_session_set(text, anyelement)",
    "CREATE OR REPLACE FUNCTION vorna_engine.vorna_session_set(n text, v text)"
    " RETURNS text LANGUAGE sql AS"
    " $$ SELECT set_config('vorna_session.' OPERATOR(pg_catalog.||) lower(n), COALESCE(v, ''),"
    " false) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.vorna_session_set(n text, v numeric)"
    " RETURNS text LANGUAGE sql AS"
    " $$ SELECT vorna_engine.vorna_session_set(n, trim_scale(v)::text) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.vorna_session_set(n text, v timestamp)"
    " RETURNS text LANGUAGE sql AS"
    " $$ SELECT vorna_engine.vorna_session_set(n, pg_catalog.to_char(v, 'YYYY-MM-DD HH24:MI:SS'))"
    " $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.vorna_session_get(n text) RETURNS text"
    " LANGUAGE sql STABLE"
    " AS $$ SELECT NULLIF(current_setting('vorna_session.' OPERATOR(pg_catalog.||) lower(n), "
    "true), '')"
    " $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.raise_application_error(code numeric, message text)"
    " RETURNS text LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION USING MESSAGE = message; END $$",

    // Text of a value as Oracle writes it: numbers without trailing zeros.
    "CREATE OR REPLACE FUNCTION vorna_engine.text_of(v anynonarray) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN pg_typeof(v) IN"
    " ('numeric'::regtype, 'double precision'::regtype, 'real'::regtype)"
    " THEN trim_scale(v::text::numeric)::text ELSE v::text END $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.cat(a text, b text) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(COALESCE(a, '') OPERATOR(pg_catalog.||) "
    "COALESCE(b, ''), '')"
    " $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.cat(a text, b anynonarray) RETURNS text"
    " LANGUAGE sql IMMUTABLE"
    " AS $$ SELECT vorna_engine.cat(a, vorna_engine.text_of(b)) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.cat(a anynonarray, b text) RETURNS text"
    " LANGUAGE sql IMMUTABLE"
    " AS $$ SELECT vorna_engine.cat(vorna_engine.text_of(a), b) $$",
    VORNA_OPERATOR(
        "vorna_engine.|| (LEFTARG = text, RIGHTARG = text, FUNCTION = vorna_engine.cat)"),
    VORNA_OPERATOR(
        "vorna_engine.|| (LEFTARG = text, RIGHTARG = anynonarray, FUNCTION = vorna_engine.cat)"),
    VORNA_OPERATOR(
        "vorna_engine.|| (LEFTARG = anynonarray, RIGHTARG = text, FUNCTION = vorna_engine.cat)"),

// A text compared with a number is read as a number, as Oracle does (the screen's
// "(:uf_destino = 0 and ...)"); a text that is no number equals no number, as on the
// embedded engine, instead of failing.
#define VORNA_TEXT_EQUALS(b)                                                                       \
    "CREATE OR REPLACE FUNCTION vorna_engine.text_equals(a text, b " b ") RETURNS boolean"         \
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN a OPERATOR(pg_catalog.~)"                      \
    " '^\\s*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?\\s*$'"                             \
    " THEN a::numeric OPERATOR(pg_catalog.=) b::numeric ELSE false END $$",                        \
        VORNA_OPERATOR("vorna_engine.= (LEFTARG = text, RIGHTARG = " b                             \
                       ", FUNCTION = vorna_engine.text_equals)")
    VORNA_TEXT_EQUALS("integer"),
    VORNA_TEXT_EQUALS("bigint"),
    VORNA_TEXT_EQUALS("numeric"),
#undef VORNA_TEXT_EQUALS

// Exact division (an operator needs a function of its exact operand types).
#define VORNA_DIVIDE(a, b)                                                                         \
    "CREATE OR REPLACE FUNCTION vorna_engine.divide(x " a ", y " b ") RETURNS numeric"             \
    " LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(pg_catalog.numeric_div(x, y)) $$",            \
        VORNA_OPERATOR("vorna_engine./ (LEFTARG = " a ", RIGHTARG = " b                            \
                       ", FUNCTION = vorna_engine.divide)")
    VORNA_DIVIDE("integer", "integer"),
    VORNA_DIVIDE("bigint", "bigint"),
    VORNA_DIVIDE("integer", "bigint"),
    VORNA_DIVIDE("bigint", "integer"),
    VORNA_DIVIDE("numeric", "numeric"),
#undef VORNA_DIVIDE

    // Dates move by days, to the second.
    "CREATE OR REPLACE FUNCTION vorna_engine.add_days(d timestamp, n numeric) RETURNS timestamp"
    " LANGUAGE sql IMMUTABLE"
    " AS $$ SELECT date_trunc('second', d + n * interval '1 day') $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.add_days(n numeric, d timestamp) RETURNS timestamp"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT vorna_engine.add_days(d, n) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.sub_days(d timestamp, n numeric) RETURNS timestamp"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT vorna_engine.add_days(d, -n) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.days_between(a timestamp, b timestamp)"
    " RETURNS numeric LANGUAGE sql IMMUTABLE"
    " AS $$ SELECT trim_scale(round(extract(epoch FROM a OPERATOR(pg_catalog.-) b)"
    " OPERATOR(pg_catalog./) 86400, 10)) $$",
    VORNA_OPERATOR("vorna_engine.+ (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = "
                   "vorna_engine.add_days)"),
    VORNA_OPERATOR("vorna_engine.+ (LEFTARG = numeric, RIGHTARG = timestamp, FUNCTION = "
                   "vorna_engine.add_days)"),
    VORNA_OPERATOR("vorna_engine.- (LEFTARG = timestamp, RIGHTARG = numeric, FUNCTION = "
                   "vorna_engine.sub_days)"),
    VORNA_OPERATOR("vorna_engine.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = "
                   "vorna_engine.days_between)"),

    // SUBSTR counts from 1, accepts 0 and negative starts, and an empty result is NULL.
    "CREATE OR REPLACE FUNCTION vorna_engine.substr(t text, p numeric, l numeric)"
    " RETURNS text LANGUAGE sql IMMUTABLE AS $$"
    " SELECT CASE WHEN l < 1 OR (p < 0 AND -pg_catalog.trunc(p) > length(t)) THEN NULL"
    " ELSE NULLIF(pg_catalog.substr(t, CASE WHEN pg_catalog.trunc(p) = 0 THEN 1 WHEN p < 0"
    " THEN length(t) + pg_catalog.trunc(p)::int + 1 ELSE pg_catalog.trunc(p)::int END,"
    " pg_catalog.trunc(l)::int), '') END $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.substr(t text, p numeric) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT vorna_engine.substr(t, p, 2147483647) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.replace(s text, f text, r text) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN f IS NULL THEN s ELSE"
    " NULLIF(pg_catalog.replace(s, f, COALESCE(r, '')), '') END $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.replace(s text, f text) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT vorna_engine.replace(s, f, NULL) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.ltrim(s text, c text DEFAULT ' ') RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.ltrim(s, c), '') $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.rtrim(s text, c text DEFAULT ' ') RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.rtrim(s, c), '') $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.trim_character(c text) RETURNS text"
    " LANGUAGE plpgsql IMMUTABLE AS $$ BEGIN IF length(c) <> 1 THEN RAISE EXCEPTION USING"
    " MESSAGE = 'ORA-30001: o conjunto de corte deve ter apenas um caractere'; END IF;"
    " RETURN c; END $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.instr(s text, f text) RETURNS integer"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT strpos(s, f) $$",

    // TRUNC of dates, numbers and numeric text; ROUND of doubles.
    "CREATE OR REPLACE FUNCTION vorna_engine.trunc(d timestamp) RETURNS timestamp"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', d) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.trunc(d timestamp, f text) RETURNS timestamp"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc(CASE upper(f) WHEN 'MM' THEN 'month'"
    " WHEN 'MONTH' THEN 'month' WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year'"
    " ELSE 'day' END, d) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.trunc(n numeric, p integer DEFAULT 0)"
    " RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(pg_catalog.trunc(n, p)) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.trunc(n double precision) RETURNS numeric"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT vorna_engine.trunc(n::numeric, 0) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.trunc(s text) RETURNS numeric"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT vorna_engine.trunc(s::numeric, 0) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.round(n numeric, p integer DEFAULT 0)"
    " RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(pg_catalog.round(n, p)) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.round(n double precision, p integer DEFAULT 0)"
    " RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT vorna_engine.round(n::numeric, p) $$",

    // TO_DATE / TO_CHAR with Oracle's format models (DD/MM/YYYY HH24:MI:SS read the same).
    "CREATE OR REPLACE FUNCTION vorna_engine.to_date(s text, f text) RETURNS timestamp"
    " LANGUAGE sql STABLE AS $$ SELECT to_timestamp(s, f)::timestamp(0) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.to_date(s text) RETURNS timestamp"
    " LANGUAGE sql STABLE AS $$ SELECT s::timestamp(0) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.to_char(d timestamp, f text) RETURNS text"
    " LANGUAGE sql STABLE AS $$ SELECT NULLIF(pg_catalog.to_char(d, f), '') $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.to_char(d timestamp) RETURNS text"
    " LANGUAGE sql STABLE AS $$ SELECT pg_catalog.to_char(d, 'DD/MM/YYYY HH24:MI:SS') $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.to_char(n numeric) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(n)::text $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.to_char(s text) RETURNS text"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT s $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.to_number(s text) RETURNS numeric"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT trim_scale(NULLIF(btrim(s), '')::numeric) $$",
    "CREATE OR REPLACE FUNCTION vorna_engine.to_number(n numeric) RETURNS numeric"
    " LANGUAGE sql IMMUTABLE AS $$ SELECT n $$",
    nullptr,
};

#undef VORNA_OPERATOR

} // namespace vorna::engine
