// The level and keys of a copy: ticked values replace the source rule's, the keys the level
// does not use are emptied, and a level that is not a whole number stops the run.
#include "platform/dataset/exceptions.h"
#include "tax/rules/rule_copy.h"

#include <gtest/gtest.h>

namespace vorna::testing {
namespace {

using tax::CopyDestination;
using tax::Tax;

struct DestinationCase {
    Tax tax;
    const char* level;
    const char* keys; // state|municipality|activity|classification of the copy
};

// Every key ticked with a value: what stays of it is what the level uses.
const DestinationCase kEveryKeyTicked[] = {
    {Tax::IBS, "1", "RJ|3304557|4711302|2011000"},
    {Tax::IBS, "2", "RJ||4711302|2011000"},
    {Tax::IBS, "3", "RJ|||2011000"},
    {Tax::IBS, "4", "RJ||4711302|"},
    {Tax::IBS, "5", "RJ|||"},
    {Tax::IBS, "6", "|||"},
    {Tax::IBS, "7", "RJ|3304557|4711302|2011000"},
    {Tax::CBS, "1", "RJ|3304557|4711302|2011000"},
    {Tax::CBS, "2", "RJ||4711302|2011000"},
    {Tax::CBS, "3", "||4711302|2011000"},
    {Tax::CBS, "4", "|||2011000"},
    {Tax::CBS, "5", "||4711302|"},
    {Tax::CBS, "6", "RJ|||"},
    {Tax::CBS, "7", "|||"},
    {Tax::CBS, "0", "RJ|3304557|4711302|2011000"},
};

tax::SourceRule sourceRule() {
    tax::SourceRule s;
    s.level = "1";
    s.state = "SP";
    s.municipality = "3550308";
    s.activity = "1011201";
    s.classification = "1012100";
    return s;
}

TEST(CopyDestination, KeysTheLevelDoesNotUseAreEmptied) {
    CopyDestination everyKey;
    everyKey.state = "RJ";
    everyKey.municipality = "3304557";
    everyKey.activity = "4711302";
    everyKey.classification = "2011000";
    for (const DestinationCase& c : kEveryKeyTicked) {
        everyKey.level = c.level;
        const tax::CopyTarget t = tax::destinoDaCopia(tax::describe(c.tax), everyKey, sourceRule());
        const QString keys =
            QStringList{t.state, t.municipality, t.activity, t.classification}.join('|');
        EXPECT_EQ(keys.toStdString(), c.keys)
            << (c.tax == Tax::IBS ? "IBS" : "CBS") << " level " << c.level;
        EXPECT_EQ(t.level, QString(c.level).toLongLong());
    }
}

TEST(CopyDestination, UntickedBoxesKeepTheSourceRulesValues) {
    CopyDestination onlyState;
    onlyState.state = "BA";
    const tax::CopyTarget t = tax::destinoDaCopia(tax::ibs(), onlyState, sourceRule());
    EXPECT_EQ(t.level, 1);
    EXPECT_EQ(QStringList({t.state, t.municipality, t.activity, t.classification}).join('|'),
              "BA|3550308|1011201|1012100");
}

TEST(CopyDestination, LevelThatIsNotAWholeNumberIsAConversionError) {
    for (const char* level : {"", "2,5", "x"}) {
        CopyDestination d;
        d.level = level;
        EXPECT_THROW(tax::destinoDaCopia(tax::cbs(), d, sourceRule()), dataset::ConversionError)
            << level;
    }
}

} // namespace
} // namespace vorna::testing
