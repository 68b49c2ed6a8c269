// Menus and panels driven without a mouse: the arrows, Tab or the d-pad move a focus between the buttons
// on screen, confirm presses the focused one, cancel is the back key. And the choice, each step, between
// those menu controls and play's (moving, looking, firing). Plain logic over the scene view.
#pragma once

#include "desktop/input_mapper.h"
#include "view/input.h"
#include "view/scene_view.h"

namespace commando::desktop {

// A widget the focus can rest on: a button or toggle on screen that takes a press and is not one of the
// mission's play controls (fire, pause, the use buttons), which play's own keys reach.
bool focusable(const view::Widget& w);
// Whether the menu side of the controls is live: the menu scene, or a mission with a panel up (a
// focusable widget on screen).
bool menu_live(const view::SceneView& v);

// Play's side of a step's controls as the game's input.
view::PlayerInput game_input(const StepControls& c);

class MenuFocus {
  public:
    // The menu side of a step's controls as the game's input: moves the focus, presses the focused widget
    // on confirm, the back key on cancel; an interstitial on screen is closed and a rewarded video
    // skipped by cancel instead.
    view::PlayerInput step(const view::SceneView& v, const StepControls& c);

    view::ObjHandle focused() const { return focused_; }
    // The focused widget when the mark is to be drawn: from the first menu key or pad button on, until
    // the pointer is used in a menu. A mark shown stays on into the next panel, so a pad player sees it at
    // once.
    const view::Widget* marked(const view::SceneView& v) const;
    // The mouse moved or clicked while a menu is up (not mouse look in play).
    void pointer_moved() { shown_ = false; }

  private:
    void settle(const view::SceneView& v);
    void move(const view::SceneView& v, float dx, float dy, bool wrap);

    view::ObjHandle focused_{};
    bool shown_ = false;
};

// The step's whole input: the menu's while a menu or panel is up, else play's. Pause (the back key)
// works on either side.
view::PlayerInput player_input(const view::SceneView& v, const StepControls& c, MenuFocus& focus);

}  // namespace commando::desktop
