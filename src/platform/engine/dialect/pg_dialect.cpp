/*
 * Translates one Oracle statement, or a BEGIN ... END block, into SQL for the server.
 * translatePostgres tokenizes the text, drops comments and trailing semicolons, then either splits
 * a block into steps (translateBlock) or hands the tokens to translateOne. There a PgRewriter
 * builds its per-token tables in the constructor (matching parentheses, select-list items, FROM
 * subqueries without an alias, lone routine arguments), and run() makes one pass in which one()
 * may consume several tokens. finish then rejects any remaining ';' and turns binds into $n,
 * recording which binds stand alone as routine arguments.
 */
#include "pg_dialect.h"

#include "platform/engine/error.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace vorna::engine {

namespace {

using Tokens = std::vector<Token>;
// Marks "no index": an unclosed '(' in match_, and "no routine call" for routineCallAt. As the
// largest size_t it never equals a real position.
constexpr size_t kNone = static_cast<size_t>(-1);

Token ident(std::string t) {
    return {TokenKind::Identifier, std::move(t)};
}
Token punct(char c) {
    return {TokenKind::Punct, std::string(1, c)};
}
// Builds a text literal from raw characters, doubling each quote: O'K becomes 'O''K', and ""
// becomes the two-quote literal ''.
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

// "NOME" is the name NOME in Oracle, which the server spells nome.
Token serverName(const Token& t) {
    // Token text keeps its quotes. A quoted name with any lowercase letter is left as written;
    // otherwise its capitals are lowered, so "NOME" becomes "nome" while "Nome" is unchanged.
    if (t.kind != TokenKind::QuotedIdentifier)
        return t;
    if (std::any_of(t.text.begin(), t.text.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return t;
    std::string lower = t.text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return {TokenKind::QuotedIdentifier, lower};
}

// Functions whose Oracle rules differ from the server's built-ins of the same name.
bool isEngineFunction(const std::string& name) {
    // The lookup is an exact, case-sensitive match against these nine names.
    static constexpr std::array<std::string_view, 9> names = {
        "INSTR", "LTRIM", "REPLACE", "ROUND", "RTRIM", "SUBSTR", "TO_CHAR", "TO_DATE", "TRUNC"};
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Keeps the statement's tokens with side tables indexed by token position. The constructor fills
// every table before run() reads them.
class PgRewriter {
public:
    // `routineCallAt`: the token that names the routine a block's call step runs.
    PgRewriter(Tokens tokens, const DialectContext& ctx, size_t routineCallAt = kNone)
        : t_(std::move(tokens)), match_(t_.size(), kNone), ctx_(ctx) {
        // A stack of open '(' positions. A ')' with nothing open is ignored, and a '(' that is
        // never closed keeps kNone, so later code checks match_ before jumping over a group.
        std::vector<size_t> open;
        for (size_t i = 0; i < t_.size(); ++i) {
            if (t_[i].isPunct('('))
                open.push_back(i);
            else if (t_[i].isPunct(')') && !open.empty()) {
                match_[open.back()] = i;
                open.pop_back();
            }
        }
        // Must follow the matching loop, because markClauses reads match_ to find the ')' that
        // closes a subquery.
        markClauses();
        // ddl_ limits the type rewrites (DATE, NUMBER, VARCHAR2, CLOB) and the index-name rule to
        // CREATE and ALTER statements.
        ddl_ = !t_.empty() && (t_[0].isWord("CREATE") || t_[0].isWord("ALTER"));
        sequence_ = t_.size() > 1 && t_[0].isWord("CREATE") && t_[1].isWord("SEQUENCE");
        // The token after the routine's name should be its '('; markArguments returns without
        // effect if it is not.
        if (routineCallAt != kNone && routineCallAt + 1 < t_.size())
            markArguments(routineCallAt + 1);
    }

    // Binds that stand alone as a routine's argument.
    const std::set<std::string>& untypedBinds() const { return untyped_; }

    Tokens run() {
        Tokens out;
        out.reserve(t_.size() + 8);
        range(0, t_.size(), out);
        return out;
    }

private:
    // The state of one parenthesis level: inside a select list, inside a FROM list, or elsewhere.
    enum class Clause { Other, Select, From };

    bool isRoutine(const std::string& upperName) const {
        // isRoutine is an optional callback. When it is empty, no name counts as a routine by
        // lookup.
        return ctx_.isRoutine && ctx_.isRoutine(upperName);
    }

    // The server takes an untyped parameter as the type the routine declares; a typed one
    // (a whole number sent as bigint) would have to match it exactly.
    void markArguments(size_t open) {
        if (open >= t_.size() || !t_[open].isPunct('(') || match_[open] == kNone)
            return;
        const size_t close = match_[open];
        // A nested group is skipped whole, so only top-level arguments are marked. In P(:a, F(:b),
        // 7), :a and 7 are marked but :b is not.
        for (size_t k = open + 1; k < close; ++k) {
            if (t_[k].isPunct('(') && match_[k] != kNone) {
                k = match_[k];
                continue;
            }
            // An argument is "alone" when it is a single token between '(' or ',' and ',' or the
            // closing ')'. Here k is above open and k + 1 is at most close, so both neighbours
            // exist.
            const bool alone = (t_[k - 1].isPunct('(') || t_[k - 1].isPunct(',')) &&
                               (t_[k + 1].isPunct(',') || k + 1 == close);
            if (alone && t_[k].kind == TokenKind::Bind)
                untyped_.insert(t_[k].text.substr(1));
            else if (alone && t_[k].kind == TokenKind::Number)
                untypedNumber_[k] = true; // sent as '12', which reads as any type
        }
    }

    // Which tokens stand in a select list (where a lone USER or SYSDATE is an item that keeps
    // its name) and which subqueries in FROM lack the alias the server requires.
    void markClauses() {
        selectItem_.assign(t_.size(), false);
        aliasAfter_.assign(t_.size(), false);
        std::vector<Clause> clause{Clause::Other};
        for (size_t i = 0; i < t_.size(); ++i) {
            const Token& t = t_[i];
            if (t.isPunct('(')) {
                // A subquery is a '(' directly followed by SELECT while the enclosing level is in
                // a FROM list, that is after SELECT ... FROM or after any JOIN.
                const bool subquery = clause.back() == Clause::From && i + 1 < t_.size() &&
                                      t_[i + 1].isWord("SELECT") && match_[i] != kNone;
                // If no alias follows the subquery's ')', that ')' is flagged so one() appends
                // one: FROM (SELECT 1 FROM DUAL) WHERE becomes ... ) VORNA_SUBQUERY_1 WHERE.
                if (subquery && !hasAlias(match_[i] + 1))
                    aliasAfter_[match_[i]] = true;
                // Each '(' opens a new level set to Other, so a subquery's own SELECT changes that
                // level and not the outer one.
                clause.push_back(Clause::Other);
                continue;
            }
            if (t.isPunct(')')) {
                if (clause.size() > 1)
                    clause.pop_back();
                continue;
            }
            // FROM switches to From only while in a select list, so the FROM of DELETE FROM t
            // leaves the level as Other.
            if (t.isWord("SELECT"))
                clause.back() = Clause::Select;
            else if ((t.isWord("FROM") && clause.back() == Clause::Select) || t.isWord("JOIN"))
                clause.back() = Clause::From;
            else if (t.isWord("WHERE") || t.isWord("GROUP") || t.isWord("ORDER") ||
                     t.isWord("HAVING") || t.isWord("UNION") || t.isWord("MINUS") ||
                     t.isWord("INTERSECT") || t.isWord("ON") || t.isWord("CONNECT"))
                clause.back() = Clause::Other;
            // The flag is set after the keyword has updated the level, so SELECT itself counts as
            // a select item and FROM does not.
            selectItem_[i] = clause.back() == Clause::Select;
        }
    }

    bool hasAlias(size_t i) const {
        // An alias is a quoted name, AS, or a plain identifier that is not one of the clause words
        // below. Punctuation or the end of the tokens means there is no alias.
        if (i >= t_.size())
            return false;
        if (t_[i].kind == TokenKind::QuotedIdentifier || t_[i].isWord("AS"))
            return true;
        static constexpr std::array<std::string_view, 22> notAlias = {
            "CONNECT", "CROSS",     "EXCEPT", "FETCH", "FOR",   "FULL",  "GROUP",  "HAVING",
            "INNER",   "INTERSECT", "JOIN",   "LEFT",  "LIMIT", "MINUS", "OFFSET", "ON",
            "ORDER",   "RIGHT",     "START",  "UNION", "USING", "WHERE"};
        return t_[i].kind == TokenKind::Identifier &&
               std::find(notAlias.begin(), notAlias.end(), t_[i].text) == notAlias.end();
    }

    void range(size_t begin, size_t end, Tokens& out) {
        // one() returns the last index it consumed, and the loop's ++i steps past it.
        for (size_t i = begin; i < end; ++i)
            i = one(i, end, out);
    }

    // Rewrites the token at i (and what belongs to it); returns the last index it used.
    size_t one(size_t i, size_t end, Tokens& out) {
        const Token& t = t_[i];
        // prev is the last token already emitted, not the source token. The checks on prev
        // therefore see rewritten text.
        const Token* prev = out.empty() ? nullptr : &out.back();
        const Token* next = i + 1 < end ? &t_[i + 1] : nullptr;
        // call means the next token is a '(' that has a matching ')'.
        const bool call = next && next->isPunct('(') && match_[i + 1] != kNone;
        if (t.kind == TokenKind::String && t.text == "''") {
            out.push_back(ident("NULL")); // Oracle: the empty text is NULL
            return i;
        }
        if (t.kind == TokenKind::QuotedIdentifier) {
            out.push_back(serverName(t));
            return i;
        }
        // A number marked by markArguments is sent as text, so 12 becomes '12'.
        if (t.kind == TokenKind::Number && untypedNumber_[i]) {
            out.push_back(str(t.text));
            return i;
        }
        if (t.isPunct(')') && aliasAfter_[i]) {
            out.push_back(t);
            // The alias numbers come from a counter in this rewriter, starting at
            // VORNA_SUBQUERY_1.
            out.push_back(ident("VORNA_SUBQUERY_" + std::to_string(++aliases_)));
            return i;
        }
        // A name after a '.' is a column or member and is copied as is. The exception is ROWID
        // that is not a call: E.ROWID becomes E.CTID.
        if (t.kind != TokenKind::Identifier || (prev && prev->isPunct('.'))) {
            // ALIAS.ROWID: the server's row address of that table.
            out.push_back(t.isWord("ROWID") && prev && !call ? ident("CTID") : t);
            return i;
        }
        // CREATE INDEX [IF NOT EXISTS] SCHEMA.NAME ON ...: the server puts an index in the
        // schema of its table and takes no schema before its name.
        const bool indexName =
            ddl_ && prev &&
            (prev->isWord("INDEX") ||
             (prev->isWord("EXISTS") && out.size() >= 4 && out[out.size() - 4].isWord("INDEX")));
        // Emits only the part after the dot and consumes both tokens, so CREATE INDEX APP.IX ON
        // becomes CREATE INDEX IX ON.
        if (indexName && next && next->isPunct('.') && i + 2 < end && isNamePart(t_[i + 2])) {
            out.push_back(t_[i + 2].kind == TokenKind::Identifier ? t_[i + 2]
                                                                  : serverName(t_[i + 2]));
            return i + 2;
        }
        // NAME.NEXTVAL, SCHEMA.NAME.CURRVAL
        size_t j = i;
        std::string qualified = t.text;
        while (j + 2 < end && t_[j + 1].isPunct('.') && isNamePart(t_[j + 2])) {
            const std::string part = t_[j + 2].kind == TokenKind::Identifier
                                         ? t_[j + 2].text
                                         : serverName(t_[j + 2]).text;
            if (part == "NEXTVAL" || part == "CURRVAL") {
                out.push_back(ident(part == "NEXTVAL" ? "NEXTVAL" : "CURRVAL"));
                out.push_back(punct('('));
                out.push_back(str(qualified));
                out.push_back(punct(')'));
                return j + 2;
            }
            qualified += "." + part;
            j += 2;
        }
        // OWNER.NAME or OWNER.PACKAGE.NAME of a routine: three parts and parentheses can be
        // nothing else; otherwise the context tells a routine from SCHEMA.TABLE[.COLUMN].
        if (const size_t parts = (j - i) / 2 + 1; parts == 2 || parts == 3) {
            const bool callAfter = j + 1 < end && t_[j + 1].isPunct('(') && match_[j + 1] != kNone;
            // A routine without parentheses gets an empty "()". With parentheses, the arguments
            // are marked now and then copied by the caller's loop after index j. They are still
            // ahead in the pass, so their marks take effect.
            if ((callAfter && parts == 3) || isRoutine(qualified)) {
                out.push_back(ident(pgRoutineName(qualified)));
                if (callAfter) {
                    markArguments(j + 1);
                } else {
                    out.push_back(punct('('));
                    out.push_back(punct(')'));
                }
                return j;
            }
        }
        // wholeItem means the token is a whole select item, between SELECT or ',' and FROM or ','.
        // In that case the rewrite is followed by the quoted Oracle name as its alias: SELECT
        // SYSDATE FROM DUAL becomes SELECT VORNA_ENGINE.SYSDATE() "SYSDATE" FROM DUAL.
        const bool wholeItem = selectItem_[i] && prev &&
                               (prev->isWord("SELECT") || prev->isPunct(',')) && next &&
                               (next->isWord("FROM") || next->isPunct(','));
        if (t.text == "SYSDATE" && !call) {
            // The server's clock, one instant per statement, shifted by the offset setting.
            out.push_back(ident("VORNA_ENGINE.SYSDATE"));
            out.push_back(punct('('));
            out.push_back(punct(')'));
            if (wholeItem)
                out.push_back({TokenKind::QuotedIdentifier, "\"SYSDATE\""});
            return i;
        }
        // USER is kept when it qualifies a name (USER.X) or is itself an alias (AS USER).
        if (t.text == "USER" && !call && !(next && next->isPunct('.')) &&
            !(prev && prev->isWord("AS"))) {
            out.push_back(ident("VORNA_ENGINE.SESSION_USER_NAME"));
            out.push_back(punct('('));
            out.push_back(punct(')'));
            if (wholeItem)
                out.push_back({TokenKind::QuotedIdentifier, "\"USER\""});
            return i;
        }
        // A ROWID that follows a dot was already handled above, so only a lone ROWID reaches this
        // point.
        if (t.text == "ROWID" && !call) {
            // The server's row address, as text; a lone item keeps Oracle's column name.
            for (Token part :
                 {ident("CAST"), punct('('), ident("CTID"), ident("AS"), ident("TEXT"), punct(')')})
                out.push_back(std::move(part));
            if (wholeItem)
                out.push_back({TokenKind::QuotedIdentifier, "\"ROWID\""});
            return i;
        }
        if (t.text == "NVL" && call) {
            out.push_back(ident("COALESCE"));
            return i;
        }
        if (t.text == "MINUS") {
            out.push_back(ident("EXCEPT"));
            return i;
        }
        // Only at the start of the statement: DELETE t becomes DELETE FROM t. The check on next
        // keeps an existing FROM from being doubled.
        if (t.text == "DELETE" && i == 0 && next && !next->isWord("FROM")) {
            out.push_back(t);
            out.push_back(ident("FROM"));
            return i;
        }
        // decode consumes everything up to the matching ')'.
        if (t.text == "DECODE" && call)
            return decode(i + 1, out);
        // TRIM(...) becomes NULLIF(TRIM(...), ''). The server returns '' for TRIM('  '), and
        // Oracle treats that as NULL. Returning close means the original parentheses are replaced
        // by the ones emitted here.
        if (t.text == "TRIM" && call) {
            const size_t close = match_[i + 1];
            out.push_back(ident("NULLIF"));
            out.push_back(punct('('));
            out.push_back(t);
            out.push_back(punct('('));
            trimArguments(i + 2, close, out);
            out.push_back(punct(')'));
            out.push_back(punct(','));
            out.push_back(str(""));
            out.push_back(punct(')'));
            return close;
        }
        // Only the name changes here; the parentheses and arguments follow through the caller's
        // loop.
        if (call && isEngineFunction(t.text)) {
            out.push_back(ident("VORNA_ENGINE." + t.text));
            return i;
        }
        // DATE 'literal' is left alone. Other DATE words become TIMESTAMP(0), with zero fractional
        // digits.
        if (ddl_ && !call && t.text == "DATE" && !(next && next->kind == TokenKind::String)) {
            // Oracle's DATE holds the time of day, to the second.
            out.push_back(ident("TIMESTAMP"));
            out.push_back(punct('('));
            out.push_back({TokenKind::Number, "0"});
            out.push_back(punct(')'));
            return i;
        }
        if (ddl_ && t.text == "NUMBER") {
            out.push_back(ident("NUMERIC"));
            return i;
        }
        if (ddl_ && (t.text == "VARCHAR2" || t.text == "NVARCHAR2")) {
            // A text column sorts in Portuguese, as the file engine's ORDER BY does. ICU's
            // collation is deterministic: = and LIKE still compare the characters exactly.
            const bool column = prev && isNamePart(*prev) && !prev->isWord("AS");
            out.push_back(ident("VARCHAR"));
            if (!column)
                return i;
            size_t last = i;
            // With a length, the parentheses are copied unchanged from the source and COLLATE goes
            // after them: NAME VARCHAR2(40) becomes NAME VARCHAR(40) COLLATE followed by the
            // quoted collation.
            if (call) {
                last = match_[i + 1];
                out.insert(out.end(), t_.begin() + static_cast<long>(i) + 1,
                           t_.begin() + static_cast<long>(last) + 1);
            }
            out.push_back(ident("COLLATE"));
            out.push_back(
                {TokenKind::QuotedIdentifier, std::string("\"") + kServerTextCollation + "\""});
            return last;
        }
        if (ddl_ && t.text == "CLOB") {
            out.push_back(ident("TEXT"));
            return i;
        }
        // These sequence options are dropped by emitting nothing.
        if (sequence_ && (t.text == "NOCACHE" || t.text == "ORDER" || t.text == "NOORDER"))
            return i;
        if (sequence_ && t.text == "NOCYCLE") {
            out.push_back(ident("NO"));
            out.push_back(ident("CYCLE"));
            return i;
        }
        out.push_back(t);
        return i;
    }

    // TRIM's [LEADING | TRAILING | BOTH] [c] FROM s, with c checked to be one character (the
    // server would trim any of several, where Oracle refuses them).
    void trimArguments(size_t begin, size_t end, Tokens& out) {
        size_t from = kNone;
        // Finds the first FROM at the top level of the argument list, skipping nested groups.
        for (size_t k = begin; k < end && from == kNone; ++k) {
            if (t_[k].isPunct('(') && match_[k] != kNone)
                k = match_[k];
            else if (t_[k].isWord("FROM"))
                from = k;
        }
        size_t start = begin;
        // A mode word is taken only when FROM is present. When it is absent, the short-circuit
        // also keeps t_[start] from being read for an empty TRIM().
        if (from != kNone && (t_[start].isWord("LEADING") || t_[start].isWord("TRAILING") ||
                              t_[start].isWord("BOTH")))
            out.push_back(t_[start++]);
        // With no FROM, as in TRIM(s), or no character, as in TRIM(LEADING FROM s), the rest is
        // copied.
        if (from == kNone || start == from)
            return range(start, end, out);
        // TRIM(LEADING 'x' FROM s) becomes TRIM(LEADING VORNA_ENGINE.TRIM_CHARACTER('x') FROM s).
        out.push_back(ident("VORNA_ENGINE.TRIM_CHARACTER"));
        out.push_back(punct('('));
        range(start, from, out);
        out.push_back(punct(')'));
        range(from, end, out);
    }

    // DECODE(x, a1, r1, ..., [default]) -> CASE WHEN x IS NOT DISTINCT FROM a1 THEN r1 ... END:
    // NULL matches NULL. As in Oracle the result takes the type of r1: when r1 is written as a
    // text, a number or NULL (text), the later results are converted to it (numbers to text as
    // Oracle writes them), so that the server does not read 'um' as a number because another
    // result is one.
    size_t decode(size_t open, Tokens& out) {
        const size_t close = match_[open];
        std::vector<std::pair<size_t, size_t>> args;
        size_t start = open + 1;
        // Splits the list at top-level commas into half-open ranges [first, second) of token
        // indexes.
        for (size_t k = open + 1; k < close; ++k) {
            if (t_[k].isPunct('(') && match_[k] != kNone)
                k = match_[k];
            else if (t_[k].isPunct(',')) {
                args.emplace_back(start, k);
                start = k + 1;
            }
        }
        args.emplace_back(start, close);
        // At least x, a1 and r1 are needed.
        if (args.size() < 3)
            throw Error("DECODE: pelo menos três argumentos são esperados");
        // A literal is an argument of exactly one token that is a string, a number or NULL.
        auto literal = [&](size_t n) -> const Token* {
            const Token& only = t_[args[n].first];
            return args[n].second == args[n].first + 1 &&
                           (only.kind == TokenKind::String || only.kind == TokenKind::Number ||
                            only.isWord("NULL"))
                       ? &only
                       : nullptr;
        };
        const char* resultType = nullptr;
        // The result type comes from r1 (args[2]): NUMERIC for a number, and TEXT for a string or
        // NULL.
        if (const Token* first = literal(2))
            resultType = first->kind == TokenKind::Number ? "NUMERIC" : "TEXT";
        auto arg = [&](size_t n) {
            out.push_back(punct('('));
            range(args[n].first, args[n].second, out);
            out.push_back(punct(')'));
        };
        auto result = [&](size_t n) {
            const Token* written = literal(n);
            // Results are left as written when r1 is not a literal, for r1 itself, and for text or
            // NULL literals. Number literals and other expressions are converted.
            if (!resultType || n == 2 || (written && written->kind != TokenKind::Number))
                return arg(n); // a text or NULL literal takes the type of the others
            if (std::string_view(resultType) == "TEXT") { // numbers written as Oracle does
                out.push_back(ident("VORNA_ENGINE.TEXT_OF"));
                out.push_back(punct('('));
                arg(n);
                out.push_back(punct(')'));
                return;
            }
            out.push_back(ident("CAST"));
            out.push_back(punct('('));
            arg(n);
            out.push_back(ident("AS"));
            out.push_back(ident(resultType));
            out.push_back(punct(')'));
        };
        out.push_back(ident("CASE"));
        size_t n = 1;
        // Arguments are taken in pairs starting at index 1, and a leftover last argument becomes
        // ELSE. With 4 arguments there is one WHEN (1, 2), and args[3] is the ELSE. DECODE(c, 1,
        // 'um', 2, 2) gives ... THEN ('um') WHEN (c) IS NOT DISTINCT FROM (2) THEN
        // VORNA_ENGINE.TEXT_OF((2)) END.
        for (; n + 1 < args.size(); n += 2) {
            out.push_back(ident("WHEN"));
            arg(0);
            out.push_back(ident("IS"));
            out.push_back(ident("NOT"));
            out.push_back(ident("DISTINCT"));
            out.push_back(ident("FROM"));
            arg(n);
            out.push_back(ident("THEN"));
            result(n + 1);
        }
        if (n < args.size()) {
            out.push_back(ident("ELSE"));
            result(n);
        }
        out.push_back(ident("END"));
        return close;
    }

    Tokens t_;
    // For each '(' the index of its ')', or kNone. The other entries also stay kNone.
    std::vector<size_t> match_;
    std::vector<bool> selectItem_;
    std::vector<bool> aliasAfter_;
    int aliases_ = 0;
    bool ddl_ = false;
    bool sequence_ = false;
    // A reference: the context must outlive the rewriter.
    const DialectContext& ctx_;
    std::set<std::string> untyped_;
    // Sized from t_, which works because t_ is declared earlier and so is already filled when this
    // initializer runs.
    std::vector<bool> untypedNumber_ = std::vector<bool>(t_.size(), false);
};

// Binds become $1, $2 ... (in order of first appearance, or as numbered for a routine body).
Translation finish(Tokens out, const std::set<std::string>& untyped, bool positionalBinds) {
    Translation tr;
    for (Token& tok : out) {
        // Trailing semicolons are removed before this point, so any ';' left means a second
        // statement.
        if (tok.isPunct(';'))
            throw Error("only one statement can be run at a time");
        if (tok.kind != TokenKind::Bind)
            continue;
        const std::string name = tok.text.substr(1);
        // In a routine body, :1 is written as $1 unchanged, and a name that is not all digits is
        // refused.
        if (positionalBinds) {
            if (name.empty() ||
                !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                throw Error("a routine's body names its arguments :1, :2, ..., not :" + name);
            tok.text = "$" + name;
            continue;
        }
        // Otherwise binds are numbered by first appearance: :B, :A, :B becomes $1, $2, $1 with
        // binds [B, A]. untypedBinds stays parallel to binds.
        auto at = std::find(tr.binds.begin(), tr.binds.end(), name);
        if (at == tr.binds.end()) {
            at = tr.binds.insert(tr.binds.end(), name);
            tr.untypedBinds.push_back(untyped.count(name) > 0);
        }
        tok.text = "$" + std::to_string(at - tr.binds.begin() + 1);
    }
    tr.sql = joinTokens(out);
    return tr;
}

Translation translateOne(Tokens t, const DialectContext& ctx, bool positionalBinds,
                         size_t routineCallAt = kNone) {
    PgRewriter rewriter(std::move(t), ctx, routineCallAt);
    Tokens out = rewriter.run();
    // untypedBinds is read only after run(), because one() can mark more routine arguments during
    // the pass.
    return finish(std::move(out), rewriter.untypedBinds(), positionalBinds);
}

// BEGIN stmt; stmt; ... END; as its statements, run in order by the statement (all or nothing).
Translation translateBlock(const Tokens& t, const DialectContext& ctx) {
    // The caller passes a non-empty token list, so t[0] exists.
    if (t[0].isWord("DECLARE"))
        throw Error("DECLARE sections are not supported by this engine");
    size_t end = t.size();
    while (end > 0 && t[end - 1].isPunct(';'))
        --end;
    if (end == 0 || !t[end - 1].isWord("END"))
        throw Error("anonymous block without END");
    --end;
    Translation block;
    block.kind = Translation::Kind::Block;
    // Starts at 1 to skip BEGIN. Each statement ends at a ';' at parenthesis depth 0.
    for (size_t i = 1; i < end;) {
        size_t stop = i;
        for (int depth = 0; stop < end && !(depth == 0 && t[stop].isPunct(';')); ++stop) {
            if (t[stop].isPunct('('))
                ++depth;
            else if (t[stop].isPunct(')'))
                --depth;
        }
        Tokens stmt(t.begin() + static_cast<long>(i), t.begin() + static_cast<long>(stop));
        i = stop + 1;
        // Empty statements and NULL; produce no step.
        if (stmt.empty() || (stmt.size() == 1 && stmt[0].isWord("NULL")))
            continue;
        static constexpr std::array<std::string_view, 6> dml = {"SELECT", "INSERT", "UPDATE",
                                                                "DELETE", "MERGE",  "WITH"};
        const bool isDml = std::any_of(dml.begin(), dml.end(),
                                       [&](std::string_view w) { return stmt[0].isWord(w); });
        Translation::Step step;
        // A statement that starts with a name but not a DML keyword is a procedure call. Its
        // dotted name is unquoted and upper-cased, and it may be followed only by a parenthesised
        // list ending in ')'.
        if (!isDml && isNamePart(stmt[0])) {
            // A procedure call: SELECT routine(arguments), the routine returning nothing.
            size_t k = 0;
            std::string name = unquote(stmt[0]);
            while (k + 2 < stmt.size() && stmt[k + 1].isPunct('.') && isNamePart(stmt[k + 2])) {
                name += "." + unquote(stmt[k + 2]);
                k += 2;
            }
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ++k;
            if (k < stmt.size() && (!stmt[k].isPunct('(') || !stmt.back().isPunct(')')))
                throw Error("cannot run statement in block: " + joinTokens(stmt));
            Tokens call{ident("SELECT"), ident(pgRoutineName(name))};
            if (k < stmt.size())
                call.insert(call.end(), stmt.begin() + static_cast<long>(k), stmt.end());
            else {
                call.push_back(punct('('));
                call.push_back(punct(')'));
            }
            // 1 is the index of the routine name in call, so its lone arguments are marked
            // untyped. Each step numbers its own binds, and block.binds collects the distinct
            // names in order of first appearance.
            step.argsOrSql =
                std::make_shared<Translation>(translateOne(std::move(call), ctx, false, 1));
        } else {
            step.argsOrSql =
                std::make_shared<Translation>(translateOne(std::move(stmt), ctx, false));
        }
        for (const auto& b : step.argsOrSql->binds)
            if (std::find(block.binds.begin(), block.binds.end(), b) == block.binds.end())
                block.binds.push_back(b);
        block.steps.push_back(std::move(step));
    }
    return block;
}

} // namespace

std::string pgRoutineName(const std::string& upperQualifiedName) {
    // Only the second dot changes: A.B stays, A.B.C becomes A.B$C, and A.B.C.D becomes A.B$C.D.
    const size_t first = upperQualifiedName.find('.');
    const size_t second =
        first == std::string::npos ? first : upperQualifiedName.find('.', first + 1);
    if (second == std::string::npos)
        return upperQualifiedName;
    std::string name = upperQualifiedName;
    name[second] = '$';
    return name;
}

Translation translatePostgres(std::string_view oracleText, const DialectContext& context,
                              bool positionalBinds) {
    Tokens t;
    for (Token& tok : tokenize(oracleText))
        if (tok.kind != TokenKind::Comment)
            t.push_back(std::move(tok));
    // Trailing semicolons are removed, except one directly after END: END;; keeps END;.
    while (!t.empty() && t.back().isPunct(';') && !(t.size() >= 2 && t[t.size() - 2].isWord("END")))
        t.pop_back();

    Translation tr;
    if (t.empty()) {
        // Text that held only comments or semicolons gives an Empty translation.
        tr.kind = Translation::Kind::Empty;
        return tr;
    }
    if (t[0].isWord("BEGIN") || t[0].isWord("DECLARE"))
        return translateBlock(t, context);
    if (t[0].isWord("SET") && t.size() >= 2 && t[1].isWord("ROLE")) {
        // The role and password are read as the embedded engine reads them.
        return translate(oracleText, DialectContext{});
    }
    return translateOne(std::move(t), context, positionalBinds);
}

} // namespace vorna::engine
