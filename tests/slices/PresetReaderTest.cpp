// The preset reader on small hand-written texts: what it takes, what it skips, and how it forgives.
#include "slices/PresetReader.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fx::readPreset;
using fx::SliceSet;

// One slice a row expects back, compared field by field and in order by ReadsAsExpected. The
// points are flat x, y pairs, so a three-point shape takes six floats. They are compared with
// exact equality, so a literal here must round to the same float as the text the reader parses.
struct ExpectedSlice {
    std::string name;
    // Counts from 1 in file order, so a slice in the second Screen has 2.
    int screen;
    bool enabled;
    bool isRect;
    std::vector<float> points;
};

// One row of the table: a text, the return value it must give and the state the set must be left
// in. The constructor lets a row stop after the slices; the defaults then stand for one screen, no
// composition size and no preset file. Arguments are positional, so a row that names a preset file
// must also write the three numbers before it.
struct ReaderCase {
    ReaderCase(const char* name_, std::string text_, bool result_, std::vector<ExpectedSlice> slices_,
               int screenCount_ = 1, float compWidth_ = 0, float compHeight_ = 0,
               std::string presetFile_ = "")
        : name(name_), text(std::move(text_)), result(result_), slices(std::move(slices_)),
          screenCount(screenCount_), compWidth(compWidth_), compHeight(compHeight_),
          presetFile(std::move(presetFile_)) {}

    // Becomes the test's name suffix, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    std::string text;
    bool result;
    std::vector<ExpectedSlice> slices;
    int screenCount;
    float compWidth;
    float compHeight;
    std::string presetFile;
};

// A preset with one screen whose layers hold the given elements.
std::string oneScreen(const std::string& layers) {
    // Puts the layers at the fourth level, which makes the given elements the fifth. The single
    // Screen is what the default screenCount of 1 counts.
    return "<ScreenSetup><screens><Screen><layers>" + layers + "</layers></Screen></screens></ScreenSetup>";
}

// The name goes between the quotes unescaped. Rows on entity decoding rely on that to pass
// references through, and a quote inside the name would end the value early.
std::string nameParam(const std::string& name) {
    return R"(<Params name="Common"><Param name="Name" value=")" + name + R"("/></Params>)";
}

// The unit-size test rectangle used by most cases: (10,20) (110,20) (110,70) (10,70).
const std::string kRect =
    R"(<InputRect><v x="10" y="20"/><v x="110" y="20"/><v x="110" y="70"/><v x="10" y="70"/></InputRect>)";
// Holds the same corners as kRect in the same order; change both together or the rows that use
// them fail.
const std::vector<float> kRectPoints = {10, 20, 110, 20, 110, 70, 10, 70};

// Writes no Enabled parameter, so rows built from it also show that a slice without one reads as
// enabled.
std::string rectSlice(const std::string& name) {
    return "<Slice>" + nameParam(name) + kRect + "</Slice>";
}

