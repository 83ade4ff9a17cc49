// The event system: which target the pointer reaches, the event sequences of clicks and drags,
// buttons, and the input-script feed.

#include "engine/core/Log.h"
#include "tests/engine/ui/UiFixture.h"

using namespace ui_test;

namespace {

class EventSystemTest : public UiTest {
protected:
    // Down and up are both handed over before the one frame runs, so that frame delivers the whole
    // click and the journal can be read straight afterwards.
    void Click(Vector2 p) {
        events->PointerDown(0, p);
        events->PointerUp(0, p);
        rt.Frame();
    }
};

TEST_F(EventSystemTest, TopmostTargetTakesTheClick) {
    // Later siblings draw on top; a higher sortingOrder beats hierarchy order across canvases.
    SceneObject* high = MakeCanvas("High", 5);
    SceneObject* low = MakeCanvas("Low", 0);
    MakeTarget("Back", low);
    MakeTarget("Front", low);
    // Other spans x from 50 to 250 and Front from -100 to 100, so they overlap between 50 and 100.
    // The click at 90 falls in that overlap.
    MakeTarget("Other", high, {150, 0});
    rt.Frame();

    Click(At(0, 0));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Front.Down", "Front.Up", "Front.Click"}));
    Click(At(90, 0));  // inside Front and Other: Other's canvas is sorted higher
    EXPECT_EQ(Take(), (std::vector<std::string>{"Other.Down", "Other.Up", "Other.Click"}));
    Click(At(500, 300));  // nothing there
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventSystemTest, WhatLetsThePointerThrough) {
    // Each case puts a cover over a target and says whether the target still gets the click.
    struct Case {
        const char* name;
        void (*cover)(SceneObject* cover);
        bool reachesTarget;
    };
    // What blocks is a live, enabled image with raycastTarget on, in a group that blocks raycasts.
    // Alpha plays no part, and interactable does not open a way through either.
    const Case cases[] = {
        {"opaque cover blocks", [](SceneObject*) {}, false},
        {"transparent image still blocks", [](SceneObject* c) { c->Get<Image>()->color.a = 0; }, false},
        {"raycastTarget off", [](SceneObject* c) { c->Get<Image>()->raycastTarget = false; }, true},
        {"group not blocking", [](SceneObject* c) { c->Add<CanvasGroup>()->blocksRaycasts = false; }, true},
        {"group not interactable still blocks", [](SceneObject* c) { c->Add<CanvasGroup>()->interactable = false; },
         false},
        {"image disabled", [](SceneObject* c) { c->Get<Image>()->SetEnabled(false); }, true},
        {"object inactive", [](SceneObject* c) { c->Activate(false); }, true},
        {"scaled to nothing",
         [](SceneObject* c) {
             c->transform()->SetLocalScale({0, 0, 0});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt.NewEmptyScene();
        SceneObject* canvas = MakeCanvas("Canvas");
        MakeTarget("Target", canvas);
        // The cover is a later sibling and larger than the target, so it is in front at the click
        // point. It has no Recorder, so a blocked click leaves the journal empty.
        SceneObject* cover = MakeRect("Cover", canvas, {0, 0}, {400, 400});
        cover->Add<Image>();
        c.cover(cover);
        rt.Frame();
        // The journal is static and outlives the scene, so it is emptied before the click that
        // counts.
        Take();
        Click(At(0, 0));
        auto got = Take();
        // The empty check has to come first, because back() on an empty vector is undefined.
        EXPECT_EQ(!got.empty() && got.back() == "Target.Click", c.reachesTarget);
    }
}

TEST_F(EventSystemTest, BlockingGroupCoversItsWholeSubtree) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeTarget("Under", canvas);
    SceneObject* panel = MakeRect("Panel", canvas, {0, 0}, {400, 400});
    // The panel has no image of its own, so this shows the setting reaching the child: Child lies
    // in front of Under but no longer stops the pointer.
    panel->Add<CanvasGroup>()->blocksRaycasts = false;
    MakeTarget("Child", panel);
    rt.Frame();
    Click(At(0, 0));
    EXPECT_EQ(Take().back(), "Under.Click");
    // A nested group that ignores its parents blocks again.
    auto* inner = panel->transform()->GetChild(0)->sceneObject()->Add<CanvasGroup>();
    // Cutting the link to the panel's group leaves the inner group's own settings in force, and
    // Child takes the click again.
    inner->ignoreParentGroups = true;
    Click(At(0, 0));
    EXPECT_EQ(Take().back(), "Child.Click");
}

TEST_F(EventSystemTest, DisabledCanvasIsNotHit) {
    SceneObject* top = MakeCanvas("Top", 10);
    MakeTarget("Popup", top);
    SceneObject* hud = MakeCanvas("Hud", 0);
    MakeTarget("Fire", hud);
    rt.Frame();
    // Popup is in front by sorting order, so Fire can get the click just because the canvas is
    // off. Both switches are followed directly by a click, without a frame in between.
    top->Get<Canvas>()->SetEnabled(false);
    Click(At(0, 0));
    EXPECT_EQ(Take().back(), "Fire.Click");
    top->Get<Canvas>()->SetEnabled(true);
    Click(At(0, 0));
    EXPECT_EQ(Take().back(), "Popup.Click");
}

TEST_F(EventSystemTest, ClickNeedsDownAndUpOnTheSameTarget) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeTarget("A", canvas, {-150, 0});
    MakeTarget("B", canvas, {150, 0});
    rt.Frame();
    events->PointerDown(0, At(-150, 0));
    // No move is sent. The release itself carries the pointer 300 px, which is past the drag
    // threshold, so the drag events are delivered before the release. Up goes to A, which was
    // pressed, and B gets nothing.
    events->PointerUp(0, At(150, 0));  // released over B
    rt.Frame();
    // A was pressed; it is also a drag handler, so moving off starts a drag instead of a click.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.Down", "A.BeginDrag", "A.Drag", "A.Up", "A.EndDrag"}));

    // An event goes up to the nearest handler: a label inside a target counts as the target.
    SceneObject* label = MakeRect("Label", canvas->transform()->Find("B")->sceneObject(), {0, 0}, {50, 20});
    label->Add<Text>()->text = "B";
    rt.Frame();
    Click(At(150, 0));
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.Down", "B.Up", "B.Click"}));
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndEndsOnRelease) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeTarget("Stick", canvas);
    rt.Frame();
    // Any pointer id will do; the same one has to be used from press to release.
    events->PointerDown(3, At(0, 0));
    events->PointerMove(3, At(4, 0));  // under the 10 px threshold
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Stick.Down"}));
    events->PointerMove(3, At(30, 0));
    rt.Frame();
    events->PointerMove(3, At(30, -20));
    rt.Frame();
    events->PointerUp(3, At(30, -20));
    rt.Frame();
    // The pressed object is the dragged one, so it still gets its click.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Stick.BeginDrag", "Stick.Drag", "Stick.Drag", "Stick.Up",
                                                "Stick.Click", "Stick.EndDrag"}));
    // The first drag delta runs from the last position, not from the press: 30 - 4 = 26. The 4 px
    // moved under the threshold are not reported.
    EXPECT_EQ(Recorder::dragged, Vector2(26, -20));
}

