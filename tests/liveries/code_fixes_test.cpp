/*
 * Checks how gf_readFixes turns input/fixes.xml into the shared containers modelFixes, pvtFixCodes
 * and govFixCodes. The XML is written first, then the reader runs, and the containers and, for
 * refused or doubtful entries, the log are compared. A missing or malformed file has to end in a
 * UserErrorException instead.
 */
#include "liveries/code_fixes.h"

#include "core/errors.h"
#include "tests/liveries/liveries_fixture.h"

#include <gmock/gmock.h>

using namespace apx;
using namespace apx::test;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

using CodeFixes = LiveriesTest;

TEST_F(CodeFixes, ReadsModelAndAirlineFixesWithTheirWarnings)
{
    writeFile("input/fixes.xml", R"(<?xml version="1.0"?>
<fixes>
	<fix wrong="B73H" correct="B738" />
	<fix wrong="B73H" correct="A320" />
	<fix wrong="X" correct="Q" />
	<fix wrong="Y" />
	<fix correct="A320" />
	<other wrong="Z" correct="B738" />
</fixes>
<PVT_fixes>
	<fix wrong="NJE" />
	<fix wrong="AAL" />
	<fix wrong="NJE" />
	<fix />
	<fix wrong="FLJ" correct="B738" />
</PVT_fixes>
<GOV_fixes>
	<fix wrong="GAF" />
	<fix wrong="NJE" />
</GOV_fixes>
<fixes>
	<fix wrong="B38M" correct="B738" />
</fixes>
)");
    gf_readFixes();
    // The first correction of a wrong code stands, so B73H stays B738 and its A320 entry is only
    // logged. A missing wrong attribute is kept as an empty key, and the second fixes block, with
    // B38M, is not read.
    EXPECT_THAT(modelFixes, UnorderedElementsAre(Pair("B73H", "B738"), Pair("", "A320")));
    // NJE stands in both lists: duplicates are refused within one element, not across the two.
    EXPECT_THAT(pvtFixCodes, ElementsAre("", "FLJ", "NJE"));
    EXPECT_THAT(govFixCodes, ElementsAre("GAF", "NJE"));
    EXPECT_THAT(logLines(), ElementsAre("===> wrong part of fix: B73H, already exists, skipped",
                                        "===> wrong fix X->Q, the latter is not a valid model",
                                        "===> wrong fix Y->, the latter is not a valid model",
                                        "===> PVT fix AAL is an ICAO airline code? ",
                                        "===> wrong: NJE, already exists, skipped", "\"input/fixes.xml\" read"));
}

TEST_F(CodeFixes, MissingElementsLeaveTheirFixesEmpty)
{
    writeFile("input/fixes.xml", "<GOV_fixes><fix wrong=\"GAF\" /></GOV_fixes>");
    gf_readFixes();
    EXPECT_TRUE(modelFixes.empty());
    EXPECT_TRUE(pvtFixCodes.empty());
    EXPECT_THAT(govFixCodes, ElementsAre("GAF"));
}

TEST_F(CodeFixes, MissingOrBrokenFileIsAUserError)
{
    for (const char* content : {"", "<fixes><fix wrong=\"B73H\" correct=\"B738\"></fixes>"}) {
        // The empty string writes nothing, so the first round runs without a file and the second
        // with an unclosed fix element.
        if (*content)
            writeFile("input/fixes.xml", content);
        try {
            gf_readFixes();
            ADD_FAILURE() << "no error for: " << content;
        } catch (const UserErrorException& e) {
            EXPECT_STREQ(e.what(), "3: input/fixes.xml (or sections of it) not found?");
        }
        EXPECT_TRUE(modelFixes.empty());
    }
}
