// The frame's draw list: canvases back to front, hierarchy order, group alpha, effects, turned
// elements, immediate labels; and UI fields read from scene data.

#include "engine/data/SceneLoader.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

// Builds coloured images and reads the frame's draw list back as a list of colours, so a test can
// tell from the colours alone which elements were drawn and in what order. The list is filled by
// rt.Frame(), so a frame has to run before Colors() is called.
class DrawTest : public UiTest {
protected:
    Image* MakeImage(const std::string& name, SceneObject* parent, Color c, Vector2 pos = {0, 0},
                     Vector2 size = {100, 100}) {
        auto* img = MakeRect(name, parent, pos, size)->Add<Image>();
        img->color = c;
        return img;
    }
    // An item carries its colour in either its quad or its fan, depending on kind; reading the
    // other one would not give the drawn colour.
    std::vector<Color> Colors() const {
        std::vector<Color> out;
        for (const DrawItem& i : ui->drawList().items)
            out.push_back(i.kind == DrawItem::Kind::Quad ? i.quad.color : i.fan.color);
        return out;
    }
};

// Creation order is set against sorting order: Top is made first but has order 3, so it comes
// after Bottom at -1. Within Bottom, a child follows its parent and precedes the parent's next
// sibling. The disabled canvas adds nothing despite its order of 9.
TEST_F(DrawTest, CanvasesBackToFrontThenHierarchyOrder) {
    SceneObject* top = MakeCanvas("Top", 3);
    SceneObject* bottom = MakeCanvas("Bottom", -1);
    MakeImage("T", top, Color::red());
    SceneObject* panel = MakeImage("P", bottom, Color::green())->sceneObject();
    MakeImage("Child", panel, Color::blue());
    MakeImage("Later", bottom, Color::white());
    SceneObject* off = MakeCanvas("Off", 9);
    MakeImage("Hidden", off, Color::black());
    off->Get<Canvas>()->SetEnabled(false);
    rt.Frame();
    EXPECT_EQ(Colors(), (std::vector<Color>{Color::green(), Color::blue(), Color::white(), Color::red()}));

    // Pixels: top-left origin in the draw list; a 100x100 element at the centre of 1280x720.
    const DrawQuad& q = ui->drawList().items[0].quad;
    // Half the size is taken from the screen centre: 640 - 50 = 590 and 360 - 50 = 310.
    EXPECT_EQ(q.min, Vector2(590, 310));
    EXPECT_EQ(q.max, Vector2(690, 410));
    EXPECT_EQ(ui->drawList().screenWidth, 1280);
}

TEST_F(DrawTest, GroupAlphaMultipliesAndInvisibleThingsAreSkipped) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* fade = MakeImage("Fade", canvas, {1, 1, 1, 0.5f})->sceneObject();
    // The group's alpha applies to the image on its own object and to the children: 0.5 * 0.5 =
    // 0.25 for Fade and 1 * 0.5 = 0.5 for Inside. The alpha of Fade's own colour is not passed
    // down, or Inside would be 0.25 as well.
    fade->Add<CanvasGroup>()->alpha = 0.5f;
    MakeImage("Inside", fade, {1, 0, 0, 1});
    MakeImage("Clear", canvas, Color::clear());
    MakeImage("Off", canvas, Color::white())->SetEnabled(false);
    SceneObject* inactive = MakeImage("Inactive", canvas, Color::white())->sceneObject();
    inactive->Activate(false);
    rt.Frame();
    EXPECT_EQ(Colors(), (std::vector<Color>{{1, 1, 1, 0.25f}, {1, 0, 0, 0.5f}}));
}

TEST_F(DrawTest, OutlineAndShadowDrawCopiesBehind) {
    SceneObject* canvas = MakeCanvas("Canvas");
    Image* card = MakeImage("Card", canvas, Color::white());
    auto* outline = card->sceneObject()->Add<Outline>();
    outline->effectColor = {1, 1, 0, 1};
    outline->effectDistance = {3, -3};
    rt.Frame();
    const auto& items = ui->drawList().items;
    // Four outline copies come first and the card itself last, so the card covers them.
    ASSERT_EQ(items.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items[i].quad.color, Color(1, 1, 0, 1));
    EXPECT_EQ(items[0].quad.min, Vector2(593, 313));  // offset (3, -3): right and down on screen
    EXPECT_EQ(items[4].quad.color, Color::white());
    EXPECT_EQ(items[4].quad.min, Vector2(590, 310));
}