// Builds the table. A row usually changes one thing against a plain slice, and its expected list
// shows both what survives and how it is numbered. Slices without a name of their own are expected
// as the element name and a number, such as "Slice 1".
std::vector<ReaderCase> readerCases() {
    std::vector<ReaderCase> cases;
    cases.push_back(
        {"PlainRectangleSlice", oneScreen(rectSlice("A")), true, {{"A", 1, true, true, kRectPoints}}});
    // The text has 14 characters and does hold a ScreenSetup, so it is the length that rejects it.
    // No screen has been counted by then.
    cases.push_back({"ShorterThan16BytesIsRejected", "<ScreenSetup/>", false, {}, 0});
    // A rejected text can still leave content behind: the slice and its screen are in the set
    // although the result is false. Callers must therefore go by the return value and not by
    // whether slices are present.
    cases.push_back(
        {"NoScreenSetupIsRejectedDespiteSlices",
         "<XmlState><screens><Screen><layers>" + rectSlice("A") + "</layers></Screen></screens></XmlState>",
         false,
         {{"A", 1, true, true, kRectPoints}}});
    // The slice named Early lies in layers with no Screen open and is dropped. The two real
    // screens then number their slices 1 and 2, with B and C sharing the second.
    cases.push_back({"LayersBeforeAnyScreenOpenNoSlice",
                     "<ScreenSetup><layers>" + rectSlice("Early") + "</layers><screens><Screen><layers>" +
                         rectSlice("A") + "</layers></Screen><Screen><layers>" + rectSlice("B") +
                         rectSlice("C") + "</layers></Screen></screens></ScreenSetup>",
                     true,
                     {{"A", 1, true, true, kRectPoints},
                      {"B", 2, true, true, kRectPoints},
                      {"C", 2, true, true, kRectPoints}},
                     2});
    // Two near misses in one text: a DmxScreen inside screens, and a Screen that comes after
    // screens has closed. Neither raises the count, and the slice under the DmxScreen is not
    // taken.
    cases.push_back({"OnlyScreensDirectlyInScreensCount",
                     "<ScreenSetup><screens><DmxScreen><layers>" + rectSlice("Led") +
                         "</layers></DmxScreen></screens><Screen/></ScreenSetup>",
                     true,
                     {},
                     0});
    // The rectangle comes first and has four good corners, yet the later contour's three points
    // are the ones expected. The choice between the two goes by kind of shape, not by which was
    // read first.
    cases.push_back(
        {"ContourWinsOverItsBoundingRect",
         oneScreen(
             "<Polygon>" + nameParam("P") + kRect +
             R"(<InputContour closed="1"><points><v x="10" y="20"/><v x="110" y="20"/><v x="60" y="70"/></points><segments>LLL</segments></InputContour></Polygon>)"),
         true,
         {{"P", 1, true, false, {10, 20, 110, 20, 60, 70}}}});
    // Two points are below the minimum of three, so the contour gives way to the rectangle. Here
    // the contour comes first, the reverse of the row above.
    cases.push_back(
        {"ContourOfTwoPointsFallsBackToRect",
         oneScreen("<Polygon>" + nameParam("P") +
                   R"(<InputContour><v x="1" y="1"/><v x="5" y="5"/></InputContour>)" + kRect + "</Polygon>"),
         true,
         {{"P", 1, true, true, kRectPoints}}});
    // The fourth point equals the first and counts as a closing point, which leaves a triangle. So
    // isRect follows from the remaining points, not from the element being an InputRect.
    cases.push_back(
        {"RectRepeatingItsFirstPointKeepsThree",
         oneScreen(
             R"(<Slice><InputRect><v x="0" y="0"/><v x="10" y="0"/><v x="10" y="10"/><v x="0" y="0"/></InputRect></Slice>)"),
         true,
         {{"Slice 1", 1, true, false, {0, 0, 10, 0, 10, 10}}}});
    // The fifth point is 0.0009 away from the first on both axes and still counts as a repeat.
    // With it gone, four corners remain and the shape is a rectangle.
    cases.push_back(
        {"FifthPointClosingWithinToleranceIsDropped",
         oneScreen(
             R"(<Slice><InputContour><v x="0" y="0"/><v x="100" y="0"/><v x="100" y="50"/><v x="0" y="50"/><v x="0.0009" y="-0.0009"/></InputContour></Slice>)"),
         true,
         {{"Slice 1", 1, true, true, {0, 0, 100, 0, 100, 50, 0, 50}}}});
    // At 0.002 the last point no longer counts as a repeat, so with the row above the tolerance
    // lies between 0.0009 and 0.002. The four points left are no rectangle, as the first and last
    // nearly coincide.
    cases.push_back(
        {"ClosingPointJustOutsideToleranceStays",
         oneScreen(
             R"(<Slice><InputContour><v x="0" y="0"/><v x="100" y="0"/><v x="100" y="50"/><v x="0.002" y="0"/></InputContour></Slice>)"),
         true,
         {{"Slice 1", 1, true, false, {0, 0, 100, 0, 100, 50, 0.002f, 0}}}});
    // Removing one repeat would leave five points and isRect false. The reader has to go on until
    // the last point differs from the first.
    cases.push_back(
        {"ClosingPointWrittenTwiceIsDroppedTwice",
         oneScreen(
             R"(<Slice><InputContour><v x="0" y="0"/><v x="100" y="0"/><v x="100" y="50"/><v x="0" y="50"/><v x="0" y="0"/><v x="0" y="0"/></InputContour></Slice>)"),
         true,
         {{"Slice 1", 1, true, true, {0, 0, 100, 0, 100, 50, 0, 50}}}});
    // The mask has a usable three-point contour, so it is its element name that keeps it out. It
    // uses up no number either: the slice after it is still "Slice 1".
    cases.push_back(
        {"MaskIsNoSliceAndItsSiblingIsNumberedAfterAccepted",
         oneScreen(
             R"(<Mask><InputContour><v x="0" y="0"/><v x="9" y="0"/><v x="9" y="9"/></InputContour></Mask>)"
             "<Slice>" +
             kRect + "</Slice>"),
         true,
         {{"Slice 1", 1, true, true, kRectPoints}}});
    // The empty Slice between A and B is dropped and not counted. A, B and C are accepted, so the
    // unnamed Polygon becomes number 4; counting does not restart on the second screen, and the
    // prefix is the element's own name.
    cases.push_back({"DefaultNameCountsAcceptedSlicesOfTheWholeSet",
                     "<ScreenSetup><screens><Screen><layers>" + rectSlice("A") + "<Slice/>" + rectSlice("B") +
                         "</layers></Screen><Screen><layers>" + rectSlice("C") + "<Polygon>" + kRect +
                         "</Polygon></layers></Screen></screens></ScreenSetup>",
                     true,
                     {{"A", 1, true, true, kRectPoints},
                      {"B", 1, true, true, kRectPoints},
                      {"C", 2, true, true, kRectPoints},
                      {"Polygon 4", 2, true, true, kRectPoints}},
                     2});
    // An empty name is handled like a missing one, so a slice in the set does not end up nameless
    // here.
    cases.push_back({"EmptyNameParamGivesDefaultName",
                     oneScreen(rectSlice("")),
                     true,
                     {{"Slice 1", 1, true, true, kRectPoints}}});
    // With no value attribute the default attribute decides, and "0" there disables the slice.
    cases.push_back(
        {"EnabledFromDefaultWhenNoValue",
         oneScreen(R"(<Slice><Params><Param name="Enabled" default="0"/></Params>)" + kRect + "</Slice>"),
         true,
         {{"Slice 1", 1, false, true, kRectPoints}}});
    // Matching depends on case: "False" and "false" disable, but "FALSE" is none of the known
    // spellings and reads as enabled. An empty value disables too, and so does not fall back to
    // the default. In the last slice the value "false" wins over default "1".
    cases.push_back(
        {"EnabledValues",
         oneScreen(R"(<Slice><Params><Param name="Enabled" value="FALSE"/></Params>)" + kRect + "</Slice>" +
                   R"(<Slice><Params><Param name="Enabled" value="False"/></Params>)" + kRect + "</Slice>" +
                   R"(<Slice><Params><Param name="Enabled" value=""/></Params>)" + kRect + "</Slice>" +
                   R"(<Slice><Params><Param name="Enabled" value="1"/></Params>)" + kRect + "</Slice>" +
                   R"(<Slice><Params><Param name="Enabled" value="false" default="1"/></Params>)" + kRect +
                   "</Slice>"),
         true,
         {{"Slice 1", 1, true, true, kRectPoints},
          {"Slice 2", 1, false, true, kRectPoints},
          {"Slice 3", 1, false, true, kRectPoints},
          {"Slice 4", 1, true, true, kRectPoints},
          {"Slice 5", 1, false, true, kRectPoints}}});
    // The first occurrence wins for both keys, even when a later Params group repeats them with
    // other values. A reader that overwrote would give "Second" and enabled.
    cases.push_back(
        {"FirstNameAndEnabledWinAcrossParamGroups",
         oneScreen(
             R"(<Slice><Params name="Common"><Param name="Name" value="First"/><Param name="Enabled" value="0"/></Params>)"
             R"(<Params name="Input"><Param name="Name" value="Second"/><Param name="Enabled" value="1"/></Params>)" +
             kRect + "</Slice>"),
         true,
         {{"First", 1, false, true, kRectPoints}}});
    // Only a Params directly inside the slice counts. The screen's name, the name inside Input and
    // the Enabled inside Warper sit at other levels, so the slice keeps its default name and stays
    // enabled.
    cases.push_back(
        {"ParamsOutsideTheSliceLevelAreIgnored",
         "<ScreenSetup><screens><Screen><Params><Param name=\"Name\" value=\"Screen 1\"/></Params><layers>"
         "<Slice><Input><Params><Param name=\"Name\" value=\"Deep\"/></Params></Input>"
         "<Warper><Params><Param name=\"Enabled\" value=\"0\"/></Params></Warper>" +
             kRect + "</Slice></layers></Screen></screens></ScreenSetup>",
         true,
         {{"Slice 1", 1, true, true, kRectPoints}}});
    // The second rectangle is a valid triangle, but its points neither replace nor extend the
    // first four.
    cases.push_back(
        {"OnlyTheFirstInputRectIsTaken",
         oneScreen("<Slice>" + kRect +
                   R"(<InputRect><v x="0" y="0"/><v x="1" y="0"/><v x="1" y="1"/></InputRect></Slice>)"),
         true,
         {{"Slice 1", 1, true, true, kRectPoints}}});
    // The rectangle sits one level too deep, under ShapeObject. That leaves the slice without
    // points, so it is dropped while the text itself is still accepted.
    cases.push_back(
        {"ShapeDeeperThanTheSliceIsIgnored",
         oneScreen(
             R"(<Slice><ShapeObject><InputRect><v x="0" y="0"/><v x="9" y="0"/><v x="9" y="9"/></InputRect></ShapeObject></Slice>)"),
         true,
         {}});
    // The empty InputRect counts as the slice's first rectangle, so the full one after it is
    // ignored. It also closes at once, so the three loose points belong to no shape. Were either
    // rule missing, a slice would appear here.
    cases.push_back({"SelfClosingShapeTakesNoPoints",
                     oneScreen(R"(<Slice><InputRect/><v x="0" y="0"/><v x="9" y="0"/><v x="9" y="9"/>)" +
                               kRect + "</Slice>"),
                     true,
                     {}});
    // Inside a shape, depth does not matter: points under two different children join one contour
    // in document order.
    cases.push_back(
        {"PointsNestedDeeperInTheShapeCount",
         oneScreen(
             R"(<Slice><InputContour><points><v x="1" y="2"/><v x="3" y="4"/></points><extra><v x="5" y="6"/></extra></InputContour></Slice>)"),
         true,
         {{"Slice 1", 1, true, false, {1, 2, 3, 4, 5, 6}}}});
    // Covers long fractions, negative exponents, a leading blank, a plus sign and a capital E. For
    // example, " 371" reads as 371 and "+1E2" as 100.
    cases.push_back(
        {"NumbersInEveryFormTheHostWrites",
         oneScreen(
             R"(<Slice><InputContour><v x="1.26361846923828125e-05" y="-7.152557373046875e-07"/><v x="0.4000000000000000222" y="-2"/><v x=" 371" y="+1E2"/></InputContour></Slice>)"),
         true,
         {{"Slice 1",
           1,
           true,
           false,
           {1.26361846923828125e-05f, -7.152557373046875e-07f, 0.4f, -2, 371, 100}}}});
    // Nine points go in and four come out. 10000000, 1e39, nan and inf are out of range and take
    // their whole point with them, as does the missing y beside x="7". The text "abc" reads as 0
    // and keeps its point. 999999.9 and -999999 are still in range.
    cases.push_back(
        {"OutOfRangeCoordinatesDropThePointBadTextReadsZero",
         oneScreen(
             R"(<Slice><InputContour><v x="10000000" y="1"/><v x="1e39" y="1"/><v x="999999.9" y="1"/><v x="nan" y="1"/><v x="inf" y="1"/>)"
             R"(<v x="1" y="2"/><v x="abc" y="3"/><v x="5" y="-999999"/><v x="7"/></InputContour></Slice>)"),
         true,
         {{"Slice 1", 1, true, false, {999999.9f, 1, 1, 2, 0, 3, 5, -999999}}}});
    {
        // 300 points on the sides of a square: too many for a slice, so the flat ones go and the corners
        // stay.
        std::string contour = "<Slice><InputContour>";
        for (int i = 0; i < 300; ++i) {
            // Each side gets 75 steps. For i = 160, side is 2 and t is 10, which gives (65, 75).
            // Each corner is written once, at t = 0, so there is no closing point for the reader
            // to drop.
            const int side = i / 75, t = i % 75;
            const int x[] = {t, 75, 75 - t, 0}, y[] = {0, t, 75, 75 - t};
            contour += "<v x=\"" + std::to_string(x[side]) + "\" y=\"" + std::to_string(y[side]) + "\"/>";
        }
        // isRect is expected true, so the rectangle check has to work on the simplified points and
        // not on the 300 that were read.
        cases.push_back({"LongContourKeepsItsCorners",
                         oneScreen(contour + "</InputContour></Slice>"),
                         true,
                         {{"Slice 1", 1, true, true, {0, 0, 75, 0, 75, 75, 0, 75}}}});
    }
    {
        std::string attrs;
        for (int i = 0; i < 32; ++i)
            attrs += " a" + std::to_string(i) + "=\"0\"";
        cases.push_back({"ThirtyThirdAttributeIsIgnored",
                         oneScreen("<Slice>" + kRect + "<InputContour><v" + attrs +
                                   R"( x="1" y="1"/><v x="2" y="2"/></InputContour></Slice>)"),
                         true,
                         {{"Slice 1", 1, true, true, kRectPoints}}});
    }
    // The cut falls before the last point, so the open slice already has three points, enough for
    // a shape. It is still left out because its element never closes. The result stays true since
    // ScreenSetup was seen.
    const std::string uncut = oneScreen(rectSlice("A") + "<Slice>" + kRect);
    cases.push_back({"CutInsideASliceKeepsTheFinishedOnes",
                     uncut.substr(0, uncut.rfind("<v ")),
                     true,
                     {{"A", 1, true, true, kRectPoints}}});
    // The quote is never closed, so the end tags that oneScreen adds become part of the value and
    // the text ends inside it. A was closed before that and stays.
    cases.push_back({"CutInsideAQuotedValue",
                     oneScreen(rectSlice("A") + R"(<Slice><InputRect><v x="1)"),
                     true,
                     {{"A", 1, true, true, kRectPoints}}});
    // Accepts single quotes, blanks and a tab around the equals sign, attributes with no blank
    // between them and a blank between slash and bracket. Brackets inside a quoted value do not
    // end the tag. The spaced slash must still close the element, or the InputRect would end up a
    // level too deep and be ignored.
    cases.push_back(
        {"LooseSyntaxReadsAsThePlainForm",
         oneScreen(
             R"(<Slice ><Params><Param name = 'Name' value	=	"a>b<c" / ></Params>)"
             R"(<InputRect ><v x= '10' y ='20' /><v x="110"y="20"/><v  x="110" y="70"/><v x="10" y="70"/ ></InputRect></Slice >)"),
         true,
         {{"a>b<c", 1, true, true, kRectPoints}}});
    // A value without quotes gives the attribute nothing, but a later quoted one of the same name
    // still counts. So the first point reads (4, 6) and the third (8, 7), while the second has no
    // usable x and is dropped.
    cases.push_back(
        {"UnquotedValueSwallowsTheNextName",
         oneScreen(
             R"(<Slice><InputContour><v y=x x="4" y="6"/><v x=5 y="2"/><v x=y="7" x="8"/><v x="1" y="1"/></InputContour></Slice>)"),
         true,
         {{"Slice 1", 1, true, false, {4, 6, 8, 7, 1, 1}}}});
    // End tag names are not compared. The two stray tags at the start find nothing open and do no
    // harm, and the tag named wrong closes the Slice, which is what adds it to the set.
    cases.push_back({"UnbalancedEndTagsPopTheInnermost",
                     "</stray></stray><ScreenSetup><screens><Screen><layers><Slice>" + kRect +
                         "</wrong></layers></Screen></screens></ScreenSetup>",
                     true,
                     {{"Slice 1", 1, true, true, kRectPoints}}});
    // The comment in front of the real slice starts with two dashes directly followed by a
    // bracket. Those dashes must not count as its end too, or the Slice written inside it would
    // open an extra element around the real one.
    cases.push_back(
        {"CommentsInstructionsAndDeclarationsAreSkipped",
         R"(<?xml version="1.0"?><!DOCTYPE x><!-- <ScreenSetup> --><?a?><ScreenSetup><screens><Screen><layers>)"
         R"(<!--> <Slice> --><Slice>)" +
             kRect + "</Slice></layers></Screen></screens></ScreenSetup>",
         true,
         {{"Slice 1", 1, true, true, kRectPoints}}});
    // The slice was finished before the comment began, so it stays. The preset file named inside
    // the comment must not be taken, which the empty default expects.
    cases.push_back({"CommentWithoutEndSkipsTheRest",
                     oneScreen(rectSlice("A")) + "<!-- <ScreenSetup presetFile=\"x\"/>",
                     true,
                     {{"A", 1, true, true, kRectPoints}}});
    // The third ScreenSetup has no presetFile and leaves the second's value in place. Its
    // references are decoded: 228 is U+00E4, two bytes in UTF-8. The expected literal is split
    // after those bytes because the letter c is a hex digit and would otherwise be read as part of
    // the escape.
    cases.push_back(
        {"PresetFileOfTheLastScreenSetupThatHasOne",
         R"(<XmlState><ScreenSetup presetFile="first"/><ScreenSetup presetFile="Decke Fl&#228;che &amp; mehr"/><ScreenSetup name="x"/></XmlState>)",
         true,
         {},
         0,
         0,
         0,
         "Decke Fl\xC3\xA4"
         "che & mehr"});
    // Sizes go through the same forgiving number forms as points: a leading blank is skipped and
    // 1.08e3 gives 1080.
    cases.push_back(
        {"CompositionSize",
         R"(<ScreenSetup><CurrentCompositionTextureSize width=" 1920.5" height="1.08e3"/></ScreenSetup>)",
         true,
         {},
         0,
         1920.5f,
         1080.0f});
    // The second element has a width that is no number, which sets it to 0, and no height at all,
    // which leaves the earlier 600 alone. An unreadable half and a missing half are thus handled
    // differently.
    cases.push_back(
        {"CompositionSizeLaterElementAndMissingHalves",
         R"(<ScreenSetup><CurrentCompositionTextureSize width="800" height="600"/><CurrentCompositionTextureSize width="abc"/></ScreenSetup>)",
         true,
         {},
         0,
         0.0f,
         600.0f});
    // Raw UTF-8 bytes pass through, and numeric references work with either case of the x.
    // Unknown, empty or unfinished references are copied as they stand, so a stray ampersand costs
    // no text.
    cases.push_back({"SliceNamesKeepUtf8AndDecodeReferences",
                     oneScreen(rectSlice("Fl\xC3\xA4"
                                         "che") +
                               rectSlice("&#x41;&#233;&#X42;") + rectSlice("&foo;&;&#;a &amp b") +
                               rectSlice("&lt;&gt;&quot;&apos;")),
                     true,
                     {{"Fl\xC3\xA4"
                       "che",
                       1, true, true, kRectPoints},
                      {"A\xC3\xA9"
                       "B",
                       1, true, true, kRectPoints},
                      {"&foo;&;&#;a &amp b", 1, true, true, kRectPoints},
                      {"<>\"'", 1, true, true, kRectPoints}}});
    // Decoding comes before the key is compared and before the number is parsed. Reference 97 is
    // the letter a, which completes "Name", and 49 is the digit 1, which makes the x value 12.
    cases.push_back(
        {"ReferencesAlsoDecodeNumbersAndParamKeys",
         oneScreen(
             R"(<Slice><Params><Param name="N&#97;me" value="X"/></Params><InputContour><v x="&#49;2" y="3"/><v x="4" y="5"/><v x="6" y="7"/></InputContour></Slice>)"),
         true,
         {{"X", 1, true, false, {12, 3, 4, 5, 6, 7}}}});
    return cases;
}

// Test names carry the row name, not a dump of the row.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderCaseTest : public testing::TestWithParam<ReaderCase> {};

// Runs one row. Counts, sizes and slices are checked for rejected texts as well, since the rows
// also state what is left behind in that case.
TEST_P(ReaderCaseTest, ReadsAsExpected) {
    const ReaderCase& c = GetParam();
    SliceSet set;
    set.version = 7; // the reader resets whatever the set held
    set.sourcePath = "stale";
    set.slices.resize(3);
    const bool result = readPreset(c.text, set);
    ASSERT_EQ(result, c.result);
    EXPECT_EQ(set.screenCount, c.screenCount);
    EXPECT_EQ(set.compWidth, c.compWidth);
    EXPECT_EQ(set.compHeight, c.compHeight);
    EXPECT_EQ(set.presetFile, c.presetFile);
    EXPECT_EQ(set.sourcePath, "");
    EXPECT_EQ(set.version, 0);
    // Has to stop the test on a mismatch: the loop below indexes the set by the expected count and
    // would run past the end of a shorter one.
    ASSERT_EQ(set.slices.size(), c.slices.size());
    for (size_t i = 0; i < c.slices.size(); ++i) {
        SCOPED_TRACE("slice " + std::to_string(i));
        const fx::Slice& got = set.slices[i];
        const ExpectedSlice& want = c.slices[i];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.screen, want.screen);
        EXPECT_EQ(got.enabled, want.enabled);
        EXPECT_EQ(got.isRect, want.isRect);
        EXPECT_EQ(got.points, want.points);
    }
    // A rejected text may leave a half-read set, so the invariants are asked of accepted ones
    // alone.
    if (result) {
        std::string why;
        EXPECT_TRUE(fx::checkReadInvariants(set, &why)) << why;
    }
}

