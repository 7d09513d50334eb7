// The scenario reader: what each command gives, and every line it refuses named by file and line.
#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "scenario_run_script.h"

namespace {

using scenario::ActionKind;
using scenario::Field;
using scenario::parseScript;
using scenario::ScriptError;

constexpr const char* kHead = "level hall.txt\nframes 50\npawn p 1 -0.5 2 keys 1F\n";

// The error of the script's last line (the head holds three lines).
std::string errorOf(const std::string& body) {
  // Only ScriptError is caught here. An exception of another type leaves the helper and fails the
  // running test instead of passing as a refusal.
  try {
    parseScript(std::string(kHead) + body, "x.scn");
  } catch (const ScriptError& e) {
    return e.what();
  }
  // A script that parses gives a text no expected message begins with, so a missing refusal shows
  // up as "(accepted)" in the failure output.
  return "(accepted)";
}

// One script mixes the set-up lines, nine of the timed commands and four prints, so the checks
// also cover the order in which the results are stored. The mouse, pad, spawn, damage and water
// commands have tests of their own further down.
TEST(ScenarioScript, ReadsEveryCommand) {
  const scenario::Script s = parseScript(
      "# a comment\n"
      "level hall.txt\n"
      "step 20\n"
      "seed 7\n"
      "frames 100\n"
      "pawn p 1 -0.5 2 keys 0x10\n"
      "pawn q 3 -0.5 4\n"
      "\n"
      "camera 1 -2 3 90 -10\n"
      "at 0 walk p 5 -0.5 6 2.5\n"
      "at 1 trigger gate open\n"
      "at 2 trigger gate.a lock by q\n"
      "at 3 use p gate\n"
      "at 4 fire q 0 0 1 30\n"
      "at 5 key up down\n"
      "at 6 key space up\n"
      "at 7 save\n"
      "at 9 load\n"
      "print 3 gate state\n"
      "print every 10 p position\n"
      "print 4 gate word 22\n"
      "print 5 gate float 13\n",
      "all.scn");
  EXPECT_EQ(s.level, "hall.txt");
  EXPECT_EQ(s.levelLine, 2);
  EXPECT_EQ(s.stepMs, 20);
  EXPECT_EQ(s.seed, 7u);
  EXPECT_EQ(s.frames, 100);
  // The size is asserted before indexing. ASSERT leaves the test on failure, where EXPECT would go
  // on and read past the end of the vector.
  ASSERT_EQ(s.pawns.size(), 2u);
  EXPECT_EQ(s.pawns[0].keys, 0x10u);
  // Pawn q has no keys part, so its bits keep the default 0.
  EXPECT_EQ(s.pawns[1].keys, 0u);
  ASSERT_TRUE(s.camera);
  EXPECT_EQ(s.camera->yaw, 90);
  ASSERT_EQ(s.actions.size(), 9u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::walk);
  EXPECT_EQ(s.actions[0].amount, 2.5f);
  EXPECT_EQ(s.actions[1].mode, "open");
  // Without "by" the pawn stays empty, which is how an untriggered-by-anyone command is told from
  // the next one, where q is named.
  EXPECT_TRUE(s.actions[1].pawn.empty());
  EXPECT_EQ(s.actions[2].target, "gate.a");
  EXPECT_EQ(s.actions[2].pawn, "q");
  EXPECT_EQ(s.actions[3].kind, ActionKind::use);
  EXPECT_EQ(s.actions[4].amount, 30);
  EXPECT_TRUE(s.actions[5].down);
  EXPECT_FALSE(s.actions[6].down);
  EXPECT_EQ(s.actions[7].kind, ActionKind::save);
  EXPECT_EQ(s.actions[8].kind, ActionKind::load);
  // Counting the comment and the blank line, "at 9 load" is the 18th line of the text.
  EXPECT_EQ(s.actions[8].line, 18);
  ASSERT_EQ(s.prints.size(), 4u);
  EXPECT_EQ(s.prints[1].every, 10);
  EXPECT_EQ(s.prints[2].field, Field::word);
  EXPECT_EQ(s.prints[2].word, 22);
  EXPECT_EQ(s.prints[3].field, Field::floatWord);
  // "every 10" starts at frame 0, so prints_at takes the frames whose distance from 0 divides by
  // 10: 0 and 30 fit, while 31 leaves a remainder of 1.
  EXPECT_TRUE(s.prints_at(s.prints[1], 0));
  EXPECT_TRUE(s.prints_at(s.prints[1], 30));
  EXPECT_FALSE(s.prints_at(s.prints[1], 31));
}

TEST(ScenarioScript, ReadsMouseMovesAndButtons) {
  const scenario::Script s = parseScript(std::string(kHead) +
                                             "at 1 mouse -40 12\n"
                                             "at 2 mouse 0 -100000\n"
                                             "at 3 button 0 down\n"
                                             "at 4 button 3 up\n",
                                         "m.scn");
  ASSERT_EQ(s.actions.size(), 4u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::mouse);
  EXPECT_EQ(s.actions[0].dx, -40);
  EXPECT_EQ(s.actions[0].dy, 12);
  // -100000 is the furthest step allowed (kMaxMouseStep). The refusal table tries 100001, one past
  // the other end.
  EXPECT_EQ(s.actions[1].dy, -100000);
  EXPECT_EQ(s.actions[2].kind, ActionKind::button);
  EXPECT_EQ(s.actions[2].button, 0);
  EXPECT_TRUE(s.actions[2].down);
  EXPECT_EQ(s.actions[3].button, 3);
  EXPECT_FALSE(s.actions[3].down);
  // The text kept for the output starts after the frame number, so "at 4" is not part of it.
  EXPECT_EQ(s.actions[3].text, "button 3 up");
}

TEST(ScenarioScript, ReadsTheGamepadSetUpAndPadAxesAndButtons) {
  // The gamepad line is put ahead of the head here, which shows that it may come before the level
  // line.
  const scenario::Script s = parseScript(std::string("gamepad\n") + kHead +
                                             "at 1 pad lefty -1\n"
                                             "at 2 pad righttrigger 0.5\n"
                                             "at 3 pad button 6 down\n",
                                         "p.scn");
  EXPECT_TRUE(s.gamepad);
  ASSERT_EQ(s.actions.size(), 3u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::padAxis);
  // A pad axis has no field of its own: its offset goes into button and its position into amount.
  // The kind must therefore be looked at before button is read, because for padButton the same
  // field holds a button number.
  EXPECT_EQ(s.actions[0].button, int(platform::kPadLeftY));
  EXPECT_FLOAT_EQ(s.actions[0].amount, -1.0f);
  EXPECT_EQ(s.actions[1].button, int(platform::kPadRightTrigger));
  EXPECT_FLOAT_EQ(s.actions[1].amount, 0.5f);
  EXPECT_EQ(s.actions[2].kind, ActionKind::padButton);
  EXPECT_EQ(s.actions[2].button, 6);
  EXPECT_TRUE(s.actions[2].down);
  EXPECT_FALSE(parseScript(std::string(kHead), "n.scn").gamepad) << "the mouse's unless asked";
}

TEST(ScenarioScript, ReadsSpawnsAndClassPrints) {
  const scenario::Script s = parseScript(std::string(kHead) +
                                             "at 1 spawn boom Explosion 1 -2 3.5 0xA000FD01 0 50 5 p\n"
                                             "at 2 spawn cloud part_steam2\n"
                                             "print 3 Explosion count\n"
                                             "print every 2 part_steam2 length 27\n"
                                             "print 4 cloud float 16\n",
                                         "s.scn");
  ASSERT_EQ(s.actions.size(), 2u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::spawn);
  EXPECT_EQ(s.actions[0].target, "boom");
  EXPECT_EQ(s.actions[0].mode, "Explosion");
  EXPECT_EQ(s.actions[0].args, (std::vector<std::string>{"1", "-2", "3.5", "0xA000FD01", "0", "50", "5", "p"}))
      << "the words stay as written: the init's types read them when the spawn is played";
  // A class alone is enough for a spawn. Leaving the class out as well is refused in the table
  // below.
  EXPECT_TRUE(s.actions[1].args.empty());
  ASSERT_EQ(s.prints.size(), 3u);
  EXPECT_EQ(s.prints[0].field, scenario::Field::count);
  EXPECT_EQ(s.prints[1].field, scenario::Field::length);
  EXPECT_EQ(s.prints[1].word, 27);
  // A print on a spawned object's name reads the same way as one on a class, and the word number
  // follows the field name.
  EXPECT_EQ(s.prints[2].field, scenario::Field::floatWord);
}

TEST(ScenarioScript, ReadsEnemyDefinitionsModelsRandomValuesAndDamage) {
  const scenario::Script s = parseScript(std::string(kHead) +
                                             "enemies room.enemy\n"
                                             "models a.txt\n"
                                             "models b.txt\n"
                                             "at 1 rand 0 32767 5\n"
                                             "at 2 damage p 12.5\n"
                                             "at 3 damage p 4 7 by q\n",
                                         "e.scn");
  EXPECT_EQ(s.enemies, "room.enemy");
  ASSERT_EQ(s.models.size(), 2u);
  // Models lines add up in the order written, whereas a second enemies line is refused.
  EXPECT_EQ(s.models[1].second, "b.txt");
  ASSERT_EQ(s.actions.size(), 3u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::rand);
  // 0 and 32767 are the two ends of the accepted range; 32768 is refused below.
  EXPECT_EQ(s.actions[0].values, (std::vector<int>{0, 32767, 5}));
  EXPECT_EQ(s.actions[1].kind, ActionKind::damage);
  EXPECT_EQ(s.actions[1].amount, 12.5f);
  // With no part given the default -1 stays, so -1 means that none was named.
  EXPECT_EQ(s.actions[1].part, -1);
  EXPECT_EQ(s.actions[1].pawn, "");
  EXPECT_EQ(s.actions[2].part, 7);
  // The head declares no pawn q, yet the line is accepted: the attacker of a damage command is not
  // checked against the declared pawns, unlike the "by" of a trigger.
  EXPECT_EQ(s.actions[2].pawn, "q");
}

TEST(ScenarioScript, ReadsWaterVisibilityAndSoundPrints) {
  const scenario::Script s = parseScript(std::string(kHead) +
                                             "at 1 water -2.5\n"
                                             "at 2 water off\n"
                                             "at 3 visible p on\n"
                                             "at 4 visible p auto\n"
                                             "print every 5 sounds\n"
                                             "print 6 sounds\n",
                                         "w.scn");
  ASSERT_EQ(s.actions.size(), 4u);
  EXPECT_EQ(s.actions[0].kind, ActionKind::water);
  EXPECT_EQ(s.actions[0].amount, -2.5f);
  EXPECT_FALSE(s.actions[0].off);
  // No surface has its own flag because a height, 0 included, is a usable value and could not
  // stand for "none".
  EXPECT_TRUE(s.actions[1].off);
  EXPECT_EQ(s.actions[2].kind, ActionKind::visible);
  EXPECT_EQ(s.actions[2].target, "p");
  EXPECT_EQ(s.actions[2].mode, "on");
  EXPECT_EQ(s.actions[3].mode, "auto");
  ASSERT_EQ(s.prints.size(), 2u);
  EXPECT_EQ(s.prints[0].field, scenario::Field::sounds);
  EXPECT_EQ(s.prints[0].every, 5);
  EXPECT_EQ(s.prints[1].frame, 6);
}

TEST(ScenarioScript, RefusesNamingFileAndLine) {
  const struct {
    std::string line;
    const char* error;
  } cases[] = {
      {"jump 3\n", "x.scn:4: unknown command \"jump\""},
      {"at 3 dance p\n", "x.scn:4: unknown command \"dance\""},
      {"print 3 p colour\n", "x.scn:4: unknown field \"colour\""},
      {"print 3 p word\n", "x.scn:4: expected one field"},
      {"print 3 p word 5000\n", "x.scn:4: 5000 is outside 0..4095"},
      {"print 50 p state\n", "x.scn:4: frame 50 is past the last frame"},
      {"print every 0 p state\n", "x.scn:4: 0 is outside 1..100000"},
      {"at 3 walk nobody 1 2 3 4\n", "x.scn:4: no pawn named nobody"},
      {"at 3 use nobody gate\n", "x.scn:4: no pawn named nobody"},
      {"at 3 trigger gate open by nobody\n", "x.scn:4: no pawn named nobody"},
      {"at 3 trigger gate open with p\n", "x.scn:4: expected \"at F trigger NAME MODE [by PAWN]\""},
      {"at 3 walk p 1 2 3 0\n", "x.scn:4: the speed must be above 0"},
      {"at 3 walk p 1 2 nan 1\n", "x.scn:4: a number expected, got \"nan\""},
      {"at 3 walk p 1 2 1e9 1\n", "x.scn:4: 1e9 is beyond"},
      {"at 3 walk p 1 2 3x 1\n", "x.scn:4: a number expected, got \"3x\""},
      {"at 3 fire p 0 0 0 5\n", "x.scn:4: the direction must not be 0 0 0"},
      {"at 3 key hyper down\n", "x.scn:4: unknown key hyper"},
      {"at 3 key up pressed\n", "x.scn:4: expected down or up"},
      {"at -1 save\n", "x.scn:4: -1 is outside 0..99999"},
      {"at 60 save\n", "x.scn:4: frame 60 is past the last frame"},
      {"at 3 save now\n", "x.scn:4: expected \"at F save\""},
      {"at 3 mouse 5\n", "x.scn:4: expected \"at F mouse DX DY\""},
      {"at 3 mouse 5 1.5\n", "x.scn:4: a whole number expected, got \"1.5\""},
      {"at 3 mouse 100001 0\n", "x.scn:4: 100001 is outside -100000..100000"},
      {"at 3 button 4 down\n", "x.scn:4: 4 is outside 0..3"},
      {"at 3 button 0 pressed\n", "x.scn:4: expected down or up"},
      {"at 3 button left down\n", "x.scn:4: a whole number expected, got \"left\""},
      {"at 3 pad wheel 1\n", "x.scn:4: unknown pad axis wheel"},
      {"at 3 pad leftx 1.5\n", "x.scn:4: 1.5 is beyond +-1"},
      {"at 3 pad leftx\n", "x.scn:4: expected \"at F pad AXIS POSITION or at F pad button N down|up\""},
      {"at 3 pad button 15 down\n", "x.scn:4: 15 is outside 0..14"},
      {"at 3 pad button 0 pressed\n", "x.scn:4: expected down or up"},
      {"gamepad on\n", "x.scn:4: expected \"gamepad\""},
      {"pawn p 0 0 0\n", "x.scn:4: a second pawn named p"},
      {"at 3 rand\n", "x.scn:4: expected \"at F rand V ... (1 to 64 values)\""},
      {"at 3 rand 32768\n", "x.scn:4: 32768 is outside 0..32767"},
      {"at 3 damage p\n", "x.scn:4: expected \"at F damage NAME AMOUNT [PART] [by NAME]\""},
      {"at 3 damage p 5 1 2\n", "x.scn:4: expected \"at F damage NAME AMOUNT [PART] [by NAME]\""},
      {"at 3 water\n", "x.scn:4: expected \"at F water HEIGHT|off\""},
      {"at 3 water high\n", "x.scn:4: a number expected, got \"high\""},
      {"at 3 visible p\n", "x.scn:4: expected \"at F visible NAME on|off|auto\""},
      {"at 3 visible p maybe\n", "x.scn:4: expected on, off or auto, got \"maybe\""},
      {"print 3 sounds loud\n", "x.scn:4: unknown field \"loud\""},
      {"enemies ../x.enemy\n", "x.scn:4: a file is named by its file name alone"},
      {"enemies a.enemy\nenemies b.enemy\n", "x.scn:5: a second enemies file"},
      {"pawn r 0 0 0 keys 100\n", "x.scn:4: 100 is outside 0..255"},
      {"pawn r 0 0 0 keys zz\n", "x.scn:4: a whole number expected, got \"zz\""},
      {"level other.txt\n", "x.scn:4: a second level"},
      {"step 0\n", "x.scn:4: 0 is outside 1..1000"},
      {"frames 10 20\n", "x.scn:4: expected \"frames N\""},
      {"camera 1 2 3 4\n", "x.scn:4: expected \"camera x y z yaw pitch\""},
      {"seed 4294967296\n", "x.scn:4: 4294967296 is outside 0..4294967295"},
      {"at 3 trigger gate\topen\x01\n", "x.scn:4: a control character in the line"},
      {"at 3 use p " + std::string(64, 'n') + "\n", "x.scn:4: a name of 1 to 63 characters expected"},
      {"at 3 spawn boom\n", "x.scn:4: expected \"at F spawn NAME CLASS ARG...\""},
      {"at 3 spawn none part_steam2\n", "x.scn:4: none names no object"},
      {"at 3 spawn s fx_sprite 0xZZ 1 2 3 1\n", "x.scn:4: a whole number expected, got \"0xZZ\""},
      {"at 3 spawn s fx_sprite 7 1 2 -nan 1\n", "x.scn:4: a number expected, got \"-nan\""},
      {"at 3 spawn s part_steam2" +
           [] {
             std::string a;
             // Builds 25 arguments, one more than kMaxSpawnArgs (24) allows.
             for (int i = 0; i < 25; ++i) a += " 1";
             return a;
           }() +
           "\n",
       "x.scn:4: expected \"at F spawn NAME CLASS ARG...\""},
      {"print 3 p count 2\n", "x.scn:4: expected one field"},
      {"print 3 p length\n", "x.scn:4: expected one field"},
  };
  for (const auto& c : cases) {
    // Adds the script line to a failure's output, since all cases share the one EXPECT below.
    SCOPED_TRACE(c.line);
    const std::string error = errorOf(c.line);
    // rfind with position 0 can match only at the very start, so it gives 0 when the message
    // begins with the expected text and npos otherwise. EXPECT lets the remaining cases run after
    // a failure.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

TEST(ScenarioScript, RefusesWholeTextsItCannotPlay) {
  // These texts do without the head, because its level and frames lines would hide the first two
  // errors. Faults of the whole text carry no line number, while those of a single line do. The
  // last text is one huge comment line that also breaks the line limit, so its message shows that
  // the total size is checked first.
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"frames 5\n", "y.scn: no level line"},
      {"level a.txt\n", "y.scn: no frames line"},
      {"level ../a.txt\nframes 5\n", "y.scn:1: a level is named by its file name alone"},
      {"level a.txt\nframes 5\n" + std::string(600, 'x') + "\n", "y.scn:3: a line longer than 512 characters"},
      {std::string(scenario::kMaxScriptBytes + 1, '#'), "y.scn: longer than"},
  };
  for (const auto& c : cases) {
    // Set anew for each case, so that an accepted text cannot pass with the message of the case
    // before.
    std::string error = "(accepted)";
    try {
      parseScript(c.text, "y.scn");
    } catch (const ScriptError& e) {
      error = e.what();
    }
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// The codes follow key positions, not the alphabet or the digits' values: "1" is 2 and "0", at the
// end of the row, is 11. F1 to F10 run from 59 to 68, but F12 is 88, outside that run. The arrows,
// page up, end and right control lie above 128.
TEST(ScenarioScript, KeyNamesGiveTheEngineScanCodes) {
  EXPECT_EQ(scenario::keyCode("up"), 200);
  EXPECT_EQ(scenario::keyCode("left"), 203);
  EXPECT_EQ(scenario::keyCode("right"), 205);
  EXPECT_EQ(scenario::keyCode("down"), 208);
  EXPECT_EQ(scenario::keyCode("space"), 57);
  EXPECT_EQ(scenario::keyCode("1"), 2);
  EXPECT_EQ(scenario::keyCode("0"), 11);
  EXPECT_EQ(scenario::keyCode("q"), 16);
  EXPECT_EQ(scenario::keyCode("a"), 30);
  EXPECT_EQ(scenario::keyCode("m"), 50);
  EXPECT_EQ(scenario::keyCode("f1"), 59);
  EXPECT_EQ(scenario::keyCode("f9"), 67);
  EXPECT_EQ(scenario::keyCode("f10"), 68);
  EXPECT_EQ(scenario::keyCode("f12"), 88);
  EXPECT_EQ(scenario::keyCode("rshift"), 54);
  EXPECT_EQ(scenario::keyCode("rctrl"), 157);
  EXPECT_EQ(scenario::keyCode("pageup"), 201);
  EXPECT_EQ(scenario::keyCode("end"), 207);
  // Names are matched in lower case only, so "A" is unknown and gives 0, as the empty name does.
  EXPECT_EQ(scenario::keyCode("A"), 0);
  EXPECT_EQ(scenario::keyCode(""), 0);
}

}  // namespace
