// The shared data reader: files that cannot be read or parsed, described plain structs with
// ranges, and the settings file read through it. Every error names the file and the JSON path.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/DataReader.h"
#include "engine/core/Settings.h"

using namespace engine;

namespace {

// The enumerators count from 0 without gaps, as the name table below is indexed by their values.
enum class Shape { Box, Ball, Cone };

}  // namespace

// Lets the reader take a shape by name or by number. The names must stay in enumerator order:
// "shape": 1 reads as Ball because Ball is the second entry, and 3 is refused because the table
// ends at 2.
template <>
struct engine::EnumNames<Shape> {
    static constexpr std::array<std::string_view, 3> values{"Box", "Ball", "Cone"};
};

namespace {

struct Part {
    std::string name;
    Shape shape = Shape::Box;
    float size = 1;
    static void Describe(Describer<Part>& d) {
        // Required applies to the field named just before it, so only a missing name is an error.
        // The unit given with In appears in the range message, as in "must be above 0 (m)".
        d.Field("name", &Part::name)
            .Required()
            .Field("shape", &Part::shape)
            .Field("size", &Part::size, Range::Above(0).In("m"));
    }
};

struct Kit {
    std::vector<Part> parts;
    int count = 0;
    // Stays empty when the key is absent or refused. The range holds for each component, so [0,
    // 11, 0] fails on its 11.
    std::optional<Vector3> offset;
    float fill = 0.5f;
    // The order of the fields here is the order in which error messages list the known keys.
    static void Describe(Describer<Kit>& d) {
        d.Field("parts", &Kit::parts)
            .Field("count", &Kit::count)
            .Field("offset", &Kit::offset, Range::Between(-10, 10))
            .Field("fill", &Kit::fill, Range::Between(0, 1));
    }
};

class DataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("triad-reader-" + std::to_string(::getpid()));
        // A run that was killed may have left a folder under the same process id.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // Settings are shared by the whole process, so values loaded by one test would otherwise
        // reach the next.
        Settings::Set(nlohmann::json::object());
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is handed out.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    std::filesystem::path dir;
};