// The row name becomes the last part of the test name, as in
// Texts/ReaderCaseTest.ReadsAsExpected/PlainRectangleSlice, so one row can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Texts, ReaderCaseTest, testing::ValuesIn(readerCases()),
                         [](const testing::TestParamInfo<ReaderCase>& info) {
                             return std::string(info.param.name);
                         });

// A slice without points is dropped; the expectation rows above never list one, so check the case apart.
// Slices drawn with more points than a slice keeps come back whole, in fewer points, and pass every check a
// read set must pass.
TEST(PresetReader, LongContoursKeepTheirShape) {
    SliceSet set;
    ASSERT_TRUE(readPreset(fxtest::readText(fxtest::dataFile("long-contours.xml")), set));
    std::string why;
    EXPECT_TRUE(fx::checkReadInvariants(set, &why)) << why;
    ASSERT_EQ(set.slices.size(), 2u);

    const fx::Slice& circle = set.slices[0];
    EXPECT_EQ(circle.name, "Circle");
    // Two floats for each point: the circle must use the full allowance and not merely stay below
    // it.
    EXPECT_EQ(circle.points.size(), 2 * fx::kMaxSlicePoints);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    double area = 0, worst = 0;
    const size_t n = circle.points.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const float x = circle.points[2 * i], y = circle.points[2 * i + 1];
        // Wraps from the last point to the first, so the side that closes the shape is measured
        // too.
        const size_t j = (i + 1) % n;
        const float nx = circle.points[2 * j], ny = circle.points[2 * j + 1];
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        // Sums twice the signed area, which is enough because only the sign is tested. The points
        // (0,0), (1,0), (1,1) add up to 1; in reverse order they give -1.
        area += double(x) * ny - double(nx) * y;
        // How far the middle of each side sinks inside the circle.
        worst = std::max(worst, 400 - std::hypot((x + nx) / 2 - 960.0, (y + ny) / 2 - 540.0));
    }
    // The circle has its centre at (960, 540) and a radius of 400, so it spans 560 to 1360 and 140
    // to 940. A quarter of a unit is allowed for points that simplification removed near the
    // extremes.
    EXPECT_NEAR(minX, 560, 0.25);
    EXPECT_NEAR(maxX, 1360, 0.25);
    EXPECT_NEAR(minY, 140, 0.25);
    EXPECT_NEAR(maxY, 940, 0.25);
    EXPECT_GT(area, 0) << "the file's turn is kept";
    EXPECT_LT(worst, 0.25);

    const fx::Slice& square = set.slices[1];
    EXPECT_EQ(square.name, "Square");
    // Exact equality: the corners kept must be points from the file, not averaged or shifted ones.
    EXPECT_EQ(square.points, (std::vector<float>{300, 100, 700, 100, 700, 500, 300, 500}));
    EXPECT_TRUE(square.isRect);

    // The loader publishes only changed content: a second read of the same file must simplify alike.
    SliceSet again;
    ASSERT_TRUE(readPreset(fxtest::readText(fxtest::dataFile("long-contours.xml")), again));
    EXPECT_TRUE(fx::sameContent(set, again));
}

