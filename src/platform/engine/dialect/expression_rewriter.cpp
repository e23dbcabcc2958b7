/*
 * Rewrites a token stream so each arithmetic expression becomes one VORNA_CALC call with a postfix
 * program, and rewrites TRIM(... FROM ...) and some DECODE calls on the way. The constructor pairs
 * every '(' with its ')' and every CASE with its END in match_. run calls level, which copies
 * tokens that cannot start an operand and parses each expression by recursive descent (additive,
 * multiplicative, unary, primary) into a tree in nodes_; emit then turns the tree back into
 * tokens, using build, chain and join to make Fragments and call to wrap them. Parenthesised
 * contents, CASE bodies and function arguments are rewritten by nested level calls with the depth
 * raised by one. With `arithmetic` false only || is turned into calls; signs, * and / are copied
 * as they are.
 */
#include "expression_rewriter.h"

#include "calc_call.h"
#include "platform/engine/error.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <string_view>

namespace vorna::engine {

namespace {

using Tokens = std::vector<Token>;
// Marks a bracket or CASE with no partner in match_, and a missing child in Node.
constexpr size_t kNone = static_cast<size_t>(-1);
// SQLite refuses expressions nested deeper than 1000; fail before our own stack does.
constexpr int kMaxNesting = 1000;
// A literal with more significant digits than a double keeps travels as text.
constexpr int kDoubleDigits = 15;

// Words that are never an operand: a sign after one of them is unary, and an expression stops
// before one of them.
bool isKeyword(const Token& t) {
    // binary_search needs the array sorted, and the static_assert checks it at compile time, so a
    // new word must go in alphabetical order with the size raised. The comparison is exact, so
    // only upper-case spellings match.
    static constexpr std::array<std::string_view, 63> words = {
        "ALL",       "AND",    "ANY",       "AS",      "ASC",       "BETWEEN",   "BY",
        "COLLATE",   "CROSS",  "DEFAULT",   "DELETE",  "DESC",      "DISTINCT",  "ELSE",
        "END",       "ESCAPE", "EXCEPT",    "EXISTS",  "FETCH",     "FOLLOWING", "FROM",
        "FULL",      "GLOB",   "GROUP",     "HAVING",  "IN",        "INNER",     "INSERT",
        "INTERSECT", "INTO",   "IS",        "ISNULL",  "JOIN",      "LEFT",      "LIKE",
        "LIMIT",     "MATCH",  "NOT",       "NOTNULL", "NULLS",     "OFFSET",    "ON",
        "OR",        "ORDER",  "OUTER",     "OVER",    "PARTITION", "PRECEDING", "PRIOR",
        "REGEXP",    "RETURN", "RETURNING", "RIGHT",   "SELECT",    "SET",       "THEN",
        "UNION",     "UPDATE", "USING",     "VALUES",  "WHEN",      "WHERE",     "WITH"};
    static_assert(std::is_sorted(words.begin(), words.end()));
    return t.kind == TokenKind::Identifier &&
           std::binary_search(words.begin(), words.end(), std::string_view(t.text));
}

bool isNamePart(const Token& t) {
    // Parts of a dotted name such as schema.package.function: a non-keyword identifier or a quoted
    // one.
    return (t.kind == TokenKind::Identifier && !isKeyword(t)) ||
           t.kind == TokenKind::QuotedIdentifier;
}

Token punct(char c) {
    return {TokenKind::Punct, std::string(1, c)};
}

// Counts mantissa digits without leading zeros, skipping '.', signs and other non-digits, and
// stops at an exponent: "0.00120" gives 3, "1.5e300" gives 2, "1234567890123456" gives 16.
int significantDigits(const std::string& number) {
    int count = 0;
    bool leading = true;
    for (char c : number) {
        if (c == 'e' || c == 'E')
            break;
        if (c < '0' || c > '9')
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++count;
    }
    return count;
}

void append(Tokens& to, Tokens&& from) {
    // An empty target takes the whole vector instead of moving its tokens one by one.
    if (to.empty()) {
        to = std::move(from);
        return;
    }
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// Part of an arithmetic call: its postfix program and its operands.
struct Fragment {
    std::string program;
    std::vector<Tokens> operands;
};

class ExpressionRewriter {
public:
    // Brackets and CASE/END are paired with stacks, so nesting pairs innermost first; a ')' or END
    // with nothing open is ignored and an unclosed '(' or CASE keeps kNone.
    ExpressionRewriter(Tokens tokens, bool arithmetic)
        : t_(std::move(tokens)), arithmetic_(arithmetic), match_(t_.size(), kNone) {
        std::vector<size_t> parens, cases;
        for (size_t i = 0; i < t_.size(); ++i) {
            if (t_[i].isPunct('(')) {
                parens.push_back(i);
            } else if (t_[i].isPunct(')') && !parens.empty()) {
                match_[parens.back()] = i;
                parens.pop_back();
            } else if (t_[i].isWord("CASE")) {
                cases.push_back(i);
            } else if (t_[i].isWord("END") && !cases.empty()) {
                match_[cases.back()] = i;
                cases.pop_back();
            }
        }
    }

    Tokens run() {
        Tokens out;
        out.reserve(t_.size());
        level(0, t_.size(), out, 0);
        return out;
    }

private:
    // An expression tree; leaves hold their (already rewritten) tokens.
    struct Node {
        char op = 0; // 0: leaf; 'n': negation; otherwise the binary operator
        size_t left = kNone, right = kNone;
        Tokens leaf;
        bool parenthesised = false; // written in parentheses: kept when it stands alone
    };

    // Copies [i, end) rewriting every expression in it.
    void level(size_t i, size_t end, Tokens& out, int depth) {
        // Each expression's nodes are dropped once it has been emitted. Nested level calls made
        // from primary truncate only to their own starting size, which lies above every node the
        // enclosing expression already holds, so those indices stay valid.
        while (i < end) {
            if (startsOperand(i)) {
                const size_t first = nodes_.size();
                const size_t root = additive(i, end, depth);
                emit(root, out);
                nodes_.resize(first); // this expression's nodes are done with
            } else {
                // Tokens are moved out of t_, so each token is consumed exactly once.
                out.push_back(std::move(t_[i]));
                ++i;
            }
        }
    }

    bool isSign(size_t i) const {
        return t_[i].is(TokenKind::Operator, "-") || t_[i].is(TokenKind::Operator, "+");
    }

    // A CASE or '(' starts an operand only when its partner was found; a sign starts one only in
    // arithmetic mode, which makes "-a" a negation there.
    bool startsOperand(size_t i) const {
        const Token& t = t_[i];
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Bind:
        case TokenKind::QuotedIdentifier:
            return true;
        case TokenKind::Identifier:
            return t.text == "CASE" ? match_[i] != kNone : !isKeyword(t);
        case TokenKind::Punct:
            return t.isPunct('(') && match_[i] != kNone;
        case TokenKind::Operator:
            return arithmetic_ && isSign(i);
        default:
            return false;
        }
    }

    size_t node(char op, size_t left, size_t right) {
        Node n;
        n.op = op;
        n.left = left;
        n.right = right;
        nodes_.push_back(std::move(n));
        return nodes_.size() - 1;
    }

    size_t leaf(Tokens tokens) {
        Node n;
        n.leaf = std::move(tokens);
        nodes_.push_back(std::move(n));
        return nodes_.size() - 1;
    }

    char additiveOperator(size_t i) const {
        // || is taken in both modes; + and - only when arithmetic_ is set.
        if (t_[i].is(TokenKind::Operator, "||"))
            return '|';
        return arithmetic_ && isSign(i) ? t_[i].text[0] : 0;
    }

    char multiplicativeOperator(size_t i) const {
        if (!arithmetic_ || t_[i].kind != TokenKind::Operator)
            return 0;
        return t_[i].text == "*" || t_[i].text == "/" ? t_[i].text[0] : 0;
    }

    void expectOperand(size_t i, size_t end, size_t opAt) {
        // Fails for an operator with nothing usable after it, e.g. "a +" at the end of the range
        // or "a * FROM t".
        if (i >= end || !startsOperand(i))
            throw Error("operando ausente depois de " + t_[opAt].text);
    }

    // Left-associative: a - b - c builds ('-' ('-' a b) c), the left spine that chain later reads.
    size_t additive(size_t& i, size_t end, int depth) {
        size_t left = multiplicative(i, end, depth);
        while (i < end) {
            const char op = additiveOperator(i);
            if (!op)
                break;
            const size_t at = i++;
            expectOperand(i, end, at);
            const size_t right = multiplicative(i, end, depth);
            left = node(op, left, right);
        }
        return left;
    }

    size_t multiplicative(size_t& i, size_t end, int depth) {
        size_t left = unary(i, end, depth);
        while (i < end) {
            const char op = multiplicativeOperator(i);
            if (!op)
                break;
            const size_t at = i++;
            expectOperand(i, end, at);
            const size_t right = unary(i, end, depth);
            left = node(op, left, right);
        }
        return left;
    }

    size_t unary(size_t& i, size_t end, int depth) {
        bool negative = false;
        // Repeated signs fold into one flag: "- - a" is plain a, "- + - - a" is a negation; each
        // sign must be followed by an operand.
        while (i < end && arithmetic_ && isSign(i)) {
            negative ^= t_[i].text == "-";
            const size_t at = i++;
            expectOperand(i, end, at);
        }
        const size_t operand = primary(i, end, depth);
        return negative ? node('n', operand, kNone) : operand;
    }

    size_t primary(size_t& i, size_t end, int depth) {
        // Depth grows with each bracket, CASE or call argument list, so the parse fails before
        // SQLite's limit and before the stack runs out.
        if (depth > kMaxNesting)
            throw Error("expressão aninhada em mais de 1000 níveis");
        const Token& t = t_[i];
        if (t.isPunct('(')) {
            const size_t close = match_[i];
            if (close == kNone || close >= end)
                throw Error("parênteses desbalanceados");
            size_t j = i + 1;
            Tokens tokens{punct('(')};
            // When the contents are one expression that reaches the ')' exactly, that expression's
            // node is returned marked parenthesised, so "(a + b) * c" becomes a single program.
            // Anything else, e.g. "(a, b)" or a subquery, becomes a leaf whose contents are
            // rewritten by emit and level.
            if (j < close && startsOperand(j)) {
                const size_t inner = additive(j, close, depth + 1);
                if (j == close) { // a parenthesised expression: part of the enclosing one
                    i = close + 1;
                    nodes_[inner].parenthesised = true;
                    return inner;
                }
                emit(inner, tokens);
            }
            level(j, close, tokens, depth + 1);
            tokens.push_back(punct(')'));
            i = close + 1;
            return leaf(std::move(tokens));
        }
        if (t.isWord("CASE")) {
            const size_t endAt = match_[i];
            // match_ is kNone or lies beyond this range when the END is missing or outside it;
            // both are at least end here.
            if (endAt >= end)
                throw Error("CASE sem END");
            Tokens tokens{std::move(t_[i])};
            level(i + 1, endAt, tokens, depth + 1);
            tokens.push_back(std::move(t_[endAt]));
            i = endAt + 1;
            return leaf(std::move(tokens));
        }
        if (t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedIdentifier) {
            size_t last = i;
            // Collects a dotted name such as A.B.C; a '(' matched inside the range right after it
            // makes it a call whose arguments are rewritten by level.
            while (last + 2 < end && t_[last + 1].isPunct('.') && isNamePart(t_[last + 2]))
                last += 2;
            if (last + 1 < end && t_[last + 1].isPunct('(') && match_[last + 1] != kNone &&
                match_[last + 1] < end) {
                const size_t open = last + 1, close = match_[open];
                Tokens tokens;
                if (last == i && t.isWord("TRIM") && trimWithFrom(open, close, tokens, depth)) {
                    i = close + 1;
                    return leaf(std::move(tokens));
                }
                // A one-part DECODE whose first result is the bare word NULL is renamed to
                // VORNA_DECODE_TEXT before being copied.
                if (last == i && t.isWord("DECODE") && firstResultIsNull(open, close))
                    t_[i].text = "VORNA_DECODE_TEXT";
                for (size_t k = i; k <= open; ++k)
                    tokens.push_back(std::move(t_[k]));
                level(open + 1, close, tokens, depth + 1);
                tokens.push_back(std::move(t_[close]));
                i = close + 1;
                return leaf(std::move(tokens));
            }
            Tokens tokens;
            for (size_t k = i; k <= last; ++k)
                tokens.push_back(std::move(t_[k]));
            i = last + 1;
            return leaf(std::move(tokens));
        }
        // A number, string or bind becomes a one-token leaf.
        Tokens tokens{std::move(t_[i])};
        ++i;
        return leaf(std::move(tokens));
    }

    // Whether DECODE's third argument (its first result) is the word NULL.
    bool firstResultIsNull(size_t open, size_t close) const {
        // Nested brackets are skipped by jumping to their match, so only top-level commas count;
        // the third argument follows the second comma and must be NULL alone: DECODE(x, 1, NULL,
        // 'a') is true, DECODE(x, 1, NULL || 'a') is false.
        int commas = 0;
        for (size_t k = open + 1; k < close; ++k) {
            if (t_[k].isPunct('(') && match_[k] != kNone)
                k = match_[k];
            else if (t_[k].isPunct(',') && ++commas == 2)
                return k + 2 <= close && t_[k + 1].isWord("NULL") &&
                       (t_[k + 2].isPunct(',') || k + 2 == close);
        }
        return false;
    }

    // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> VORNA_TRIM('L'|'T'|'B', c, s). False for the
    // plain TRIM(s), left as it is.
    bool trimWithFrom(size_t open, size_t close, Tokens& out, int depth) {
        size_t a = open + 1;
        // Without a mode word the mode is 'B', and a mode word keeps its first letter.
        // TRIM(LEADING '0' FROM x) gives VORNA_TRIM('L', '0', x), TRIM(FROM x) gives
        // VORNA_TRIM('B', ' ', x), and a mode word with no FROM throws.
        std::string mode = "B";
        bool named = false;
        if (a < close &&
            (t_[a].isWord("LEADING") || t_[a].isWord("TRAILING") || t_[a].isWord("BOTH"))) {
            mode = t_[a].text.substr(0, 1);
            named = true;
            ++a;
        }
        size_t from = kNone;
        for (size_t k = a; k < close; ++k) {
            if (t_[k].isPunct('(') && match_[k] != kNone)
                k = match_[k];
            else if (t_[k].isWord("FROM")) {
                from = k;
                break;
            }
        }
        if (from == kNone) {
            if (named)
                throw Error("TRIM: FROM esperado depois de " + t_[a - 1].text);
            return false;
        }
        if (from + 1 >= close)
            throw Error("TRIM: texto esperado depois de FROM");
        out.push_back({TokenKind::Identifier, "VORNA_TRIM"});
        out.push_back(punct('('));
        out.push_back({TokenKind::String, "'" + mode + "'"});
        out.push_back(punct(','));
        if (a < from)
            level(a, from, out, depth + 1);
        else
            out.push_back({TokenKind::String, "' '"});
        out.push_back(punct(','));
        level(from + 1, close, out, depth + 1);
        out.push_back(punct(')'));
        return true;
    }

    bool isNumberLeaf(size_t n) const {
        const Node& node = nodes_[n];
        return node.op == 0 && node.leaf.size() == 1 && node.leaf[0].kind == TokenKind::Number;
    }

    void emit(size_t n, Tokens& out) {
        const bool parenthesised = nodes_[n].parenthesised;
        // A lone operand never becomes a call: a bracketed leaf keeps one pair of brackets, a
        // plain leaf is copied as is.
        if (nodes_[n].op == 0 && parenthesised) { // one pair, however many were written
            out.push_back(punct('('));
            append(out, std::move(nodes_[n].leaf));
            out.push_back(punct(')'));
            return;
        }
        if (nodes_[n].op == 0)
            return append(out, std::move(nodes_[n].leaf));
        // A standalone negated number literal is written as "-literal" whatever its length; inside
        // larger expressions build decides by digit count instead.
        if (nodes_[n].op == 'n' && isNumberLeaf(nodes_[n].left)) { // a negative literal
            out.push_back({TokenKind::Operator, "-"});
            return append(out, std::move(nodes_[nodes_[n].left].leaf));
        }
        if (parenthesised)
            out.push_back(punct('('));
        append(out, call(build(n)));
        if (parenthesised)
            out.push_back(punct(')'));
    }

    // Produces VORNA_CALC('program', op1, op2, ...); the program holds only '.', + - * / |, 'n'
    // and 'r', so quoting it needs no escaping.
    static Tokens call(Fragment&& f) {
        Tokens tokens{{TokenKind::Identifier, kCalcFunction},
                      punct('('),
                      {TokenKind::String, "'" + f.program + "'"}};
        for (Tokens& operand : f.operands) {
            tokens.push_back(punct(','));
            append(tokens, std::move(operand));
        }
        tokens.push_back(punct(')'));
        return tokens;
    }

    static Fragment single(Tokens tokens) {
        Fragment f{".", {}};
        f.operands.push_back(std::move(tokens));
        return f;
    }

    // A term with more than 99 operands is wrapped in its own call, which then counts as one
    // operand.
    static Fragment bounded(Fragment f) {
        return f.operands.size() > static_cast<size_t>(kMaxCalcOperands)
                   ? single(call(std::move(f)))
                   : f;
    }

    Fragment build(size_t n) {
        Node& node = nodes_[n];
        if (node.op == 0) {
            // A literal with more than 15 significant digits is passed as a string, e.g.
            // 12345678901234567890 becomes '12345678901234567890'.
            if (isNumberLeaf(n) && significantDigits(node.leaf[0].text) > kDoubleDigits)
                node.leaf[0] = {TokenKind::String, "'" + node.leaf[0].text + "'"};
            return single(std::move(node.leaf));
        }
        if (node.op == 'n') {
            // A negated short literal becomes the operand "-5" instead of the program ".n".
            if (isNumberLeaf(node.left) &&
                significantDigits(nodes_[node.left].leaf[0].text) <= kDoubleDigits) {
                Tokens tokens{{TokenKind::Operator, "-"}};
                append(tokens, std::move(nodes_[node.left].leaf));
                return single(std::move(tokens));
            }
            Fragment f = build(node.left);
            f.program += 'n';
            return f;
        }
        return chain(n);
    }

    static bool sameClass(char a, char b) {
        // + - and || share one class, * and / the other, so a chain never mixes the two
        // precedences.
        const auto additive = [](char c) { return c == '+' || c == '-' || c == '|'; };
        return additive(a) == additive(b);
    }

    // a op b op c ... of one precedence, built from the left spine of the tree.
    Fragment chain(size_t n) {
        // Example a - b + c: the spine holds the + node then the - node, the terms are (0, a),
        // ('-', b), ('+', c), and join gives the program "..-.+" with operands a, b, c. A right
        // operand of higher precedence is inlined as a term's own program: a + b * c gives
        // "...*+".
        const char cls = nodes_[n].op;
        std::vector<size_t> spine;
        size_t first = n;
        while (nodes_[first].op != 0 && nodes_[first].op != 'n' &&
               sameClass(nodes_[first].op, cls)) {
            spine.push_back(first);
            first = nodes_[first].left;
        }
        std::vector<std::pair<char, Fragment>> terms;
        terms.reserve(spine.size() + 1);
        terms.emplace_back(0, bounded(build(first)));
        for (size_t k = spine.size(); k-- > 0;)
            terms.emplace_back(nodes_[spine[k]].op, bounded(build(nodes_[spine[k]].right)));

        size_t operands = 0;
        for (const auto& term : terms)
            operands += term.second.operands.size();
        if (operands <= static_cast<size_t>(kMaxCalcOperands))
            return join(terms, 0, terms.size(), false);

        // Too many operands for one call: groups of calls.
        bool plusMinus = true, timesDivide = true, concatenation = true;
        for (size_t k = 1; k < terms.size(); ++k) {
            const char op = terms[k].first;
            plusMinus &= op == '+' || op == '-';
            timesDivide &= op == '*' || op == '/';
            concatenation &= op == '|';
        }
        std::vector<std::pair<size_t, size_t>> groups; // [begin, end) of terms
        // 98 per group leaves room in the mixed case for the previous result as one more operand.
        // A group always takes at least one term, and bounded has already capped each term at 99.
        const size_t capacity = static_cast<size_t>(kMaxCalcOperands) - 1;
        for (size_t k = 0; k < terms.size();) {
            size_t count = 0, e = k;
            while (e < terms.size() &&
                   (e == k || count + terms[e].second.operands.size() <= capacity))
                count += terms[e++].second.operands.size();
            groups.emplace_back(k, e);
            k = e;
        }
        if (plusMinus || timesDivide || concatenation) {
            // Each group on its own, the later ones starting from their own sign
            // (a - b - c = a + (-b - c)); then the groups combined, a few levels deep at most.
            const char combine = plusMinus ? '+' : timesDivide ? '*' : '|';
            std::vector<Fragment> parts;
            for (const auto& [b, e] : groups)
                parts.push_back(single(call(join(terms, b, e, b > 0))));
            return combineAll(std::move(parts), combine);
        }
        // Mixed operators (|| with + or -): strictly from the left, each group taking the
        // result so far as its first operand.
        Fragment result = join(terms, groups[0].first, groups[0].second, false);
        for (size_t g = 1; g < groups.size(); ++g) {
            // The result so far becomes one operand; with `continues` the next group's first
            // operator is applied to it, keeping strict left-to-right order.
            Fragment next = single(call(std::move(result)));
            Fragment rest = join(terms, groups[g].first, groups[g].second, false, true);
            next.program += rest.program;
            appendOperands(next, std::move(rest));
            result = std::move(next);
        }
        return result;
    }

    static void appendOperands(Fragment& to, Fragment&& from) {
        to.operands.insert(to.operands.end(), std::make_move_iterator(from.operands.begin()),
                           std::make_move_iterator(from.operands.end()));
    }

    // Terms [b, e) as one fragment. `ownSign`: the first term's operator applies to it alone
    // (- negates, / takes the reciprocal). `continues`: the first term's operator applies to
    // a value already on the stack.
    static Fragment join(std::vector<std::pair<char, Fragment>>& terms, size_t b, size_t e,
                         bool ownSign, bool continues = false) {
        // Each term's program is followed by its operator, except the first term, which gets
        // nothing, 'n' or 'r' as the flags ask.
        Fragment f;
        for (size_t k = b; k < e; ++k) {
            auto& [op, term] = terms[k];
            f.program += term.program;
            appendOperands(f, std::move(term));
            if (k == b && !continues) {
                if (ownSign && op == '-')
                    f.program += 'n';
                else if (ownSign && op == '/')
                    f.program += 'r';
            } else {
                f.program += op;
            }
        }
        return f;
    }

    static Fragment combineAll(std::vector<Fragment> parts, char op) {
        const size_t limit = static_cast<size_t>(kMaxCalcOperands);
        // More than 99 parts are combined 99 at a time into calls, and repeated until at most 99
        // remain; three parts give the program "..+.+".
        while (parts.size() > limit) {
            std::vector<Fragment> next;
            for (size_t k = 0; k < parts.size(); k += limit) {
                Fragment f;
                for (size_t m = k; m < std::min(parts.size(), k + limit); ++m) {
                    f.program += m == k ? "." : std::string(".") + op;
                    appendOperands(f, std::move(parts[m]));
                }
                next.push_back(single(call(std::move(f))));
            }
            parts = std::move(next);
        }
        Fragment f;
        for (size_t m = 0; m < parts.size(); ++m) {
            f.program += m == 0 ? "." : std::string(".") + op;
            appendOperands(f, std::move(parts[m]));
        }
        return f;
    }

    Tokens t_;
    const bool arithmetic_;
    // Holds one entry for each token of t_.
    std::vector<size_t> match_; // '(' -> its ')', CASE -> its END
    std::vector<Node> nodes_;
};

} // namespace

// A new rewriter is built for each call and consumes the given tokens.
std::vector<Token> rewriteExpressions(std::vector<Token> tokens, bool arithmetic) {
    return ExpressionRewriter(std::move(tokens), arithmetic).run();
}

} // namespace vorna::engine
