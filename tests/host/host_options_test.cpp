// Command line of vorna-host, with Qt's own arguments passed through.
#include "app/host_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace vorna::host {
namespace {

using Arguments = std::vector<std::string>;

// With no arguments every optional field stays empty and every flag false, while language starts
// at 1, the lowest number the parser accepts (zero is refused below).
TEST(HostOptionsParsing, Defaults) {
    const HostOptions options = parseHostOptions({});
    EXPECT_FALSE(options.database);
    EXPECT_FALSE(options.initOnly);
    EXPECT_FALSE(options.modal);
    EXPECT_EQ(options.language, 1);
    EXPECT_FALSE(options.screenshot);
}

// Qt's single-dash options are passed over wherever they stand: "-platform" keeps its value in
// qtPlatform, "-style" also consumes "fusion", which would otherwise be refused as a stray word
// like "solto" below, and "-reverse" takes no value.
TEST(HostOptionsParsing, ReadsEveryOptionAndSkipsQtOnes) {
    const HostOptions options =
        parseHostOptions({"--db", "x.db", "-platform", "vnc:size=1280x800", "--user", "ANA",
                          "--language", "2", "--modal", "-reverse", "--screenshot", "tela.png",
                          "-style", "fusion", "--module", "m.so"});
    EXPECT_EQ(options.database, "x.db");
    EXPECT_EQ(options.user, "ANA");
    EXPECT_EQ(options.language, 2);
    EXPECT_TRUE(options.modal);
    EXPECT_EQ(options.screenshot, "tela.png");
    EXPECT_EQ(options.module, "m.so");
    // The platform value is kept word for word, colon and equals sign included.
    EXPECT_EQ(options.qtPlatform, "vnc:size=1280x800");
}

// --help and --version each set only their own flag, so a caller can tell the two requests apart.
TEST(HostOptionsParsing, HelpAndVersionAreTheirOwnRequests) {
    EXPECT_FALSE(parseHostOptions({}).version);
    const HostOptions version = parseHostOptions({"--version"});
    EXPECT_TRUE(version.version);
    EXPECT_FALSE(version.help);
    const HostOptions help = parseHostOptions({"--help"});
    EXPECT_TRUE(help.help);
    EXPECT_FALSE(help.version);
}

// One case per refusal: both modal flags, a language that is not an integer from 1, an option
// missing its value, an unknown option, a bare word without --import, an empty user and a bare
// -platform. The first word labels a failing case.
TEST(HostOptionsParsing, RejectsBadOptions) {
    for (const Arguments& arguments :
         {Arguments{"--modal", "--non-modal"}, Arguments{"--language", "x"},
          Arguments{"--language", "0"}, Arguments{"--language"}, Arguments{"--db"},
          Arguments{"--unknown"}, Arguments{"solto"}, Arguments{"--user", ""},
          Arguments{"-platform"}})
        EXPECT_THROW(parseHostOptions(arguments), std::invalid_argument) << arguments.front();
}

// Bare words after --import are collected as its files until the next option, which is still
// parsed normally, so --user after --dry-run here still sets user.
TEST(HostOptionsParsing, ImportTakesEveryFileUpToTheNextOption) {
    const HostOptions options = parseHostOptions(
        {"--db", "x.db", "--import", "ncm.json", "municipios.tsv", "--dry-run", "--user", "ANA"});
    EXPECT_EQ(options.importFiles, (std::vector<std::string>{"ncm.json", "municipios.tsv"}));
    EXPECT_TRUE(options.dryRun);
    EXPECT_EQ(options.user, "ANA");
    // Without --dry-run the import is a real run.
    EXPECT_FALSE(parseHostOptions({"--import", "cnae.json"}).dryRun);
    // Refused: --import with no file (--dry-run does not count as one), --dry-run without
    // --import, and --import mixed with --init, --modal or --screenshot, whether those come before
    // or after it.
    for (const Arguments& arguments :
         {Arguments{"--import"}, Arguments{"--import", "--dry-run"}, Arguments{"--dry-run"},
          Arguments{"--import", "a.json", "--init"}, Arguments{"--import", "a.json", "--modal"},
          Arguments{"--screenshot", "t.png", "--import", "a.json"}})
        EXPECT_THROW(parseHostOptions(arguments), std::invalid_argument) << arguments.back();
}

// What a command line asks for, to compare orders of the same request.
struct Request {
    // Every field of HostOptions that a reordering may change, except help, version and module, so
    // two orders of one request compare equal field by field.
    std::optional<std::string> database, user, screenshot, qtPlatform;
    std::vector<std::string> importFiles;
    bool dryRun = false, modal = false, initOnly = false;
    int language = 1;
    // The defaulted comparison lets EXPECT_EQ compare whole requests, optional and vector members
    // included.
    bool operator==(const Request&) const = default;
};

// Aggregate initialization fills Request in declaration order, so this list must follow the fields
// above; swapping two entries of the same type would still compile.
Request requestOf(const HostOptions& o) {
    return {o.database, o.user,  o.screenshot, o.qtPlatform, o.importFiles,
            o.dryRun,   o.modal, o.initOnly,   o.language};
}

// Joins words with one space and none before the first: {"--db", "x.db"} gives "--db x.db".
std::string joined(const Arguments& arguments) {
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

struct OrderCase {
    Arguments arguments;
    std::optional<Request> expected; // none: refused
};

// Options may come in any order, bare words anywhere count as import files, a value may follow
// "=", a unique prefix names its option, and "--" ends option parsing.
TEST(HostOptionsParsing, TakesOptionsInAnyOrderAsGnuToolsDo) {
    Request import;
    import.database = "x.db";
    import.importFiles = {"ncm.json", "cnae.json"};
    import.dryRun = true;
    Request screen;
    screen.database = "x.db";
    screen.user = "ANA";
    screen.screenshot = "t.png";
    screen.qtPlatform = "xcb";
    screen.modal = true;
    screen.language = 2;
    Request afterEnd; // after "--" every word is a file
    afterEnd.database = "x.db";
    afterEnd.importFiles = {"-a.json", "--dry-run"};
    Request dashedValue; // a value may start with "-"
    dashedValue.database = "-x.db";
    dashedValue.importFiles = {"a.json"};
    const std::optional<Request> refused;
    // "--imp", "--lang", "--us=" and "--dry" are prefixes accepted because only one option starts
    // with each; a prefix may also carry "=value".
    const OrderCase cases[] = {
        {{"--db", "x.db", "--import", "ncm.json", "cnae.json", "--dry-run"}, import},
        {{"--import", "--dry-run", "ncm.json", "cnae.json", "--db", "x.db"}, import},
        {{"ncm.json", "--dry-run", "cnae.json", "--import", "--db=x.db"}, import},
        {{"--dry-run", "--db", "x.db", "ncm.json", "--import", "cnae.json"}, import},
        {{"--dry", "--imp", "--d=x.db", "ncm.json", "cnae.json"}, refused}, // --db or --dry-run
        {{"--dry", "--imp", "--db=x.db", "ncm.json", "cnae.json"}, import},
        {{"--import", "--db", "x.db", "--", "-a.json", "--dry-run"}, afterEnd},
        {{"--db", "-x.db", "--import", "a.json"}, dashedValue},
        {{"--modal", "--user", "ANA", "-platform", "xcb", "--language=2", "--db", "x.db",
          "--screenshot", "t.png"},
         screen},
        {{"--screenshot=t.png", "-platform", "xcb", "--lang", "2", "--mod", "--db", "x.db",
          "--user=ANA"},
         refused}, // --mod: --modal or --module
        {{"--screenshot=t.png", "-platform", "xcb", "--lang", "2", "--modal", "--db", "x.db",
          "--us=ANA", "-reverse"},
         screen},
    };
    // The trace shows the command line of a failing case.
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        if (!c.expected)
            EXPECT_THROW(parseHostOptions(c.arguments), std::invalid_argument);
        else
            EXPECT_EQ(requestOf(parseHostOptions(c.arguments)), c.expected);
    }
}

// Messages are compared whole, so any change of wording breaks this test. The cases also fix which
// fault is reported first: "--dry-run --import" reports the missing file, not the dry run, and a
// stray word before "--dry-run" is reported instead of the dry run's own fault. "-platform" does
// not take "--db" as its value, though "--db" takes "-x.db" above.
TEST(HostOptionsParsing, SaysInPortugueseWhatIsWrongWithAnOption) {
    const std::pair<Arguments, std::string> cases[] = {
        {{"--import"}, "--import espera um ou mais arquivos"},
        {{"--dry-run", "--import"}, "--import espera um ou mais arquivos"},
        {{"--dry-run"}, "--dry-run só vale com --import"},
        {{"a.json", "--dry-run"}, "argumento inesperado \"a.json\" (arquivos só com --import)"},
        {{"--db"}, "--db espera um valor"},
        {{"--db="}, "--db espera um valor"},
        {{"--user", ""}, "--user espera um valor"},
        {{"--init=sim"}, "--init não aceita valor"},
        {{"--verbose"}, "opção desconhecida \"--verbose\""},
        {{"--mod"}, "opção ambígua \"--mod\" (--modal, --module)"},
        {{"-platform", "--db", "x.db"}, "-platform espera um valor"},
        {{"--language", "x"},
         "--language espera um número inteiro a partir de 1 (1 português, "
         "2 espanhol, 3 inglês), veio \"x\""},
        {{"--non-modal", "--modal"}, "--modal e --non-modal excluem um ao outro"},
        {{"a.json", "--modal", "--import"},
         "--import roda sozinho: não com --init, --screenshot, --modal ou --non-modal"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(joined(arguments));
        try {
            parseHostOptions(arguments);
            // ADD_FAILURE does not stop the test, so the remaining cases still run when one is
            // accepted.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            // what() returns a C string; comparing it with the std::string compares the text, not
            // pointers.
            EXPECT_EQ(error.what(), message);
        }
    }
}

} // namespace
} // namespace vorna::host