// Two points are one short of a shape. The text is still accepted, so a true result does not
// promise that the set holds slices.
TEST(PresetReader, SliceWithoutEnoughPointsIsDropped) {
    SliceSet set;
    ASSERT_TRUE(readPreset(
        oneScreen(R"(<Slice><InputRect><v x="0" y="0"/><v x="1" y="1"/></InputRect></Slice>)"), set));
    EXPECT_TRUE(set.slices.empty());
}

// A shape as flat x, y pairs and whether the reader should call it a rectangle.
struct RectCase {
    const char* name;
    std::vector<float> points;
    bool isRect;
};

void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

class RectangleTest : public testing::TestWithParam<RectCase> {};

// Sends the points through the reader as a contour, so the verdict includes parsing and the
// dropping of closing points, just as for a real file.
TEST_P(RectangleTest, IsRectMatches) {
    std::string contour = "<Slice><InputContour>";
    const std::vector<float>& p = GetParam().points;
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        char v[96];
        // Nine significant digits are enough for a float to survive the trip through text
        // unchanged. The markup takes 14 characters and each number at most 15, which fits the
        // buffer.
        std::snprintf(v, sizeof v, "<v x=\"%.9g\" y=\"%.9g\"/>", double(p[i]), double(p[i + 1]));
        contour += v;
    }
    SliceSet set;
    ASSERT_TRUE(readPreset(oneScreen(contour + "</InputContour></Slice>"), set));
    ASSERT_EQ(set.slices.size(), 1u);
    EXPECT_EQ(set.slices[0].isRect, GetParam().isRect);
}