TEST_F(EventSystemTest, TwoTouchesAreIndependent) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeTarget("Left", canvas, {-300, 0});
    MakeTarget("Right", canvas, {300, 0});
    rt.Frame();
    events->PointerDown(0, At(-300, 0));
    events->PointerDown(1, At(300, 0));
    // Pointer 1 stays down on purpose, so that releasing pointer 0 can be seen to leave it alone.
    // The journal follows the order in which events were handed over, across both pointers.
    events->PointerUp(0, At(-300, 0));
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Left.Down", "Right.Down", "Left.Up", "Left.Click"}));
    EXPECT_TRUE(events->IsPointerOverGameObject(1));
    // A lifted pointer is over nothing, even though it was released on top of Left.
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
}

TEST_F(EventSystemTest, ButtonRunsBindingsThenListenersOnlyWhenInteractable) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* go = MakeRect("Play", canvas, {0, 0}, {200, 80});
    go->Add<Image>();
    auto* button = go->Add<Button>();
    auto* rec = go->Add<Recorder>();
    std::vector<std::string> calls;
    // A binding that cannot be run is put in front of two listeners: the failure is logged, and
    // the listeners still run in the order they were added.
    Binding missing;
    missing.target = rec;
    missing.call = "Missing";
    button->onClick.bindings.push_back(missing);
    button->AddListener([&] { calls.push_back("first"); });
    button->AddListener([&] { calls.push_back("second"); });
    rt.Frame();

    {
        Log::Capture cap;  // the binding names an operation the recorder lacks
        Click(At(0, 0));
        EXPECT_TRUE(cap.Contains("no operation \"Missing\""));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

    // Every lock is undone by its unlock, so the next case starts from a working button.
    struct Case {
        const char* name;
        std::function<void()> lock, unlock;
    };
    // The group sits on the canvas, above the button, so its setting has to be inherited to have
    // an effect.
    CanvasGroup* group = canvas->Add<CanvasGroup>();
    const Case cases[] = {
        {"button off", [&] { button->interactable = false; }, [&] { button->interactable = true; }},
        {"group off", [&] { group->interactable = false; }, [&] { group->interactable = true; }},
        {"component disabled", [&] { button->SetEnabled(false); }, [&] { button->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.lock();
        // The tint is brought up to date during a frame, so one runs between changing the state
        // and reading the colour.
        rt.Frame();
        // With the component switched off, the disabled colour is not expected, so the check is
        // left out for that case.
        if (button->enabled()) {
            EXPECT_EQ(go->Get<Image>()->tint(), button->colors.disabledColor);
        }
        Log::Capture cap;
        Click(At(0, 0));
        EXPECT_TRUE(calls.empty());
        c.unlock();
        rt.Frame();
        // The button must come back to its normal colour after unlocking, with no trace of the
        // click it ignored.
        EXPECT_EQ(go->Get<Image>()->tint(), button->colors.normalColor);
    }
}

TEST_F(EventSystemTest, ButtonTintFollowsThePress) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* go = MakeRect("Btn", canvas, {0, 0}, {200, 80});
    auto* image = go->Add<Image>();
    auto* button = go->Add<Button>();
    rt.Frame();
    // The press is held across a frame, since a down and up in the same frame would leave no
    // moment at which to read the pressed colour.
    events->PointerDown(0, At(0, 0));
    rt.Frame();
    EXPECT_EQ(image->tint(), button->colors.pressedColor);
    events->PointerUp(0, At(0, 0));
    rt.Frame();
    EXPECT_EQ(image->tint(), button->colors.normalColor);  // a lifted finger hovers nothing
}

TEST_F(EventSystemTest, HandlerErrorsAreLoggedAndTheFrameGoesOn) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* go = MakeRect("Btn", canvas, {0, 0}, {200, 80});
    go->Add<Image>();
    // The listener throws in the middle of event delivery. The exception must end up in the log
    // rather than escape from Frame(), which would fail the test.
    go->Add<Button>()->AddListener([] { throw MissingReference("a reference is not set"); });
    rt.Frame();
    Log::Capture cap;
    Click(At(0, 0));
    EXPECT_TRUE(cap.Contains("a reference is not set"));
    rt.Frame();
}

