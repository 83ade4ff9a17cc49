// The music keeper: one copy across scene loads, and the menus reach the kept one by name even in
// the frame the new scene's copy still exists.

#include "game/flow/BgSoundController.h"

#include "game/flow/ModeSelection.h"
#include "tests/game/flow/menu_test_fixture.h"

namespace {

using engine::SceneObject;
using triad::BgSoundController;

class BgSoundTest : public menu_test::MenuTest {};

TEST_F(BgSoundTest, TheFirstKeeperSurvivesLoadsAndLaterCopiesRemoveThemselves) {
    engine::AudioSource* kept = Music();
    rt->Frame();
    ASSERT_EQ(BgSoundController::Instance(), kept->Get<BgSoundController>());

    // A gameplay scene muted it; the next menu holds its own copy and turns the music up.
    kept->volume = 0;
    rt->NewEmptyScene("Menu again");
    engine::AudioSource* copy = Music();
    engine::Ref<SceneObject> copyObject = copy->sceneObject();
    auto* screen = Make("ModeSelection")->Add<triad::ModeSelection>();
    screen->outlines = MakeMany("Outline", 3);
    rt->Frame();

    EXPECT_FALSE(copyObject) << "the copy is gone after its first frame";
    EXPECT_EQ(BgSoundController::Instance(), kept->Get<BgSoundController>());
    EXPECT_EQ(kept->volume, 1) << "the menu's first frame reached the kept music, not the doomed copy";
    EXPECT_EQ(SceneObject::Find("AudioSource"), kept->sceneObject());
}

}  // namespace