// Both turning directions and rotated corners pass, and so does an offset of 1 unit on a 200 by
// 100 shape, while a slant of 50 does not. The 0.4 square has perfect angles but is refused for
// its short sides. Three or five points are no rectangle.
INSTANTIATE_TEST_SUITE_P(Shapes, RectangleTest,
                         testing::ValuesIn(std::vector<RectCase>{
                             {"AxisAligned", {0, 0, 200, 0, 200, 100, 0, 100}, true},
                             {"Clockwise", {0, 0, 0, 100, 200, 100, 200, 0}, true},
                             {"RotatedAsTheHostStoresIt",
                              {182.10f, 2170.25f, 182.15f, 250.53f, 422.16f, 250.54f, 422.11f, 2170.26f},
                              true},
                             {"SlightlyOffWithinTolerance", {0, 0, 200, 0, 201, 100, 0, 101}, true},
                             {"Parallelogram", {0, 0, 200, 0, 250, 100, 50, 100}, false},
                             {"Trapezoid", {0, 0, 200, 0, 150, 100, 50, 100}, false},
                             {"TinySides", {0, 0, 0.4f, 0, 0.4f, 0.4f, 0, 0.4f}, false},
                             {"Triangle", {0, 0, 100, 0, 0, 100}, false},
                             {"FivePointsNeverARect", {0, 0, 100, 0, 100, 100, 50, 150, 0, 100}, false},
                         }),
                         [](const testing::TestParamInfo<RectCase>& info) {
                             return std::string(info.param.name);
                         });

