// Command line of vorna-host, with Qt's own arguments passed through.
#include "app/host_options.h"

#include <gtest/gtest.h>

namespace vorna::host {
namespace {

using Arguments = std::vector<std::string>;

TEST(HostOptionsParsing, Defaults) {
    const HostOptions options = parseHostOptions({});
    EXPECT_FALSE(options.database);
    EXPECT_FALSE(options.initOnly);
    EXPECT_FALSE(options.modal);
    EXPECT_EQ(options.language, 1);
    EXPECT_FALSE(options.screenshot);
}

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
    EXPECT_EQ(options.qtPlatform, "vnc:size=1280x800");
}

TEST(HostOptionsParsing, HelpAndVersionAreTheirOwnRequests) {
    EXPECT_FALSE(parseHostOptions({}).version);
    const HostOptions version = parseHostOptions({"--version"});
    EXPECT_TRUE(version.version);
    EXPECT_FALSE(version.help);
    const HostOptions help = parseHostOptions({"--help"});
    EXPECT_TRUE(help.help);
    EXPECT_FALSE(help.version);
}

TEST(HostOptionsParsing, RejectsBadOptions) {
    for (const Arguments& arguments :
         {Arguments{"--modal", "--non-modal"}, Arguments{"--language", "x"},
          Arguments{"--language", "0"}, Arguments{"--language"}, Arguments{"--db"},
          Arguments{"--unknown"}, Arguments{"solto"}, Arguments{"--user", ""},
          Arguments{"-platform"}})
        EXPECT_THROW(parseHostOptions(arguments), std::invalid_argument) << arguments.front();
}

TEST(HostOptionsParsing, ImportTakesEveryFileUpToTheNextOption) {
    const HostOptions options = parseHostOptions(
        {"--db", "x.db", "--import", "ncm.json", "municipios.tsv", "--dry-run", "--user", "ANA"});
    EXPECT_EQ(options.importFiles, (std::vector<std::string>{"ncm.json", "municipios.tsv"}));
    EXPECT_TRUE(options.dryRun);
    EXPECT_EQ(options.user, "ANA");
    EXPECT_FALSE(parseHostOptions({"--import", "cnae.json"}).dryRun);
    for (const Arguments& arguments :
         {Arguments{"--import"}, Arguments{"--import", "--dry-run"}, Arguments{"--dry-run"},
          Arguments{"--import", "a.json", "--init"}, Arguments{"--import", "a.json", "--modal"},
          Arguments{"--screenshot", "t.png", "--import", "a.json"}})
        EXPECT_THROW(parseHostOptions(arguments), std::invalid_argument) << arguments.back();
}

} // namespace
} // namespace vorna::host