// ---- the script feed ----

TEST_F(EventSystemTest, ScriptClickGoesThroughTheSameRaycast) {
    SceneObject* canvas = MakeCanvas("Canvas");
    // Anchors from corner to corner with zero size stretch the rectangle over the whole canvas, so
    // positions of children still count from the screen centre.
    SceneObject* menu = MakeRect("Menu", canvas, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    MakeTarget("Play", menu, {0, -100});
    // An active object without any graphic: the path resolves, but a raycast at its centre finds
    // nothing to hit.
    MakeRect("Empty", menu, {300, 0}, {50, 50});
    SceneObject* hidden = MakeTarget("Hidden", menu, {0, 200});
    hidden->Activate(false);
    rt.Frame();

    // The result is known at once, while the events wait for the frame. A true result means the
    // click was accepted, not that a handler has run.
    EXPECT_TRUE(events->ScriptClick("/Canvas/Menu/Play"));
    EXPECT_TRUE(Take().empty());  // handled in the next frame's input phase
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Play.Down", "Play.Up", "Play.Click"}));

    struct Case {
        const char* path;
        const char* reason;
    };
    // The three ways to fail are a path that leads nowhere, an inactive object and an object that
    // nothing can hit. Each gives a reason containing the path.
    const Case failures[] = {
        {"/Canvas/Menu/Nope", "no object at /Canvas/Menu/Nope"},
        {"/Canvas/Menu/Hidden", "/Canvas/Menu/Hidden is not active"},
        {"/Canvas/Menu/Empty", "nothing takes the pointer at the centre of /Canvas/Menu/Empty"},
    };
    for (const Case& c : failures) {
        UiResult r = events->ScriptClick(c.path);
        EXPECT_FALSE(r) << c.path;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
    }

    // A panel over the button blocks the scripted click as it would a finger.
    SceneObject* fade = MakeRect("Fade", canvas, {0, 0}, {0, 0}, {0, 0}, {1, 1});
    // A fully clear image still blocks. It counts as a cover at once, without a frame after it was
    // created.
    fade->Add<Image>()->color = Color::clear();
    UiResult blocked = events->ScriptClick("/Canvas/Menu/Play");
    EXPECT_FALSE(blocked);
    // Play sits 100 below the centre, so its screen point is (640, 360 - 100).
    EXPECT_EQ(blocked.reason, "/Canvas/Menu/Play is covered by /Canvas/Fade at (640, 260)");
    rt.Frame();
    // A refused click leaves no events behind for the next frame.
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventSystemTest, ScriptDownHoldsUntilScriptUp) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeTarget("Grenade", canvas);
    rt.Frame();
    ASSERT_TRUE(events->ScriptDown("/Canvas/Grenade"));
    // Refused before any frame has run, so the hold is noted at the call itself. The second
    // ScriptUp below is turned down in the same way.
    EXPECT_FALSE(events->ScriptDown("/Canvas/Grenade"));  // already held
    rt.RunFrames(3);
    // Holding for three frames gives a single Down; it is not repeated.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Grenade.Down"}));
    ASSERT_TRUE(events->ScriptUp("/Canvas/Grenade"));
    EXPECT_FALSE(events->ScriptUp("/Canvas/Grenade"));
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Grenade.Up", "Grenade.Click"}));
}