// The limit counts open elements. None of the texts closes what it opened, which is fine as long
// as the limit holds. One element too many fails the read even though ScreenSetup was seen.
TEST(PresetReader, NestingDeeperThan65FailsAtOnce) {
    const auto nested = [](int open, const std::string& inner) {
        std::string text = "<ScreenSetup>";
        // Starts at 1 because ScreenSetup is already the first open element; nested(65, ...) thus
        // adds 64 more.
        for (int i = 1; i < open; ++i)
            text += "<e>";
        return text + inner;
    };
    SliceSet set;
    EXPECT_TRUE(readPreset(nested(65, "<leaf/>"), set)) << "self-closing tags never push";
    EXPECT_TRUE(readPreset(nested(64, "<last>"), set)) << "the 65th open element is allowed";
    EXPECT_FALSE(readPreset(nested(65, "<one-too-many>"), set));
}

// Of 4100 slices the first 4096 are kept and the rest dropped without failing the read. The last
// name proves that the surplus is cut from the end.
TEST(PresetReader, SetHoldsAtMost4096Slices) {
    std::string layers;
    for (int i = 0; i < 4100; ++i)
        layers += "<Slice>" + kRect + "</Slice>";
    SliceSet set;
    ASSERT_TRUE(readPreset(oneScreen(layers), set));
    ASSERT_EQ(set.slices.size(), 4096u);
    EXPECT_EQ(set.slices.back().name, "Slice 4096");
}

