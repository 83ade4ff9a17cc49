// The draw list is made again only when something the canvases show changed, and then shows the
// change: every kind of change between two frames gives the list a full layout would give, an
// unchanged frame reuses the last one, and ray casts use the last layout while it holds. Laid out
// on demand (headless game runs), frames lay nothing out and every reader sees the canvases now.

#include <functional>

#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

// Only the payload the item's kind draws from is compared. Floats must match exactly, with no
// tolerance, and textures by pointer, so a reused list has to equal a rebuilt one value for value.
bool SameItem(const DrawItem& a, const DrawItem& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == DrawItem::Kind::Quad)
        return a.quad.min == b.quad.min && a.quad.max == b.quad.max && a.quad.uv == b.quad.uv &&
               a.quad.color == b.quad.color && a.quad.texture == b.quad.texture && a.quad.clip == b.quad.clip;
    return a.fan.points == b.fan.points && a.fan.uvs == b.fan.uvs && a.fan.color == b.fan.color &&
           a.fan.texture == b.fan.texture;
}

// Order counts, since later items draw over earlier ones. The size check comes first because this
// form of std::equal takes no end for b and would read past it if b were shorter.
bool SameItems(const std::vector<DrawItem>& a, const std::vector<DrawItem>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameItem);
}

class RedrawTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Build();
    }
    /// A dialog with a label, a bar half filled and a button with a shadow, drawn once.
    void Build() {
        // One case leaves the screen at 1920x1080, so the size is set again on each build.
        SetScreen(1280, 720);
        canvas = MakeCanvas("Canvas");
        dialog = MakeRect("Dialog", canvas, {0, 0}, {600, 400});
        dialog->Add<Image>()->color = {0.1f, 0.1f, 0.1f, 1};
        group = dialog->Add<CanvasGroup>();
        // Below 1 on purpose: at full alpha, switching the group off would draw the same colours
        // and that case would see no change.
        group->alpha = 0.8f;
        SceneObject* label = MakeRect("Label", dialog, {0, 120}, {500, 60});
        text = label->Add<Text>();
        text->text = "SCORE 10";
        text->fontSize = 30;
        SceneObject* bar = MakeRect("Bar", dialog, {0, 0}, {400, 40});
        fill = bar->Add<Image>();
        // Half full, the 400-unit bar draws 200 units. That leaves room for both bar cases to
        // show: 0.75 draws 300, and the Simple type draws all 400.
        fill->type = ImageType::Filled;
        fill->fillMethod = FillMethod::Horizontal;
        fill->fillAmount = 0.5f;
        SceneObject* ok = MakeTarget("Ok", dialog, {0, -120}, {200, 80});
        okImage = ok->Get<Image>();
        shadow = ok->Add<Shadow>();
        // Gives the tests a frame to compare with. Without it the first frame after a change would
        // lay out anyway and prove nothing about noticing the change.
        rt.Frame();
    }
    ~RedrawTest() override { SetScreen(1280, 720); }

    // Set by Build and valid only for the scene it built last; after NewEmptyScene they must not
    // be used until Build has run again.
    SceneObject* canvas = nullptr;
    SceneObject* dialog = nullptr;
    CanvasGroup* group = nullptr;
    Text* text = nullptr;
    Image* fill = nullptr;
    Image* okImage = nullptr;
    Shadow* shadow = nullptr;
};