TEST_F(EventSystemTest, ScriptDragSpreadsTheMoveOverFrames) {
    SceneObject* canvas = MakeCanvas("Canvas");
    MakeTarget("Swipe", canvas);
    rt.Frame();
    ASSERT_TRUE(events->ScriptDrag("/Canvas/Swipe", 40, 0));
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Swipe.Down"}));
    // The first frame brought just the press; these five carry the movement and the release.
    rt.RunFrames(5);
    auto got = Take();
    // One BeginDrag, five Drags, Up, Click and EndDrag make nine. The click is there because the
    // pointer ends 40 px from the centre, still on the 200 px wide target.
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got.front(), "Swipe.BeginDrag");
    EXPECT_EQ(got.back(), "Swipe.EndDrag");
    EXPECT_EQ(std::count(got.begin(), got.end(), "Swipe.Drag"), 5);
    // The steps add up to the full distance, with nothing lost to the drag threshold.
    EXPECT_FLOAT_EQ(Recorder::dragged.x, 40);
    EXPECT_FLOAT_EQ(Recorder::dragged.y, 0);
}

TEST_F(EventSystemTest, DestroyingThePressedObjectIsHarmless) {
    SceneObject* canvas = MakeCanvas("Canvas");
    SceneObject* t = MakeTarget("Gone", canvas);
    rt.Frame();
    events->PointerDown(0, At(0, 0));
    rt.Frame();
    // The object goes while pointer 0 still holds it. The 50 px move that follows would otherwise
    // start a drag, and the release would send Up, so the journal must stop at Down.
    Object::Destroy(t);
    rt.Frame();
    events->PointerMove(0, At(50, 0));
    events->PointerUp(0, At(50, 0));
    rt.Frame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Gone.Down"}));
}

}  // namespace
