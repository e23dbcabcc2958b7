/*
 * Translates one Oracle statement into a Translation: tokenize feeds translateTokens, which drops
 * comments and dispatches on the first words. A BEGIN block is split into steps that are each
 * translated again, and SET ROLE and CREATE SEQUENCE are parsed into fields of the Translation
 * instead of SQL. Every other statement goes through Rewriter, then collateTextItems, then a check
 * for a leftover semicolon, before its binds are collected and the tokens are joined into sql. A
 * Rewriter is built per statement and runs in DDL mode when the statement starts with CREATE,
 * which changes how division, text types and SYSDATE come out.
 */
#include "translator.h"

#include "expression_rewriter.h"
#include "platform/engine/error.h"
#include "platform/engine/portuguese_collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace vorna::engine {

namespace {

using Tokens = std::vector<Token>;

// Builders of synthetic tokens; quoted and str escape an embedded quote by doubling it, the
// inverse of what the tokenizer and unquote read, so the name A"B becomes "A""B".
Token ident(std::string t) {
    return {TokenKind::Identifier, std::move(t)};
}
Token quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return {TokenKind::QuotedIdentifier, q + "\""};
}
Token punct(char c) {
    return {TokenKind::Punct, std::string(1, c)};
}
Token str(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    return {TokenKind::String, q + "'"};
}

bool isNamePart(const Token& t) {
    return t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier;
}

// The fixed schema names isHostSchema accepts, compared against upper-cased text.
const std::array<const char*, 5> kSchemas = {"VORNA", "VORNA_FIS", "VORNA_MAT", "VORNA_FIN",
                                             "VORNA_VEN"};

// Type words after which a DDL column gets a collation; only unquoted identifiers match, since
// isWord compares Identifier tokens.
bool isTextType(const Token& t) {
    static const std::array<const char*, 8> types = {"VARCHAR2", "NVARCHAR2", "VARCHAR", "CHAR",
                                                     "NCHAR",    "CLOB",      "NCLOB",   "TEXT"};
    return std::any_of(types.begin(), types.end(), [&](const char* w) { return t.isWord(w); });
}

// One forward pass over a statement's tokens that builds a new token list; each identifier takes
// the first matching case below and anything else passes through unchanged. ctx is a reference, so
// the DialectContext must outlive the Rewriter.
struct Rewriter {
    const DialectContext& ctx;
    bool ddl = false;