TEST_F(RedrawTest, EveryChangeShowsInTheNextFrameAsAFullLayoutWouldDrawIt) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The lambdas capture this, not the pointers, so each one reads the fields as the latest Build
    // left them, although the table is made before the loop rebuilds the scene.
    const std::vector<Case> cases = {
        {"text", [this] { text->text = "SCORE 11"; }},
        {"font size", [this] { text->fontSize = 31; }},
        {"colour", [this] { okImage->color = Color::red(); }},
        {"button tint",
         [this] {
             okImage->CrossFadeColor({0.8f, 0.8f, 0.8f, 1});
         }},
        {"fill amount", [this] { fill->fillAmount = 0.75f; }},
        {"image type", [this] { fill->type = ImageType::Simple; }},
        {"sprite", [this] { okImage->sprite = Assets::Find<Sprite>("rounded"); }},
        {"graphic switched off", [this] { fill->SetEnabled(false); }},
        {"object switched off", [this] { fill->sceneObject()->Activate(false); }},
        {"group alpha", [this] { group->alpha = 0.5f; }},
        {"group switched off", [this] { group->SetEnabled(false); }},
        {"shadow distance",
         [this] {
             shadow->effectDistance = {4, -4};
         }},
        {"parent slides", [this] { dialog->Get<UiRect>()->offset.y = 90; }},
        {"parent moves by its transform",
         [this] {
             dialog->transform()->SetLocalPosition({0, -200, 0});
         }},
        {"parent pulses",
         [this] {
             dialog->transform()->SetLocalScale({1.05f, 1.05f, 1});
         }},
        {"child resized", [this] { okImage->Get<UiRect>()->size.x = 260; }},
        {"sibling order", [this] { fill->transform()->SetSiblingIndex(0); }},
        {"new element",
         [this] {
             MakeRect("New", dialog, {0, 0}, {50, 50})->Add<Image>();
         }},
        {"screen size (canvas scale)", [] { SetScreen(1920, 1080); }},
        {"canvas reference size",
         [this] {
             // Half the reference size on the same 1280x720 screen doubles the canvas scale from 1
             // to 2.
             canvas->Get<Canvas>()->referenceResolution = {640, 360};
         }},
        {"canvas switched off", [this] { canvas->Get<Canvas>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case keeps changes from adding up, so a failure points at one change
        // alone.
        rt.NewEmptyScene();
        Build();
        // Copied by value, because the next layout replaces the items in the list.
        const std::vector<DrawItem> before = ui->drawList().items;
        const uint64_t layouts = ui->layouts();
        c.change();
        rt.Frame();
        EXPECT_GT(ui->layouts(), layouts);
        const std::vector<DrawItem> shown = ui->drawList().items;
        // Guards the case itself: if the change drew nothing different, a stale list would also
        // pass the comparison with the rebuild below.
        EXPECT_FALSE(SameItems(shown, before));
        ui->Rebuild();  // from scratch, as the canvases stand
        EXPECT_TRUE(SameItems(shown, ui->drawList().items));
    }
}

TEST_F(RedrawTest, AnAnimationIsRightOnEveryFrame) {
    UiRect* slide = dialog->Get<UiRect>();
    for (int f = 1; f <= 6; ++f) {
        // The parent slides from 320 down to -80 while its child grows from 1.02 to 1.12, so every
        // frame has two changes at different depths to pick up.
        slide->offset.y = 400.f - 80.f * float(f);
        const float pulse = 1 + 0.02f * float(f);
        okImage->transform()->SetLocalScale({pulse, pulse, 1});
        rt.Frame();
        const std::vector<DrawItem> shown = ui->drawList().items;
        ui->Rebuild();
        EXPECT_TRUE(SameItems(shown, ui->drawList().items)) << "frame " << f;
    }
}

TEST_F(RedrawTest, AnUnchangedFrameKeepsTheListAndItsStamp) {
    rt.Frame();
    const uint64_t layouts = ui->layouts();
    const uint64_t stamp = ui->drawList().stamp.value();
    // Zero is what a copy reads, so a list that was really laid out must carry something else.
    EXPECT_NE(stamp, 0u);
    rt.RunFrames(3);
    EXPECT_EQ(ui->layouts(), layouts);
    EXPECT_EQ(ui->drawList().stamp.value(), stamp);
    // A copy never passes for the list it was copied from.
    DrawList copy = ui->drawList();
    EXPECT_EQ(copy.stamp.value(), 0u);
    text->text = "SCORE 12";
    rt.Frame();
    EXPECT_NE(ui->drawList().stamp.value(), stamp);
}

TEST_F(RedrawTest, RayCastsUseTheLastLayoutUntilSomethingMoves) {
    const uint64_t layouts = ui->layouts();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(events->Raycast(At(0, -120)).sceneObject.get(), okImage->sceneObject());
    EXPECT_EQ(ui->layouts(), layouts);
    // Moved in the middle of a frame's scripts: the next ray cast sees where it is now.
    okImage->Get<UiRect>()->offset = {300, 0};
    // The button now spans x 200 to 400 and y -40 to 40, so its old place shows the dialog behind
    // it. The point (300, 0) lies on the dialog's right edge, which still counts as a hit once the
    // button stops being a target.
    EXPECT_EQ(events->Raycast(At(0, -120)).sceneObject.get(), dialog);
    EXPECT_EQ(events->Raycast(At(300, 0)).sceneObject.get(), okImage->sceneObject());
    okImage->raycastTarget = false;
    EXPECT_EQ(events->Raycast(At(300, 0)).sceneObject.get(), dialog);
    // The group sits on the dialog, so this takes out the dialog and all its children at once, and
    // the canvas has no graphic of its own to hit.
    group->blocksRaycasts = false;
    EXPECT_FALSE(events->Raycast(At(0, 0)).isValid());
    Object::Destroy(dialog);
    rt.Frame();
    EXPECT_FALSE(events->Raycast(At(0, 0)).isValid());
}

// Overrides only Populate, and draws from a field that nothing reports as changed. It ignores its
// rect, so a new size shows in the drawn quad alone.
class Unrecorded : public Graphic {
    TRIAD_COMPONENT(Unrecorded, Graphic)

public:
    float size = 10;
    void Populate(const Rect& rect, float, std::vector<UiPrimitive>& out) const override {
        UiPrimitive q;
        // Corners run bottom-left, top-left, top-right, bottom-right; v grows downwards, so the
        // bottom corners have v = 1.
        q.points = {{0, 0}, {0, size}, {size, size}, {size, 0}};
        q.uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        out.push_back(q);
    }
};

TEST_F(RedrawTest, AGraphicThatDoesNotSayWhatItDrawsFromIsDrawnAnewEveryFrame) {
    auto* odd = MakeRect("Odd", canvas, {0, 0}, {10, 10})->Add<Unrecorded>();
    rt.Frame();
    odd->size = 20;
    rt.Frame();
    // Odd comes after the dialog under the canvas, so its quad is the last item. At scale 1, 20
    // units are 20 pixels.
    EXPECT_EQ(ui->drawList().items.back().quad.max - ui->drawList().items.back().quad.min, Vector2(20, 20));
}

class OnDemandRedrawTest : public RedrawTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which already runs a frame through Build; the count of
        // 0 expected below includes that frame.
        uiOnDemand = true;
        RedrawTest::SetUp();
    }
};

TEST_F(OnDemandRedrawTest, FramesLayNothingOutAndReadersSeeTheCanvasesAsTheyAre) {
    text->text = "SCORE 11";
    okImage->Get<UiRect>()->offset = {300, 0};
    rt.RunFrames(3);
    EXPECT_EQ(ui->layouts(), 0u) << "no frame laid the canvases out";
    // The first reader, so this is where the first layout happens, with both changes above in it.
    EXPECT_EQ(events->Raycast(At(300, 0)).sceneObject.get(), okImage->sceneObject());
    const std::vector<DrawItem> shown = ui->drawList().items;
    ui->Rebuild();  // from scratch, as the canvases stand
    EXPECT_TRUE(SameItems(shown, ui->drawList().items));
    EXPECT_EQ(ui->layouts(), 2u) << "the ray cast's layout serves the draw list too; the rebuild is the second";
}

}  // namespace