TEST_F(DrawTest, TurnedElementsBecomeFansAndTextUsesTheAtlas) {
    SceneObject* canvas = MakeCanvas("Canvas");
    Image* img = MakeImage("Tilted", canvas, Color::white());
    // A quad is given by two corners and cannot express a turn, so even 5 degrees makes the image
    // a four-point fan.
    img->transform()->SetLocalEulerAngles({0, 0, 5});
    auto* label = MakeRect("Label", canvas, {0, 200}, {400, 60})->Add<Text>();
    label->text = "Hi";
    label->fontSize = 30;
    rt.Frame();
    const auto& items = ui->drawList().items;
    // One fan for the image plus one quad for each of the two letters.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, DrawItem::Kind::Fan);
    EXPECT_EQ(items[0].fan.points.size(), 4u);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(items[i].kind, DrawItem::Kind::Quad);
        EXPECT_EQ(items[i].quad.texture, Font::Default()->atlas());
        EXPECT_LT(items[i].quad.min.y, items[i].quad.max.y);
        EXPECT_GE(items[i].quad.min.y, 130.f);  // inside the label's band, 130..190 from the top
        EXPECT_LE(items[i].quad.max.y, 190.f);
    }
    // A 1920x1080 screen scales everything by 1.5.
    SetScreen(1920, 1080);
    rt.Frame();
    // The top of the band moves from 130 to 130 * 1.5 = 195. The wide tolerance leaves room for
    // where the letter sits inside the band.
    EXPECT_NEAR(ui->drawList().items[1].quad.min.y, 195.f, 30.f);
}

class LabelWriter : public Behaviour {
    TRIAD_COMPONENT(LabelWriter, Behaviour)

public:
    void OnLabels() override {
        int h = Viewport::height, w = Viewport::width;
        LabelStyle style;
        style.fontSize = h / 10;
        // Label rectangles count y from the top. At 720 high, h / 10 is 72, so the strip starts at
        // 720 - 72 = 648.
        Labels::Label(Rect(0, float(h - h / 10), float(w), float(h / 10)), "FPS:60", style);
    }
};

TEST_F(DrawTest, ImmediateLabelsShowInTheNextDrawList) {
    LabelWriter* writer = SceneObject::Create("Fps")->Add<LabelWriter>();
    rt.Frame();
    EXPECT_TRUE(ui->drawList().items.empty());  // OnLabels runs after the list is built
    rt.Frame();
    const auto& items = ui->drawList().items;
    // The scene has no canvas, so the six items are the six characters of "FPS:60".
    ASSERT_EQ(items.size(), 6u);
    for (const DrawItem& i : items) {
        EXPECT_GE(i.quad.min.y, 648.f - 1);  // the strip along the bottom, 648..720 from the top
        EXPECT_LE(i.quad.max.y, 720.f);
        EXPECT_EQ(i.quad.color, Color::white());
    }
    EXPECT_LT(items[0].quad.min.x, 10.f);
    writer->SetEnabled(false);
    // Two frames are needed: the first can still draw the labels left by the previous frame, the
    // second has none to draw.
    rt.RunFrames(2);
    EXPECT_TRUE(ui->drawList().items.empty());
}

TEST_F(DrawTest, FieldsReadFromSceneDataByName) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* go = MakeRect("Btn", canvas, {0, 0}, {100, 100});
    auto* image = go->Add<Image>();
    auto* button = go->Add<Button>();
    auto* text = go->Add<Text>();
    SetField(*image, "sprite", "sprite:lock", "test");
    SetField(*image, "imageType", "Filled", "test");
    SetField(*image, "fillMethod", "Radial360", "test");
    SetField(*text, "alignment", "LowerRight", "test");
    // The JSON library turns a braced list of string-first pairs into an object, so this is an
    // object with one key. The last two hex digits are alpha: 80 is 128 of 255.
    SetField(*button, "colors", {{"pressedColor", "#ff000080"}}, "test");
    // array() keeps the outer list a JSON array, here with a single binding. The target is an
    // object path, then a component name after the "#".
    SetField(*button, "onClick", nlohmann::json::array({{{"target", "/Canvas/Btn#Button"}, {"call", "Press"}}}),
             "test");
    EXPECT_EQ(image->sprite.get(), Assets::Find<Sprite>("lock"));
    EXPECT_EQ(image->type, ImageType::Filled);
    EXPECT_EQ(text->alignment, TextAnchor::LowerRight);
    EXPECT_FLOAT_EQ(button->colors.pressedColor.a, 128.f / 255);
    ASSERT_EQ(button->onClick.bindings.size(), 1u);
    EXPECT_EQ(button->onClick.bindings[0].target.get(), button);

    struct Bad {
        Component* c;
        const char* field;
        nlohmann::json value;
        const char* message;
    };
    // Each value must be refused with a message that names the problem. The 3.5 is a number, but
    // an enum field takes whole ones.
    const Bad bad[] = {
        {image, "fillMethod", "Radial45", "unknown value \"Radial45\""},
        {button, "colors", {{"hoverColor", "#ffffff"}}, "unknown key \"hoverColor\""},
        {text, "fontSize", "big", "expected a whole number"},
        {canvas->Get<Canvas>(), "renderMode", 3.5, "expected a value name or number"},
    };
    for (const Bad& b : bad) {
        try {
            // Reaching the line after this call means the bad value was accepted, which is
            // recorded as a failure without ending the loop.
            SetField(*b.c, b.field, b.value, "scene.json");
            ADD_FAILURE() << b.field << " accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