    Tokens rewrite(const Tokens& in) {
        Tokens out;
        out.reserve(in.size() + 8);
        // Per parenthesis depth: between SELECT and FROM, where a lone USER or SYSDATE is an item.
        std::vector<bool> selectList{false};
        // The SELECT/FROM flag is updated before any case below handles the token, so a subquery's
        // ( opens a fresh entry and its ) restores the outer one.
        for (size_t i = 0; i < in.size(); ++i) {
            const Token& t = in[i];
            if (t.isPunct('('))
                selectList.push_back(false);
            else if (t.isPunct(')') && selectList.size() > 1)
                selectList.pop_back();
            else if (t.isWord("SELECT"))
                selectList.back() = true;
            else if (t.isWord("FROM"))
                selectList.back() = false;
            const Token* prev = out.empty() ? nullptr : &out.back();
            const bool afterDot = prev && prev->isPunct('.');
            const Token* next = i + 1 < in.size() ? &in[i + 1] : nullptr;

            if (t.kind == TokenKind::Comment)
                continue;
            // The AS test keeps the target type of CAST(x AS VARCHAR2(10)) uncollated, since there
            // the word before the type is AS rather than a column name.
            if (ddl && isTextType(t) && prev && isNamePart(*prev) && !prev->isWord("AS")) {
                // A text column sorts in Portuguese, as the server's text columns do: an ORDER BY
                // on it, and an index over it, follow that order, while an ORDER BY on a number
                // still reads its index in order. The collation holds equal only equal bytes, so
                // = and LIKE stay exact.
                size_t last = i;
                // A length in parentheses stays with the type: in NOME VARCHAR2(60), last moves to
                // the ) and COLLATE follows the whole type.
                if (next && next->isPunct('('))
                    while (last + 1 < in.size() && !in[last].isPunct(')'))
                        ++last;
                out.insert(out.end(), in.begin() + static_cast<long>(i),
                           in.begin() + static_cast<long>(last) + 1);
                out.push_back(ident("COLLATE"));
                out.push_back(ident(kPortugueseCollation));
                i = last;
                continue;
            }
            if (t.kind == TokenKind::String && t.text == "''") {
                out.push_back(ident("NULL")); // Oracle: the empty text is NULL
                continue;
            }
            if (t.kind != TokenKind::Identifier) {
                // In DDL a / gets * 1.0 in front of it, so a / b comes out as a * 1.0 / b and the
                // left side is no longer a whole number when divided.
                if (ddl && t.is(TokenKind::Operator, "/")) {
                    // Oracle divides numbers exactly; SQLite would truncate two integers.
                    out.push_back({TokenKind::Operator, "*"});
                    out.push_back({TokenKind::Number, "1.0"});
                }
                out.push_back(t);
                continue;
            }
            // A name after a dot is the trailing part of a name handled earlier, or the column of
            // alias.column, and is copied as it is.
            if (afterDot) {
                out.push_back(t);
                continue;
            }
            // Qualified names: SCHEMA.NAME[.NAME], NAME.NEXTVAL
            std::vector<std::string> parts{t.text};
            // j ends on the last name token of the dotted chain; quoted parts are unquoted, so
            // "SEQ".NEXTVAL is recognized as well.
            size_t j = i;
            while (j + 2 < in.size() && in[j + 1].isPunct('.') && isNamePart(in[j + 2])) {
                parts.push_back(unquote(in[j + 2]));
                j += 2;
            }
            // Example: VORNA.SEQ_X.NEXTVAL becomes VORNA_NEXTVAL('VORNA.SEQ_X'), with the sequence
            // name passed as a string literal and its parts joined by dots.
            if (parts.size() >= 2 && (parts.back() == "NEXTVAL" || parts.back() == "CURRVAL")) {
                std::string seq;
                for (size_t k = 0; k + 1 < parts.size(); ++k)
                    seq += (k ? "." : "") + parts[k];
                out.push_back(ident(parts.back() == "NEXTVAL" ? "VORNA_NEXTVAL" : "VORNA_CURRVAL"));
                out.push_back(punct('('));
                out.push_back(str(seq));
                out.push_back(punct(')'));
                i = j;
                continue;
            }
            if (parts.size() >= 2) {
                const std::string two = parts[0] + "." + parts[1];
                const std::string three = parts.size() >= 3 ? two + "." + parts[2] : std::string();
                // A three-part routine is tried first, whatever the schema in the first part; j
                // points at its last name token, so an argument list after it is still copied.
                if (!three.empty() && ctx.isRoutine && ctx.isRoutine(three)) {
                    emitRoutine(out, three, in, j);
                    i = j;
                    continue;
                }
                // For a listed schema the first two parts become a single quoted identifier:
                // VORNA.CLIENTE.NOME comes out as "VORNA.CLIENTE".NOME, and NOME then takes the
                // afterDot case.
                if (isHostSchema(parts[0])) {
                    if (ctx.isRoutine && ctx.isRoutine(two)) {
                        // SCHEMA.ROUTINE[.x]: only the routine; anything after stays a column ref
                        size_t end = i + 2;
                        emitRoutine(out, two, in, end);
                        i = end;
                        continue;
                    }
                    out.push_back(quoted(two));
                    i += 2;
                    continue; // a third part (a column) follows as ". NAME"
                }
            }
            // A lone SYSDATE or USER that forms a whole select item, as in SELECT SYSDATE FROM
            // DUAL, gets a quoted alias of the same name so the result column keeps that name.
            const bool wholeItem = selectList.back() && prev &&
                                   (prev->isWord("SELECT") || prev->isPunct(',')) && next &&
                                   (next->isWord("FROM") || next->isPunct(','));
            // SYSDATE followed by ( passes through as a call. Outside DDL it becomes the bind
            // named kSysdateBind, which collectBinds then lists like any other bind; in DDL it is
            // the call VORNA_SYSDATE().
            if (t.text == "SYSDATE" && !(next && next->isPunct('('))) {
                if (ddl) {
                    out.push_back(ident("VORNA_SYSDATE"));
                    out.push_back(punct('('));
                    out.push_back(punct(')'));
                } else {
                    out.push_back({TokenKind::Bind, std::string(":") + kSysdateBind});
                }
                if (wholeItem)
                    out.push_back(quoted("SYSDATE"));
                continue;
            }
            // USER stays as written when it is called, when it qualifies a name (USER.x) or when
            // it is an alias after AS.
            if (t.text == "USER" && !(next && (next->isPunct('(') || next->isPunct('.'))) &&
                !(prev && prev->isWord("AS"))) {
                out.push_back(ident("VORNA_USER"));
                out.push_back(punct('('));
                out.push_back(punct(')'));
                if (wholeItem)
                    out.push_back(quoted("USER"));
                continue;
            }
            if (t.text == "NVL" && next && next->isPunct('(')) {
                out.push_back(ident("COALESCE"));
                continue;
            }
            if (t.text == "MINUS") {
                out.push_back(ident("EXCEPT"));
                continue;
            }
            // Only a DELETE that opens the statement gets FROM, and only when FROM is not already
            // next: DELETE CLIENTE WHERE ... becomes DELETE FROM CLIENTE WHERE ....
            if (t.text == "DELETE" && out.empty() && next && !next->isWord("FROM")) {
                out.push_back(t);
                out.push_back(ident("FROM"));
                continue;
            }
            out.push_back(t);
        }
        // Expression-level rewrites run on the finished token list, with a flag that is true for
        // every statement except DDL.
        return rewriteExpressions(std::move(out), !ddl);
    }

