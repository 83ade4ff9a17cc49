// The grenade button's fuse and the grenades' contact fuse.

#include "game/levels/Grenades.h"
#include "LevelsFixture.h"

namespace levels_test {
namespace {

// Puts the player in infantry level 1 with a wired grenade button. The expected counts assume a
// starting stock of three.
class GrenadeTest : public LevelsTest {
public:
    void SetUp() override {
        LevelsTest::SetUp();
        BuildGameplay();
        Level(2, 1);
        StartController();
        // Different tags let Count tell a thrown grenade from one dropped by the fuse. The
        // templates themselves are not counted, or the checks for zero would fail.
        thrown = SceneObject::CreateTemplate("Thrown");
        thrown->SetTag("Thrown");
        dropped = SceneObject::CreateTemplate("Dropped");
        dropped->SetTag("Dropped");
        SceneObject* button = Panel("GrenadeButton", hud->transform(), true);
        buttonImage = button->Add<Image>();
        SceneObject* fillObj = Panel("Fuse", button->transform(), true);
        fuse = fillObj->Add<Image>();
        SceneObject* counterObj = Panel("Count", button->transform(), true);
        counter = counterObj->Add<Text>();
        // A child of the player, so the throw position moves with it.
        SceneObject* hand = SceneObject::Create("ThrowPoint", player->transform());
        thrower = SceneObject::Create("Grenades")->Add<triad::MyGernadeThrower>();
        thrower->player = player;
        thrower->forceablegernade = thrown;
        thrower->simpleGernade = dropped;
        thrower->gernadeThrowPosition = hand;
        thrower->filling = fillObj;
        thrower->gernadeCounter = counterObj;
        thrower->gernadeButton = button;
        // Lets the new components have their first frame before a test presses the button.
        rt->Frame();
    }
    int Count(const char* tag) { return int(SceneObject::AllWithTag(tag).size()); }
    int Left() { return GameManager::Instance().gernade; }

