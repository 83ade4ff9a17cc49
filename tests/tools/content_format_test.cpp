// The content layout: numbers, arrays, idempotence and bad input.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/content-format/ContentFormat.h"

using triad::tools::FormatContent;
using triad::tools::FormatError;
using triad::tools::ShortestNumber;

namespace {

TEST(ContentFormat, NumbersTakeTheShortestFormOfTheFloatTheEngineReads) {
    const struct {
        double in;
        const char* out;
    } cases[] = {
        {-75.60000000000001, "-75.6"},
        {0.30000000000000004, "0.3"},
        {-75.59999847412109, "-75.6"},  // a float printed as a double
        {0.1, "0.1"},
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {100000.0, "100000.0"},
        {1e-05, "1e-05"},
        {3.4e38, "3.4e+38"},
        {0.0001, "0.0001"},
        {123456789.0, "123456790.0"},
        {1e300, "1e+300"},  // beyond float range: left as the double it is
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.out);
        std::string text = ShortestNumber(c.in);
        EXPECT_EQ(text, c.out);
        if (std::abs(c.in) < 3.5e38) {
            EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), static_cast<float>(c.in));
        }
    }
    // Every float between two powers of ten reads back as itself.
    for (float f = 0.001f; f < 1000.f; f *= 1.0137f) {
        std::string text = ShortestNumber(f);
        ASSERT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), f) << text;
    }
}

TEST(ContentFormat, LaysOutObjectsAndArraysTheOneWay) {
    std::string in = R"({"name":"A","position":[0,1.5000000000000002,0],"empty":[],"none":{},
        "components":[{"type":"Image","color":[1,1,1,0.5]},{"type":"Button"}],"text":"caf\u00e9 \"q\"",
        "deep":[{"a":[{"b":1}]}],
        "long":["/GamePlay/Canvas/Popups/Pause","/GamePlay/Canvas/Popups/LevelFailed","/GamePlay/Canvas/Popups/Level"]})";
    std::string want = R"({
  "name": "A",
  "position": [0, 1.5, 0],
  "empty": [],
  "none": {},
  "components": [{"type": "Image", "color": [1, 1, 1, 0.5]}, {"type": "Button"}],
  "text": "café \"q\"",
  "deep": [
    {"a": [{"b": 1}]}
  ],
  "long": [
    "/GamePlay/Canvas/Popups/Pause",
    "/GamePlay/Canvas/Popups/LevelFailed",
    "/GamePlay/Canvas/Popups/Level"
  ]
}
)";
    EXPECT_EQ(FormatContent(in), want);
    EXPECT_EQ(FormatContent(want), want);
    // A document's top level is never on one line, however short.
    EXPECT_EQ(FormatContent("[1]"), "[\n  1\n]\n");
}

TEST(ContentFormat, BadInputIsRefused) {
    EXPECT_THROW(FormatContent("{\"a\": 1, \"b\": {\"c\": 1, \"c\": 2}}"), FormatError);
    EXPECT_THROW(FormatContent("{\"a\": [1, 2}"), FormatError);
    try {
        FormatContent("{\"a\": 1, \"a\": 2}");
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("\"a\" is given twice"), std::string::npos) << e.what();
    }
    EXPECT_THROW(FormatContent(std::string(20000, '[') + std::string(20000, ']')), FormatError);
    // The same key in two objects is no duplicate.
    EXPECT_NO_THROW(FormatContent("[{\"a\": 1}, {\"a\": 2}]"));
}

}  // namespace