    // A routine used as a value: always called with parentheses.
    void emitRoutine(Tokens& out, const std::string& name, const Tokens& in, size_t lastNameToken) {
        out.push_back(quoted(name));
        // An argument list that follows the name is copied later by the main loop, so only a bare
        // name gets an empty ().
        if (!(lastNameToken + 1 < in.size() && in[lastNameToken + 1].isPunct('('))) {
            out.push_back(punct('('));
            out.push_back(punct(')'));
        }
    }
};

// A select item that is a text function's result (TRIM(SUBSTR(c.descricao, 1, 200)) descricao)
// sorts in Portuguese, as its column would: the server derives a function's collation from its
// argument, SQLite does not, so the item takes the collation here. An ORDER BY on the item's
// name, in this query or one around it, then follows it.
Tokens collateTextItems(Tokens in) {
    static const std::array<const char*, 13> textFunctions = {
        "TRIM",      "LTRIM",   "RTRIM", "SUBSTR", "UPPER",   "LOWER", "REPLACE",
        "TRANSLATE", "INITCAP", "LPAD",  "RPAD",   "TO_CHAR", "CONCAT"};
    const auto isTextFunction = [](const Token& t) {
        return std::any_of(textFunctions.begin(), textFunctions.end(),
                           [&](const char* w) { return t.isWord(w); });
    };
    Tokens out;
    out.reserve(in.size() + 4);
    std::vector<bool> selectList{false};
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        const Token* prev = out.empty() ? nullptr : &out.back();
        const bool startsItem =
            selectList.back() && prev &&
            (prev->isWord("SELECT") || prev->isWord("DISTINCT") || prev->isPunct(','));
        // The call must open an item, directly after SELECT, DISTINCT or a comma in a select list;
        // the loop below starts at its ( and finds the matching ) by depth.
        if (startsItem && isTextFunction(t) && i + 1 < in.size() && in[i + 1].isPunct('(')) {
            size_t close = i + 1;
            for (int depth = 0; close < in.size(); ++close) {
                if (in[close].isPunct('('))
                    ++depth;
                else if (in[close].isPunct(')') && --depth == 0)
                    break;
            }
            if (close < in.size()) {
                const Token* after = close + 1 < in.size() ? &in[close + 1] : nullptr;
                out.insert(out.end(), in.begin() + static_cast<long>(i),
                           in.begin() + static_cast<long>(close) + 1);
                // COLLATE is added only where the item ends with the call: at the end, before a
                // comma, or before an alias or FROM. TRIM(a) || b is left alone, because the call
                // is only part of that item.
                if (!after || after->isPunct(',') || after->kind == TokenKind::Identifier ||
                    after->kind == TokenKind::QuotedIdentifier) {
                    out.push_back(ident("COLLATE"));
                    out.push_back(ident(kPortugueseCollation));
                }
                i = close;
                continue;
            }
        }
        // Tokens copied inside a matched call skip this bookkeeping, which stays balanced because
        // the copied span has matching parentheses.
        if (t.isPunct('('))
            selectList.push_back(false);
        else if (t.isPunct(')') && selectList.size() > 1)
            selectList.pop_back();
        else if (t.isWord("SELECT"))
            selectList.back() = true;
        else if (t.isWord("FROM"))
            selectList.back() = false;
        out.push_back(t);
    }
    return out;
}

// Bind names without the colon, each once, in order of first appearance: :B, :A, :B give B, A.
void collectBinds(const Tokens& t, std::vector<std::string>& binds) {
    for (const Token& tok : t)
        if (tok.kind == TokenKind::Bind) {
            std::string name = tok.text.substr(1);
            if (std::find(binds.begin(), binds.end(), name) == binds.end())
                binds.push_back(name);
        }
}