    SceneObject *thrown = nullptr, *dropped = nullptr;
    Image *buttonImage = nullptr, *fuse = nullptr;
    Text* counter = nullptr;
    triad::MyGernadeThrower* thrower = nullptr;
};

// The stock falls at the release, while the grenade itself appears a little later, so it is
// counted after the extra second.
TEST_F(GrenadeTest, TapThrowsOneWithoutRunningTheFuse) {
    thrower->GernadeKeyDown();
    Run(0.5);
    thrower->GernadeKeyUp();
    EXPECT_EQ(Left(), 2);
    EXPECT_FALSE(buttonImage->raycastTarget) << "locked for a second";
    Run(1);  // the cancelled fuse start never comes
    EXPECT_FALSE(thrower->isButtonDown);
    EXPECT_FLOAT_EQ(fuse->fillAmount, 1);
    EXPECT_EQ(Count("Thrown"), 1);
    EXPECT_TRUE(buttonImage->raycastTarget);
    EXPECT_EQ(counter->text, "2");
}

TEST_F(GrenadeTest, FiveSecondHoldShowsAboutSixTenthsAtRelease) {
    thrower->GernadeKeyDown();
    Run(5);
    // The figure fits a fuse that waits one second and then loses a tenth per second: 1 - (5 - 1)
    // * 0.1 = 0.6.
    EXPECT_NEAR(fuse->fillAmount, 0.6f, 0.01f);
    thrower->GernadeKeyUp();
    // The two waits end 0.25 s and 0.35 s after the release, on either side of the 0.3 s throw
    // delay.
    Run(0.25);
    EXPECT_EQ(Count("Thrown"), 0) << "0.3 s after the release";
    Run(0.1);
    EXPECT_EQ(Count("Thrown"), 1);
    EXPECT_EQ(Left(), 2);
}

TEST_F(GrenadeTest, LongHoldDropsOneGrenadePerScene) {
    double start = Now();
    thrower->GernadeKeyDown();
    while (Count("Dropped") == 0 && Now() < start + 12) rt->Frame();
    // The loop gives up 12 s after the press, so a drop that never comes fails here instead of
    // hanging the test.
    EXPECT_NEAR(Now() - start, 10.5, 0.05);
    // The drop costs one grenade, three to two, and refills the bar while the button is still
    // held.
    EXPECT_EQ(Left(), 2);
    EXPECT_FLOAT_EQ(fuse->fillAmount, 1);
    // Measured from the press and not from the drop, so the release comes 11 s into the hold.
    RunTo(start + 11);
    thrower->GernadeKeyUp();
    // Releasing after a drop still throws, which takes the stock from two to one.
    EXPECT_EQ(Left(), 1);
    // Covers both the throw delay and the one-second lock, so the next press is accepted.
    Run(1.1);
    EXPECT_EQ(Count("Thrown"), 1);

    // A second long hold: the fill runs to empty and stays there; nothing drops.
    thrower->GernadeKeyDown();
    Run(11.5);
    // This is still the grenade from the first hold.
    EXPECT_EQ(Count("Dropped"), 1);
    EXPECT_FLOAT_EQ(fuse->fillAmount, 0) << "half a second after it emptied";
    Run(8.5);
    EXPECT_FLOAT_EQ(fuse->fillAmount, 0) << "twenty seconds into the hold";
    EXPECT_EQ(Left(), 1);
    thrower->GernadeKeyUp();
    // With a grenade left, the release throws it and refills the bar. With none left it does
    // neither, as the next test shows.
    EXPECT_FLOAT_EQ(fuse->fillAmount, 1);
}

TEST_F(GrenadeTest, FuseStaysAtEmptyAfterTheLastGrenadeDropped) {
    // The dropped grenade was the last one: the release changes nothing and the fill that runs
    // on from the refill stops at empty.
    GameManager::Instance().gernade = 1;
    // The drop comes about 10.5 s into the hold, so 11 s is enough to see it and the stock at
    // zero.
    thrower->GernadeKeyDown();
    Run(11);
    ASSERT_EQ(Count("Dropped"), 1);
    EXPECT_EQ(Left(), 0);
    // At a tenth per second the refilled bar needs about ten seconds to empty. Twenty leave time
    // for it to run below zero if nothing stopped it.
    Run(20);
    EXPECT_FLOAT_EQ(fuse->fillAmount, 0);
    thrower->GernadeKeyUp();
    Run(1);
    EXPECT_FLOAT_EQ(fuse->fillAmount, 0);
    EXPECT_EQ(Count("Thrown"), 0);
}

TEST_F(GrenadeTest, NoGrenadesLeftIgnoresPressAndRelease) {
    GameManager::Instance().gernade = 0;
    thrower->GernadeKeyDown();
    Run(2);
    thrower->GernadeKeyUp();
    Run(1);
    EXPECT_EQ(Left(), 0);
    EXPECT_EQ(Count("Thrown"), 0);
    // The stock was changed directly, so the text has to follow GameManager and not just the
    // thrower's own throws.
    EXPECT_EQ(counter->text, "0");
}

TEST_F(GrenadeTest, ThrownGrenadeIgnoresThePlayerAndBlowsASecondAfterOtherContact) {
    SceneObject* ground = SceneObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    // One unit thick and centred at -0.5, so its top is at y = 0.
    ground->Add<BoxCollider>()->size = {100, 1, 100};
    SceneObject* boom = SceneObject::CreateTemplate("Boom");
    boom->SetTag("Boom");
    SceneObject* g = SceneObject::CreateTemplate("Grenade");
    g->Add<SphereCollider>()->radius = 0.1f;
    g->Add<Rigidbody>();
    auto* fuseComp = g->Add<triad::ApplyThrowForce>();
    fuseComp->explosion = boom;
    fuseComp->_gernade = triad::ApplyThrowForce::GernadeType::SimpeGernade;
    // Dropped onto the player's head first.
    player->transform()->SetPosition({0, 0, 0});
    // The gap to the head is 2.5 - 0.1 - 1.8 = 0.6 units, which normal gravity covers within the
    // half second, so the contact does happen before the check.
    SceneObject* live = SceneObject::Spawn(g, {0, 2.5f, 0}, math::identity);
    auto* liveFuse = live->Get<triad::ApplyThrowForce>();
    Run(0.5);
    EXPECT_FALSE(liveFuse->lit()) << "the player's body never lights it";
    player->transform()->SetPosition({10, 0, 0});  // step aside: it falls to the ground
    // Negative means not lit yet. The loop also stops at ten seconds of scene time, and the
    // assertion after it reports that case.
    double lit = -1;
    while (Now() < 10 && lit < 0) {
        rt->Frame();
        if (liveFuse->lit()) lit = Now();
    }
    ASSERT_GT(lit, 0);
    // The checks fall 0.95 s and 1.05 s after the contact, on either side of the one-second fuse.
    Run(0.95);
    EXPECT_EQ(Count("Boom"), 0);
    Run(0.1);
    EXPECT_EQ(Count("Boom"), 1);
}

TEST_F(GrenadeTest, ThrownGrenadeLeavesWithTheThrowVelocityInItsOwnAxes) {
    SceneObject* g = SceneObject::CreateTemplate("Grenade");
    g->Add<SphereCollider>()->radius = 0.1f;
    // Without gravity the upward speed is still 5 when it is read a frame later.
    g->Add<Rigidbody>()->useGravity = false;
    g->Add<triad::ApplyThrowForce>();
    SceneObject* live = SceneObject::Spawn(g, {0, 50, 0}, math::Euler(0, 90, 0));
    rt->Frame();
    Vector3 v = live->Get<Rigidbody>()->velocity();
    // Local (0.7, 5, 7) turned 90 degrees about y: right becomes -z, forward +x.
    EXPECT_NEAR(v.x, 7, 0.05f);
    EXPECT_NEAR(v.y, 5, 0.05f);
    EXPECT_NEAR(v.z, -0.7f, 0.05f);
}

}  // namespace
}  // namespace levels_test