// The path names the value being read when the parse stopped, even if it never arrived: after [1,
// 2, the parser waits for a third element, which gives a[2]. A missing colon is reported under the
// key already read.
TEST_F(DataFiles, UnreadableFilesNameTheFileAndWhereTheParseStopped) {
    std::filesystem::create_directories(dir / "folder.json");
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    struct Case {
        const char* file;
        const char* text;  ///< nullptr: the file is made above, or not at all
        const char* path;
        const char* fragment;
    } cases[] = {
        {"deep.json", R"({"a": {"b": [1, 1e400]}})", "a.b[1]", "beyond the range of a decimal number"},
        {"top.json", R"({"x": 2, "fov": -1e400})", "fov", "beyond the range"},
        {"list.json", R"([{"ok": 1}, 1e999])", "[1]", "beyond the range"},
        {"cut.json", R"({"a": [1, 2,)", "a[2]", "not valid JSON"},
        {"colon.json", R"({"a": 1, "b" 2})", "b", "not valid JSON"},
        {"empty.json", "", "", "not valid JSON"},
        {"folder.json", nullptr, "", "is a folder, not a JSON file"},
        {"fifo.json", nullptr, "", "not a regular file"},  // would block for ever if opened
        {"missing.json", nullptr, "", "does not exist"},
        {"twice.json", R"({"a": 1, "b": {"c": 2, "c": 3}})", "b.c", "the key \"c\" comes twice"},
        {"twice-top.json", R"({"a": [{"x": 1}, {"y": 1, "z": 2, "y": 3}]})", "a[1].y", "comes twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.text) Write(c.file, c.text);
        try {
            ReadJsonFile(dir / c.file);
            // Reached only if nothing was thrown. The failure does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), (dir / c.file).string());
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ReadJsonFile(Write("good.json", R"({"a": [1, {"b": 2.5}]})"))["a"][1]["b"], 2.5);
}

// Values nested deeper than any reader may walk are refused at the parse, with the path where the
// limit was passed; a value just inside the limit reads.
TEST_F(DataFiles, DeepNestingIsRefusedWhereItPassesTheLimit) {
    // Far past the limit of 512, so a reader that recursed without checking could exhaust the
    // stack.
    const std::string deep = std::string(65000, '[') + std::string(65000, ']');
    auto file = Write("deep.json", R"({"display": {"vsync": )" + deep + "}}");
    try {
        ReadJsonFile(file);
        ADD_FAILURE() << "read";
    } catch (const DataError& e) {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The rest of the path is a long run of [0].
        EXPECT_EQ(e.path().rfind("display.vsync[0][0]", 0), 0u) << e.path().substr(0, 80);
        EXPECT_NE(std::string(e.what()).find("nests deeper than 512"), std::string::npos);
        // About 500 steps of three characters fit well below this bound, while the value itself
        // has 130000 characters.
        EXPECT_LT(std::string(e.what()).size(), 4000u) << "the message prints the path, never the value";
    }
    // The object around the arrays is a level too: with a limit of 512, 510 arrays and the object
    // make 511.
    const int inside = kMaxJsonDepth - 2;
    EXPECT_NO_THROW(ParseJson("{\"a\": " + std::string(inside, '[') + std::string(inside, ']') + "}", "ok"));
    // The command line's values are held to the same limit, naming the option.
    try {
        Settings::OverrideFromArgument("display.vsync=" + deep);
        ADD_FAILURE() << "taken";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "--set display.vsync");
    }
}

TEST(DescribedStructs, ReadTheirFieldsAndRefuseBadValuesWithThePath) {
    DataReader r("kit.json");
    Kit kit;
    r.Read(nlohmann::json::parse(R"({"parts": [{"name": "lid", "shape": "Cone", "size": 0.2},
                                               {"name": "base", "shape": 1}],
                                     "count": 3, "offset": [1, 2, 3], "fill": 1})"),
           kit);
    ASSERT_EQ(kit.parts.size(), 2u);
    EXPECT_EQ(kit.parts[0].shape, Shape::Cone);
    EXPECT_FLOAT_EQ(kit.parts[0].size, 0.2f);
    EXPECT_EQ(kit.parts[1].shape, Shape::Ball);
    EXPECT_FLOAT_EQ(kit.parts[1].size, 1);  // absent keys keep their defaults
    EXPECT_EQ(kit.offset, Vector3(1, 2, 3));
    EXPECT_EQ(kit.count, 3);

    // The number cases each fail for their own reason: 1e39 fits a double but not a float,
    // 3000000000 is above the largest int, and 18446744073709551615 would turn into -1 if it were
    // simply narrowed.
    struct Case {
        const char* json;
        const char* path;
        const char* fragment;
    } cases[] = {
        {R"([1])", "", "expected an object {parts, count, offset, fill}"},
        {R"({"colour": 1})", "colour", "unknown key \"colour\" (parts, count, offset, fill)"},
        {R"({"parts": [{"shape": "Box"}]})", "parts[0].name", "missing \"name\""},
        {R"({"parts": [{"name": "a", "size": 0}]})", "parts[0].size", "0 is out of range: must be above 0 (m)"},
        {R"({"parts": [{"name": "a", "shape": 3}]})", "parts[0].shape", "value 3 is out of range: must be 0 to 2"},
        {R"({"parts": [{"name": "a", "shape": -1}]})", "parts[0].shape", "out of range"},
        {R"({"parts": [{"name": "a", "shape": "Pyramid"}]})", "parts[0].shape",
         "unknown value \"Pyramid\" (one of Box, Ball, Cone)"},
        {R"({"parts": [{"name": "a", "size": 1e39}]})", "parts[0].size", "beyond the range of a decimal number"},
        {R"({"count": 3000000000})", "count", "out of range"},
        {R"({"count": 18446744073709551615})", "count", "out of range"},
        {R"({"count": 1.5})", "count", "expected a whole number"},
        {R"({"offset": [0, 11, 0]})", "offset", "11 is out of range: must be -10 to 10"},
        {R"({"fill": 1.01})", "fill", "must be 0 to 1"},
        {R"({"fill": "full"})", "fill", "expected a number, found a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Kit k;
        // Differs from the default of 0.5, so the check at the end notices a reset as well as a
        // refused value being stored.
        k.fill = 0.25f;
        try {
            // Parsed by the JSON library directly, so the errors come from reading into the struct
            // and not from the file parser's checks.
            DataReader("kit.json").Read(nlohmann::json::parse(c.json), k);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), "kit.json");
            EXPECT_EQ(e.path(), c.path) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
        EXPECT_FLOAT_EQ(k.fill, 0.25f) << "a value outside its range never lands";
    }
}

