// Where the program looks for its content without --content: beside itself, then the XDG data
// folders; never the working directory or a relative folder from the environment.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/ContentSearch.h"
#include "engine/core/Codec.h"

namespace {

namespace fs = std::filesystem;

using SearchEnv = std::map<std::string, std::string>;

triad::EnvReader ReaderOf(const SearchEnv& env) {
    return [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
}

TEST(ContentSearch, CandidatesInOrder) {
    struct Case {
        const char* what;
        fs::path program;
        SearchEnv env;
        std::vector<fs::path> want;
    };
    const Case cases[] = {
        {"defaults",
         "/opt/triad/bin",
         {{"HOME", "/home/p"}},
         {"/opt/triad/share/triad-ops", "/home/p/.local/share/triad-ops", "/usr/local/share/triad-ops",
          "/usr/share/triad-ops"}},
        {"XDG folders set",
         "/opt/triad/bin",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/x"}, {"XDG_DATA_DIRS", "/a:/b/"}},
         {"/opt/triad/share/triad-ops", "/x/triad-ops", "/a/triad-ops", "/b/triad-ops"}},
        // Relative values would let the working directory choose the content: they are invalid
        // XDG folders, and left out like empty entries.
        {"relative and empty entries",
         "/opt/triad/bin",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "share"}, {"XDG_DATA_DIRS", "rel::.:/a:"}},
         {"/opt/triad/share/triad-ops", "/home/p/.local/share/triad-ops", "/a/triad-ops"}},
        {"relative HOME",
         "/opt/triad/bin",
         {{"HOME", "."}, {"XDG_DATA_DIRS", "/a"}},
         {"/opt/triad/share/triad-ops", "/a/triad-ops"}},
        {"installed under /usr: listed once",
         "/usr/bin",
         {{"HOME", "/home/p"}},
         {"/usr/share/triad-ops", "/home/p/.local/share/triad-ops", "/usr/local/share/triad-ops"}},
        {"program folder unknown", "", {{"XDG_DATA_DIRS", "/a"}}, {"/a/triad-ops"}},
    };
    for (const Case& c : cases) EXPECT_EQ(triad::ContentCandidates(c.program, ReaderOf(c.env)), c.want) << c.what;
}

class ContentSearchTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "triad-content-search-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        fs::create_directories(root_ / "game" / "bin");
        env_ = {{"HOME", (root_ / "home").string()}, {"XDG_DATA_DIRS", (root_ / "system").string()}};
    }
    void TearDown() override { fs::remove_all(root_); }

    /// A content folder at `dir` (a scenes/ folder in it).
    void MakeContent(const fs::path& dir) { fs::create_directories(dir / "scenes"); }
    triad::ContentPaths Find() { return triad::FindContent(root_ / "game" / "bin", ReaderOf(env_)); }

    fs::path root_;
    SearchEnv env_;
};

TEST_F(ContentSearchTree, FirstFolderWithScenesWins) {
    const fs::path beside = root_ / "game" / "share" / "triad-ops";
    const fs::path user = root_ / "home" / ".local" / "share" / "triad-ops";
    const fs::path system = root_ / "system" / "triad-ops";
    MakeContent(system);
    EXPECT_EQ(Find().root, system);
    MakeContent(user);
    EXPECT_EQ(Find().root, user);
    MakeContent(beside);
    EXPECT_EQ(Find().root, beside) << "the program's own content goes before any other copy";
    // A folder of the name that is no content (no scenes/ folder, or a file by that name) is
    // passed over.
    fs::remove_all(beside / "scenes");
    std::ofstream(beside / "scenes") << "not a folder";
    EXPECT_EQ(Find().root, user);
}

TEST_F(ContentSearchTree, NotFoundNamesEveryPlace) {
    try {
        Find();
        FAIL() << "no content should be found";
    } catch (const engine::DataError& e) {
        const std::string what = e.what();
        for (const fs::path& p : triad::ContentCandidates(root_ / "game" / "bin", ReaderOf(env_)))
            EXPECT_NE(what.find(p.string()), std::string::npos) << what;
        EXPECT_NE(what.find("--content"), std::string::npos) << what;
    }
}

}  // namespace
