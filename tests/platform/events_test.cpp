// Event pump over the queued source, the Windows-1252 table, and the owner callbacks of surfaces.
#include "platform/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input_keys.h"
#include "platform/surface.h"
#include "platform/text_1252.h"

namespace {

// Records the key-downs it is offered and, if told to, claims each event except text and quit.
class RecordingSink final : public platform::InputEventSink {
 public:
  explicit RecordingSink(bool consume) : consume_(consume) {}
  bool inputEvent(const platform::PumpEvent& event) override {
    if (event.type == platform::PumpEvent::Type::keyDown) keys.push_back(event.key);
    return consume_ && event.type != platform::PumpEvent::Type::text && event.type != platform::PumpEvent::Type::quit;
  }
  std::vector<int> keys;

 private:
  bool consume_;
};

class Pump : public ::testing::Test {
 protected:
  // Text input, pending text and the quit request outlive a test, so they are cleared here; the
  // two take calls are made only to empty them. This runs while the queued source is still
  // installed.
  void TearDown() override {
    platform::setTextInput(false);
    platform::takeTextInput();
    platform::takeQuitRequest();
  }
  // Declared before scoped, so the seam is restored before the source it points to is destroyed.
  platform::QueuedEventSource source;
  platform::ScopedBackend<platform::EventSource> scoped{platform::eventSourceSeam(), source};
};

TEST_F(Pump, SinkSeesEventsFirstAndTextAndQuitWaitForTheirReader) {
  RecordingSink sink(true);
  platform::InputEventSink* previous = platform::setInputEventSink(&sink);
  std::vector<platform::PumpEvent::Type> hostSaw;
  platform::setHostEventHandler([&](const platform::PumpEvent& e) { hostSaw.push_back(e.type); });
  // Text is dropped while text input is off, so this has to come before the pump.
  platform::setTextInput(true);
  source.pushKey(platform::kKeyEscape);
  source.pushText("ab");
  source.push({});
  source.pushText("\xE4");
  source.pushQuit();
  platform::pumpEvents();
  EXPECT_EQ(sink.keys, (std::vector<int>{platform::kKeyEscape}));
  using Type = platform::PumpEvent::Type;
  // Claiming the Escape key did not keep its key-down from the host.
  EXPECT_EQ(hostSaw, (std::vector<Type>{Type::keyDown, Type::text, Type::text}))
      << "the host sees key-downs and text in arrival order; the sink consumed the rest";
  // Both text events are joined in order, and taking the text empties it, so the second call gives
  // nothing.
  EXPECT_EQ(platform::takeTextInput(), "ab\xE4");
  EXPECT_EQ(platform::takeTextInput(), "");
  EXPECT_TRUE(platform::quitRequested());
  EXPECT_TRUE(platform::quitRequested()) << "looking does not take it";
  EXPECT_TRUE(platform::takeQuitRequest());
  EXPECT_FALSE(platform::quitRequested());
  // Setting a sink returns the one before it, which is both the check and the clean-up: the local
  // sink must not stay installed after the test.
  EXPECT_EQ(platform::setInputEventSink(previous), &sink);
  // The handler holds a reference to the local hostSaw, so it is removed before that goes away.
  platform::setHostEventHandler(nullptr);
}

TEST_F(Pump, AHoldKeepsKeysFromTheHostUntilItEnds) {
  std::vector<int> hostKeys;
  platform::setHostEventHandler([&](const platform::PumpEvent& e) {
    if (e.type == platform::PumpEvent::Type::keyDown) hostKeys.push_back(e.key);
  });
  {
    // The hold lasts until the end of this block. The key pumped inside it is not kept for later:
    // afterwards the host gets only Escape.
    const platform::HostHandlerHold hold;
    source.pushKey(platform::kKeyA);
    platform::pumpEvents();
  }
  source.pushKey(platform::kKeyEscape);
  source.pushFocus(false);
  platform::pumpEvents();
  EXPECT_EQ(hostKeys, std::vector<int>{platform::kKeyEscape});
  platform::setHostEventHandler(nullptr);
}

TEST_F(Pump, TextInputStateIsKept) {
  platform::setTextInput(true);
  EXPECT_TRUE(platform::textInputOn());
  // The state is also passed on to the source, not only remembered by the pump.
  EXPECT_TRUE(source.textInputOn());
  platform::setTextInput(false);
  EXPECT_FALSE(platform::textInputOn());
}

TEST_F(Pump, TextWhileTextInputIsOffIsNotDelivered) {
  source.pushText("x");
  platform::pumpEvents();
  EXPECT_EQ(platform::takeTextInput(), "");
}

// With an empty queue nothing could ever arrive, so the wait ends in a quit request and a waiting
// loop can stop.
TEST_F(Pump, WaitingWithNothingQueuedRaisesAQuit) {
  platform::waitEvents(10);
  EXPECT_TRUE(platform::takeQuitRequest());
}

// Strict gives no value as soon as one character cannot be converted, while lenient leaves it out
// and goes on. After a broken sequence only the lead byte is dropped: C3 followed by "(x" still
// gives "(x". Where strict succeeds, both must give the same bytes, so one expected string serves
// for both.
TEST(Windows1252, StrictRefusesWhatLenientDrops) {
  struct Case {
    const char* utf8;
    bool strictOk;
    std::string lenient;
  } const cases[] = {
      {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", true, "Gr\xFC\xDF \x80"},
      {"\xE2\x80\x93", true, "\x96"},  // en dash
      {"a\xCE\xA9"
       "b",
       false, "ab"},            // Omega has no place
      {"a\xC3", false, "a"},    // cut sequence
      {"\xC3(x", false, "(x"},  // broken continuation
      {"\xE4\xB8\x80", false, ""},
  };
  for (const Case& c : cases) {
    const auto strict = platform::utf8ToWindows1252Strict(c.utf8);
    EXPECT_EQ(strict.has_value(), c.strictOk) << c.utf8;
    if (strict) {
      EXPECT_EQ(*strict, c.lenient);
    }
    EXPECT_EQ(platform::utf8ToWindows1252(c.utf8), c.lenient) << c.utf8;
  }
}

// The owner hears only of real changes: an unlock without a lock, a second unlock and a refused
// lock call nothing. One successful lock therefore leaves exactly one pair of calls.
TEST(SurfaceOwner, LockAndUnlockCallTheOwnerOncePerLock) {
  platform::Surface surface(4, 4, platform::PixelFormat::rgb565());
  std::vector<std::string> calls;
  surface.setOwner(
      {[&](platform::Surface&) { calls.push_back("lock"); }, [&](platform::Surface&) { calls.push_back("unlock"); }});
  unsigned char* pixels = nullptr;
  unsigned pitch = 0;
  surface.unlock();  // not locked: nothing
  ASSERT_EQ(surface.lock(pixels, pitch), platform::SurfaceResult::ok);
  surface.unlock();
  surface.unlock();
  // After a mode change the surface counts as lost and lock refuses until it is restored.
  platform::displayModeChanged();
  EXPECT_EQ(surface.lock(pixels, pitch), platform::SurfaceResult::lost);
  EXPECT_EQ(calls, (std::vector<std::string>{"lock", "unlock"}));
  surface.restore();
}

}  // namespace