Translation translateTokens(const Tokens& tokens, const DialectContext& ctx);

// Reads a dotted name starting at i and leaves i on its last part, so callers step past it with
// ++i.
std::string qualifiedName(const Tokens& t, size_t& i) {
    std::string name = unquote(t[i]);
    while (i + 2 < t.size() && t[i + 1].isPunct('.') && isNamePart(t[i + 2])) {
        name += "." + unquote(t[i + 2]);
        i += 2;
    }
    return name;
}

Translation translateBlock(const Tokens& t, const DialectContext& ctx) {
    // BEGIN stmt; stmt; ... END;
    size_t end = t.size();
    // Trailing semicolons are stripped before the END check and END itself is dropped; statements
    // are then read from index 1, just past BEGIN.
    while (end > 0 && t[end - 1].isPunct(';'))
        --end;
    if (end == 0 || !t[end - 1].isWord("END"))
        throw Error("anonymous block without END");
    --end;
    Translation block;
    block.kind = Translation::Kind::Block;
    size_t i = 1;
    while (i < end) {
        size_t stop = i;
        int depth = 0;
        // A statement ends at the first semicolon outside parentheses, or at END.
        while (stop < end && !(depth == 0 && t[stop].isPunct(';'))) {
            if (t[stop].isPunct('('))
                ++depth;
            else if (t[stop].isPunct(')'))
                --depth;
            ++stop;
        }
        Tokens stmt(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(stop));
        i = stop + 1;
        // Empty statements, as between ;; and the NULL statement, produce no step.
        if (stmt.empty() || (stmt.size() == 1 && stmt[0].isWord("NULL")))
            continue;
        static const std::array<const char*, 6> dml = {"SELECT", "INSERT", "UPDATE",
                                                       "DELETE", "MERGE",  "WITH"};
        const bool isDml =
            std::any_of(dml.begin(), dml.end(), [&](const char* w) { return stmt[0].isWord(w); });
        Translation::Step step;
        // A statement that starts with a name but not a DML keyword is a procedure call: PKG.P(:A,
        // 1) gives routine PKG.P and the query SELECT :A, 1, translated like any statement so its
        // arguments get the same rewrites and binds. A call without arguments leaves argsOrSql
        // null.
        if (!isDml && isNamePart(stmt[0])) {
            size_t k = 0;
            step.routine = qualifiedName(stmt, k);
            for (char& c : step.routine)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ++k;
            Tokens select{ident("SELECT")};
            if (k < stmt.size()) {
                // The argument list must run from the token after the name to the last token of
                // the statement.
                if (!stmt[k].isPunct('(') || !stmt.back().isPunct(')'))
                    throw Error("cannot run statement in block: " + joinTokens(stmt));
                select.insert(select.end(), stmt.begin() + static_cast<long>(k) + 1,
                              stmt.end() - 1);
            }
            step.argsOrSql = select.size() > 1
                                 ? std::make_shared<Translation>(translateTokens(select, ctx))
                                 : nullptr;
        } else {
            step.argsOrSql = std::make_shared<Translation>(translateTokens(stmt, ctx));
        }
        // The block's binds are the union of its steps' binds, in order of first appearance across
        // the steps.
        if (step.argsOrSql)
            for (const auto& b : step.argsOrSql->binds)
                if (std::find(block.binds.begin(), block.binds.end(), b) == block.binds.end())
                    block.binds.push_back(b);
        block.steps.push_back(std::move(step));
    }
    return block;
}