TEST(DescribedStructs, ReadEachReportsBadKeysAndKeepsTheRest) {
    // The second argument is the path the reader starts from; it is put before the key in every
    // reported path.
    DataReader r("scene.json", "settings.kit");
    Kit kit;
    std::vector<std::string> reported;
    // Each bad key goes to the callback and reading goes on, where Read would throw at the first.
    // The JSON library keeps object keys sorted, so the reports come in alphabetical order and not
    // in that of the text or the struct.
    r.ReadEach(nlohmann::json::parse(R"({"count": 4, "fill": 7, "offset": [1, 99, 0], "parts": 3, "extra": 1})"), kit,
               [&](const DataError& e) { reported.push_back(e.path()); });
    EXPECT_EQ(kit.count, 4);
    EXPECT_FLOAT_EQ(kit.fill, 0.5f);
    // One bad component refuses the whole vector, so no half-filled offset is left behind.
    EXPECT_FALSE(kit.offset.has_value());
    EXPECT_TRUE(kit.parts.empty());
    EXPECT_EQ(reported, (std::vector<std::string>{"settings.kit.extra", "settings.kit.fill", "settings.kit.offset",
                                                  "settings.kit.parts"}));
    EXPECT_EQ(r.path(), "settings.kit") << "the path is back where it began";
}

TEST_F(DataFiles, SettingsFileErrorsNameTheFileAndTheDottedPath) {
    auto bad = Write("settings.json", R"({"ads": {"banner": "x", "volume": 1e400}})");
    try {
        Settings::Load(bad);
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), bad.string());
        EXPECT_EQ(e.path(), "ads.volume");
    }
    // Loading checks the JSON but not what the values mean: 1.5 is accepted here and refused only
    // by a Get that asks for 0 to 1.
    auto good = Write("good.json", R"({"ads": {"banner": 3, "fill": 1.5, "list": ["a", "b"]}})");
    Settings::Load(good);
    EXPECT_EQ(Settings::Get<std::vector<std::string>>("ads.list", {}), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Settings::Get<double>("ads.fill", 0), 1.5);
    // An absent key gives the fallback and no error.
    EXPECT_EQ(Settings::Get<double>("ads.missing", 0.25, Range::Between(0, 1)), 0.25);
    // Each case wraps its call in a function because Get is asked for a different type each time;
    // the result is dropped, as only the error counts.
    struct Case {
        std::function<void()> get;
        const char* path;
        const char* fragment;
    } cases[] = {
        {[] { Settings::Get<std::string>("ads.banner", ""); }, "ads.banner", "expected a string, found a number"},
        {[] { Settings::Get<double>("ads.fill", 0, Range::Between(0, 1)); }, "ads.fill",
         "1.5 is out of range: must be 0 to 1"},
        {[] { Settings::Get<int>("ads.list", 0); }, "ads.list", "expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            c.get();
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), good.string());
            EXPECT_EQ(e.path(), c.path);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    // A value the command line gave is named by its option, not by the file.
    Settings::OverrideFromArgument("ads.fill=2");
    // The same read failed above on the file's 1.5. The override replaces it with 2, also out of
    // range, so only the named source changes.
    try {
        Settings::Get<double>("ads.fill", 0, Range::Between(0, 1));
        ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(e.file(), "--set ads.fill");
    }
}

}  // namespace
