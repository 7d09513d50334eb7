// The window key queue fed by SDL's event queue under SDL's dummy video driver: key-downs give virtual-key codes,
// text gives Windows-1252 characters, Backspace, Enter and Esc their control characters in order, and focus
// changes reach the host's activation.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/host/Gamemain.h"
#include "game/host/Gamemain_window.h"
#include "platform/events.h"
#include "platform/events_sdl.h"

namespace {

// Pushes hand-built SDL events, pumps them through a real SDL event source, and reads the outcome
// from the key queue, the host state or the quit request. Keys and text end up in the queue, while
// focus changes go to GLhostWindowEvent, the handler that SetUp registers. All of this state is
// process-wide, so SetUp starts it afresh, and TearDown removes the handler and puts the earlier
// source back before SDL shuts down.
class SdlKeyQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the init call, because SDL picks its video driver there.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    previous_ = platform::eventSourceSeam().install(&source_);
    platform::setHostEventHandler(&GLhostWindowEvent);
    GLsyskbdFlush();
    GLhost() = TXhostState{};
  }
  void TearDown() override {
    platform::setHostEventHandler(nullptr);
    platform::eventSourceSeam().install(previous_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // Pushes the release as well, which must add nothing to the queue.
  static void key(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
  }
  static void text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  static void window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  platform::SdlEventSource source_;
  platform::EventSource* previous_ = nullptr;
};

TEST_F(SdlKeyQueue, PushedEventsArriveInOrder) {
  key(SDL_SCANCODE_A);
  text("a");
  key(SDL_SCANCODE_BACKSPACE);
  key(SDL_SCANCODE_RETURN);
  key(SDL_SCANCODE_ESCAPE);
  text("\xC3\xA4\xE2\x82\xAC\xE4\xB8\xAD");  // a-umlaut, euro sign, a character 1252 lacks
  key(SDL_SCANCODE_F1);
  platform::pumpEvents();
  // A key-down reads as its code plus 256 and a character as its plain value, so Backspace gives
  // 264 and then 8. F1 has no character, the one that 1252 lacks leaves no entry, and the final 0
  // is a read from the emptied queue.
  const std::vector<int> expected{'A' + 256, 'a', 8 + 256, 8, 13 + 256, 13, 27 + 256, 27, 0xE4, 0x80, 0x70 + 256, 0};
  std::vector<int> read;
  for (size_t i = 0; i < expected.size(); ++i) read.push_back(f_syskbdgetch());
  EXPECT_EQ(read, expected);
}

TEST_F(SdlKeyQueue, FocusChangesSwitchActivation) {
  window(SDL_WINDOWEVENT_FOCUS_LOST);
  platform::pumpEvents();
  EXPECT_FALSE(GLhost().isActive);
  window(SDL_WINDOWEVENT_FOCUS_GAINED);
  platform::pumpEvents();
  EXPECT_TRUE(GLhost().isActive);
  window(SDL_WINDOWEVENT_MINIMIZED);
  platform::pumpEvents();
  EXPECT_FALSE(GLhost().isActive);
  window(SDL_WINDOWEVENT_CLOSE);
  platform::pumpEvents();
  EXPECT_TRUE(platform::takeQuitRequest());
}

}  // namespace