// Reads an optional minus and one Number token at i and leaves i just past it.
std::int64_t numberAfter(const Tokens& t, size_t& i) {
    bool negative = false;
    if (i < t.size() && t[i].is(TokenKind::Operator, "-")) {
        negative = true;
        ++i;
    }
    if (i >= t.size() || t[i].kind != TokenKind::Number)
        throw Error("CREATE SEQUENCE: a number was expected");
    // Read as the magnitude, so that the smallest negative number fits too.
    const std::string& digits = t[i].text;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    bool fits = !digits.empty();
    for (char c : digits) {
        // The test keeps magnitude * 10 + digit at most 2^63; a Number token holding a dot or an
        // exponent fails the digit test and is rejected as well.
        if (c < '0' || c > '9' || magnitude > (kMax + 1 - static_cast<unsigned>(c - '0')) / 10) {
            fits = false;
            break;
        }
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    }
    // 2^63 is accepted only with a minus sign: -9223372036854775808 fits, 9223372036854775808 does
    // not.
    if (!fits || magnitude > kMax + (negative ? 1 : 0))
        throw Error("CREATE SEQUENCE: " + std::string(negative ? "-" : "") + digits +
                    " is not a whole number from " +
                    std::to_string(std::numeric_limits<std::int64_t>::min()) + " to " +
                    std::to_string(std::numeric_limits<std::int64_t>::max()) +
                    " in: " + joinTokens(t));
    ++i;
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

Translation translateTokens(const Tokens& input, const DialectContext& ctx) {
    Tokens t;
    t.reserve(input.size());
    for (const Token& tok : input)
        if (tok.kind != TokenKind::Comment)
            t.push_back(tok);
    // Trailing semicolons are dropped, but not one directly after END; translateBlock strips that
    // one itself.
    while (!t.empty() && t.back().isPunct(';') && !(t.size() >= 2 && t[t.size() - 2].isWord("END")))
        t.pop_back();

    Translation tr;
    if (t.empty()) {
        tr.kind = Translation::Kind::Empty;
        return tr;
    }
    // DECLARE is recognized only so that it can be rejected with its own message.
    if (t[0].isWord("BEGIN") || t[0].isWord("DECLARE")) {
        if (t[0].isWord("DECLARE"))
            throw Error("DECLARE sections are not supported by this engine");
        return translateBlock(t, ctx);
    }
    if (t[0].isWord("SET") && t.size() >= 2 && t[1].isWord("ROLE")) {
        tr.kind = Translation::Kind::SetRole;
        if (t.size() < 3 || !isNamePart(t[2]))
            throw Error("SET ROLE: role name expected");
        tr.role = unquote(t[2]);
        if (t.size() == 3)
            return tr;
        // Without IDENTIFIED BY the statement must be exactly SET ROLE name; otherwise at least
        // one token must follow BY.
        if (t.size() < 6 || !t[3].isWord("IDENTIFIED") || !t[4].isWord("BY"))
            throw Error("SET ROLE: expected IDENTIFIED BY <password>");
        // Passwords are case-sensitive: the text as written, quoted or not.
        if (t.size() == 6 && t[5].kind == TokenKind::QuotedIdentifier) {
            tr.password = unquote(t[5]);
        } else {
            // An unquoted password is joined from the written spelling of its tokens with no
            // blanks: SET ROLE R IDENTIFIED BY Abc123 gives Abc123, not ABC123.
            for (size_t k = 5; k < t.size(); ++k)
                tr.password += t[k].original.empty() ? t[k].text : t[k].original;
        }
        return tr;
    }
    if (t[0].isWord("CREATE") && t.size() >= 3 && t[1].isWord("SEQUENCE")) {
        tr.kind = Translation::Kind::CreateSequence;
        size_t i = 2;
        // i ends on the last part of the sequence name; options may come in any order, and a
        // repeated START WITH or INCREMENT BY keeps the last value.
        tr.sequence = qualifiedName(t, i);
        ++i;
        while (i < t.size()) {
            if (t[i].isWord("START") && i + 1 < t.size() && t[i + 1].isWord("WITH")) {
                i += 2;
                tr.startWith = numberAfter(t, i);
            } else if (t[i].isWord("INCREMENT") && i + 1 < t.size() && t[i + 1].isWord("BY")) {
                i += 2;
                tr.incrementBy = numberAfter(t, i);
            } else if (t[i].isWord("NOCACHE") || t[i].isWord("NOCYCLE") || t[i].isWord("ORDER")) {
                ++i;
            } else {
                throw Error("CREATE SEQUENCE: unsupported option " + t[i].text);
            }
        }
        return tr;
    }
    Rewriter rw{ctx, t[0].isWord("CREATE")};
    Tokens out = collateTextItems(rw.rewrite(t));
    // Any semicolon still present means more than one statement, since the trailing ones were
    // removed before rewriting.
    for (const Token& tok : out)
        if (tok.isPunct(';'))
            throw Error("only one statement can be run at a time");
    collectBinds(out, tr.binds);
    tr.sql = joinTokens(out);
    return tr;
}

} // namespace

// The comparison is exact and case-sensitive, so callers pass an upper-cased name.
bool isHostSchema(std::string_view upperName) {
    return std::any_of(kSchemas.begin(), kSchemas.end(),
                       [&](const char* s) { return upperName == s; });
}

// A tokenizer error propagates unchanged, before any translation is tried.
Translation translate(std::string_view oracleText, const DialectContext& context) {
    return translateTokens(tokenize(oracleText), context);
}

} // namespace vorna::engine