// Uses std::string for both texts because one row expects a single zero byte, which has to be
// built with an explicit length.
struct EntityCase {
    const char* name;
    std::string in;
    std::string out;
};

void PrintTo(const EntityCase& c, std::ostream* os) {
    *os << c.name;
}

class EntityTest : public testing::TestWithParam<EntityCase> {};

TEST_P(EntityTest, Decodes) {
    const std::string& in = GetParam().in;
    // The input is a begin and end pointer pair, so its length does not depend on a terminating
    // zero.
    EXPECT_EQ(fx::decodeEntities(in.data(), in.data() + in.size()), GetParam().out);
}

// A reference is recognised when at most ten characters stand between the ampersand and the
// semicolon: nine digits after the hash decode, ten are copied. An unknown reference is copied
// whole, so in "&&amp;" the first ampersand takes the rest up to the semicolon with it and nothing
// is decoded. Decoded text is not scanned again. Digits are read until the first other character,
// so "&#65x;" gives A, and no digits at all give code point zero.
INSTANTIATE_TEST_SUITE_P(Values, EntityTest,
                         testing::ValuesIn(std::vector<EntityCase>{
                             {"Plain", "abc", "abc"},
                             {"Empty", "", ""},
                             {"NamedFive", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
                             {"HexUpperAndLowerX", "&#x41;&#X61;", "Aa"},
                             {"DecimalTwoBytes", "&#233;", "\xC3\xA9"},
                             {"ThreeBytes", "&#x20AC;", "\xE2\x82\xAC"},
                             {"FourBytes", "&#x1F600;", "\xF0\x9F\x98\x80"},
                             {"BeyondUnicodeWritesNothing", "a&#x110000;b", "ab"},
                             {"NoDigitsIsCodePointZero", std::string("&#xq;", 5), std::string("\0", 1)},
                             {"DigitsAsFarAsTheyGo", "&#65x;", "A"},
                             {"UnknownNameCopied", "&nbsp;", "&nbsp;"},
                             {"EmptyAndOneByteBodiesCopied", "&;&a;", "&;&a;"},
                             {"HashAloneCopied", "&#;", "&#;"},
                             {"NoSemicolonWithinReach", "&amp &#65", "&amp &#65"},
                             {"SemicolonAtTheReach", "&abcdefghij;", "&abcdefghij;"},
                             {"SemicolonBeyondTheReach", "&abcdefghijk;x", "&abcdefghijk;x"},
                             {"LongNumericReferenceBeyondReach", "&#0000000065;", "&#0000000065;"},
                             {"NumericAtTheReach", "&#000000065;", "A"},
                             {"AmpersandBeforeEntity", "&&amp;", "&&amp;"},
                             {"NotDecodedTwice", "&amp;lt;", "&lt;"},
                             {"Utf8PassesThrough", "\xC3\xA4&amp;\xC3\xB6", "\xC3\xA4&\xC3\xB6"},
                         }),
                         [](const testing::TestParamInfo<EntityCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
