// Drone orders and messages: the eight commands with their spoken order and voice sample, and the 26 numbered
// texts in both languages.
#include "game/scripts/drone/sl_drohne_meldung.h"

#include <array>
#include <string_view>

#include "core/xcrc32.h"
#include "game/scripts/drone/sl_drohne.h"
#include "game/scripts/menu/sl_options.h"
#include "game/scripts/player/sl_player_beine.h"
#include "game/scripts/world/sl_entity_helpers.h"
#include "game/scripts/world/sl_level.h"
#include "platform/text_1252.h"

namespace {

// Turns a numbered command from the player into a call on the drone, a line in the quick menu and
// a voice sample, and holds the message texts. fC_befehlAnDieDrohne checks that a drone exists,
// has plasma left and that no earlier order is still being spoken, then hands the command to
// giveOrder or to the beam call. Without a drone, the request command goes to the mother ship
// instead. Feedback passes through fC_drohne_meldung, which first silences the sound recorded in
// the player's befehlstext_sound and then looks up the text.
struct MessageText {
  std::string_view english, german;
};

// Written in UTF-8 here; shown as Windows-1252 bytes.
constexpr std::array<MessageText, kDroneMessages> kTexts{{
    {"NEED PLASMA !", "BENÖTIGE PLASMA !"},
    {"NEED AMMO !", "BENÖTIGE MUNITION !"},
    {"TRANS:BENÖTIGE DRINGEND PROJEKTILE!", "BENÖTIGE DRINGEND PROJEKTILE!"},
    {"TRANS:WERDE ANGEGRIFFEN!", "WERDE ANGEGRIFFEN!"},
    {"MOVEMENT STOPPED !", "BEWEGUNG GESTOPPT !"},
    {"SIR, YES SIR !", "BESTÄTIGT !"},
    {"SQREETSCH !", "SQREETSCH !"},
    {"NOT ENOUGH PLASMA !", "NICHT GENÜGEND PLASMA !"},
    {"DISTANCE TO HIGH !", "ZU WEIT ENTFERNT !"},
    {"REACHED DESTINATION !", "ZIEL ERREICHT !"},
    {"Stehe unter Beschuss!", "Stehe unter Beschuss!"},
    {"DANKE MASSA!", "DANKE MASSA!"},
    {"DROHNE NOT AVAILABLE!", "DROHNE NICHT VORHANDEN!"},
    {"DROHNE IS DESTROYED!", "DROHNE IST ZERSTÖRT!"},
    {"drohne wird gleich weggebeamt!", "drohne wird gleich weggebeamt!"},
    {"drohne wird weggebeamt!", "drohne wird weggebeamt!"},
    {"kann noch nicht gebeamt werden!   ", "kann noch nicht gebeamt werden!   "},
    // The German text was never written: both languages show this one.
    {"drohne wird zum reparieren weggebeamt!", "drohne wird zum reparieren weggebeamt!"},
    {"FOLLOW!", "FOLGEN!"},
    {"TO POSITION!", "ZUR POSITION!"},
    {"WAIT!", "WARTE!"},
    {"RETREAT!", "ZURÜCK!"},
    {"ATTACK!", "ANGRIFF!"},
    {"CREEP!", "SCHLEICHE!"},
    {"GIVE PLASMA!", "GIB PLASMA!"},
    {"GIVE AMMO!", "GIB MUNITION!"},
}};

constexpr int kFirstOrder = 19, kLastOrder = 24, kDroneRequest = 25, kBeamRequest = 26;
// Message numbers count from 1, so 13 is entry 12 of kTexts, "DROHNE NOT AVAILABLE!".
constexpr int kNoDroneMessage = 13, kDeadDroneMessage = 14;
// The spoken order's message by command 19..24.
constexpr int kOrderMessages[6] = {20, 19, 21, 22, 23, 24};
constexpr int kOrderSpeechPriority = 2;
constexpr float kOrderSpeechWait = 0.5f;
// The mother ship's `playerHaetteGerneEineDrohne` (after `initAfterLoad` and three others).
constexpr SLslot<void(TXslObject*)> slot_mutterschiff_playerHaetteGerneEineDrohne{8};

// Gives null for a null object as well as for one of another class, so callers need a single test
// before using the fields.
o_player_beine* asPlayer(TXslObject* p) {
  return p && GLslcppObjectIsA(p, "player_beine") ? static_cast<o_player_beine*>(p) : nullptr;
}

// Walks the object list until its null end and takes the first options object; null when there is
// none, which fC_drohne_meldung treats as English.
const o_options* optionsObject() {
  for (int i = 0;; ++i) {
    TXslObject* o = GLslcppEnumObject(i);
    if (!o) return nullptr;
    if (GLslcppObjectIsA(o, "options")) return static_cast<const o_options*>(o);
  }
}

// The running level is a fallback only for a player without a level of its own. If the player's
// level is of another class, the result is null and the running level is not tried.
o_levelTest* levelTestOf(const o_player_beine* p) {
  TXslObject* l = p->level.get();
  if (!l) l = GLrunningLevel();
  return l && GLslcppObjectIsA(l, "levelTest") ? static_cast<o_levelTest*>(l) : nullptr;
}

// A method another topic registers, found by its name and signature (its slot number is that topic's).
template <class R, class... A>
bool callNamed(TXslObject* o, std::string_view name, A... args) {
  const TXslClass* c = o ? GLslcppObjectClass(o) : nullptr;
  if (!c) return false;
  for (size_t i = 0; i < c->slots.size(); ++i) {
    const TXslSlot& s = c->slots[i];
    // The signature must match exactly because the slot is called with these argument types. That
    // is why showInQuickMenu spells out TXslString& in the template arguments; deduction would
    // drop the reference.
    if (s.state || s.signature != SL_signature<R(A...)>()) continue;
    const std::string_view fn = s.name;
    // The registered name must end in an underscore plus the wanted name, with at least one
    // character before that underscore. For the 22 characters of "textMeldungHinzufuegen" this
    // means 24 or more.
    if (fn.size() <= name.size() + 1 || fn.substr(fn.size() - name.size()) != name ||
        fn[fn.size() - name.size() - 1] != '_')
      continue;
    SL_call(o, SLslot<R(A...)>{int(i)}, args...);
    return true;
  }
  return false;
}

void showInQuickMenu(o_player_beine* p, const std::string& text) {
  TXslObject* menu = p->quickmenu.get();
  if (!menu) return;
  SLstr<254> line;
  line = text;
  TXslObject* drone = p->drohne.get();
  if (!callNamed<void, TXslString&, TXslObject*>(menu, "textMeldungHinzufuegen", *line.s(), drone))
    D_safelog("quickmenu: no message line for \"%s\"\n", text.c_str());
}

bool speechStillPlaying(const o_player_beine* p) {
  // The order must wait for the voice of the previous one: the level's speech while it is an order sample.
  o_levelTest* level = levelTestOf(p);
  if (!level) return false;
  // Starts at 0, which equals none of the order samples, so an untouched value counts as silence.
  int sample = 0, priority = 0;
  SL_call(level, slot_levelTest_welches_sprachsample_wird_gespielt, sample, priority);
  for (const uint32_t s : kDroneOrderSamples)
    if (uint32_t(sample) == s) return true;
  return false;
}

void askMotherShip(o_player_beine* p) {
  o_levelTest* level = levelTestOf(p);
  TXslObject* ship = level ? level->motherShip.get() : nullptr;
  if (!ship) return;
  const TXslClass* c = GLslcppObjectClass(ship);
  const size_t slot = size_t(slot_mutterschiff_playerHaetteGerneEineDrohne.index);
  // The slot number is fixed at 8, so the ship's class must have at least nine slots and the right
  // signature there before the call is made; otherwise the request is only logged.
  if (c && c->slots.size() > slot && c->slots[slot].signature == SL_signature<void(TXslObject*)>())
    SL_call(ship, slot_mutterschiff_playerHaetteGerneEineDrohne, static_cast<TXslObject*>(p));
  else
    D_safelog("mutterschiff: no drone delivery yet\n");
}

// Expects a command from 19 to 24; the caller checks this, and the index is not tested again here.
void giveOrder(o_player_beine* p, TXslObject* drone, int command) {
  // Runs parallel to kOrderMessages and kDroneOrderSamples, so the three must keep the same order.
  // Command 21 gives index 2: the wait slot, message 21 "WAIT!" and sample 0x20001308.
  static constexpr SLslot<void()> kOrderSlots[6] = {slot_drohne_goToMyCurrentPosition,
                                                    slot_drohne_followMe,
                                                    slot_drohne_wait,
                                                    slot_drohne_goBackward,
                                                    slot_drohne_doAttack,
                                                    slot_drohne_doSchleich};
  const int i = command - kFirstOrder;
  SL_call(drone, kOrderSlots[i]);
  // Comes before the new sample because showing a message stops the player's recorded command
  // sound.
  fC_drohne_meldung(p, kOrderMessages[i]);
  if (o_levelTest* level = levelTestOf(p))
    SL_call(level, slot_levelTest_spiele_sprach_sample, int(kDroneOrderSamples[i]), kOrderSpeechPriority,
            kOrderSpeechWait);
}

}  // namespace

std::string GLdroneMessageText(int message, bool german) {
  if (message < 1 || message > kDroneMessages) return {};
  const MessageText& t = kTexts[size_t(message - 1)];
  // Converted before upper-casing so that fB_strupper gets one byte per character, umlauts
  // included, instead of UTF-8 pairs.
  const std::string bytes = platform::utf8ToWindows1252(german ? t.german : t.english);
  SLstr<254> s;
  s = bytes;
  fB_strupper(s.s());
  return s.str();
}

void fC_drohne_meldung(TXslObject* player, int message) {
  o_player_beine* p = asPlayer(player);
  if (!p) return;
  // Runs before the other checks, so message 0 or a locked level still cuts off the recorded sound
  // although no text appears.
  fB_befehlstext_falls_noch_laufend_ausschalten(p);
  const o_options* options = optionsObject();
  if (message == 0) return;
  const std::string text = GLdroneMessageText(message, options && options->germanTexts);
  if (text.empty() || !p->quickmenu.get()) return;
  const o_levelTest* level = levelTestOf(p);
  if (level && level->messageLock) return;
  showInQuickMenu(p, text);
}

void fD_drohne_meldung_t(TXslObject*, int, float) {}

void fC_befehlAnDieDrohne(TXslObject* player, int command) {
  o_player_beine* p = asPlayer(player);
  if (!p) return;
  TXslObject* drone = p->drohne.get();
  if (!drone || !GLslcppObjectIsA(drone, "drohne_defs")) {
    if (command == kDroneRequest)
      askMotherShip(p);
    else
      fC_drohne_meldung(p, kNoDroneMessage);
    return;
  }
  // A drone object with no plasma left counts as destroyed: every command, the request for a new
  // one included, ends in message 14.
  if (static_cast<o_drohne_defs*>(drone)->a_plasma <= 0) {
    fC_drohne_meldung(p, kDeadDroneMessage);
    return;
  }
  // The command is dropped without feedback, not queued. This also holds back the beam request.
  if (speechStillPlaying(p)) return;
  if (command >= kFirstOrder && command <= kLastOrder) {
    giveOrder(p, drone, command);
  } else if (command == kBeamRequest) {
    SL_call(p, slot_player_beine_beamenDerDrohneAufPlayerwunschVollziehen);
  }
}

void fB_befehlstext_falls_noch_laufend_ausschalten(TXslObject* player) {
  o_player_beine* p = asPlayer(player);
  if (!p || !p->befehlstext_sound) return;
  if (fB_soundIsPlayingQuelm(p->befehlstext_sound)) fB_soundStopQuelm(p->befehlstext_sound);
  // Cleared even if the sound had already ended by itself, so a stale handle is not used again; 0
  // means nothing is recorded.
  p->befehlstext_sound = 0;
}

void fC_befehlstext_sound_im_player_verzeichnen(TXslObject* player, int sound) {
  // Overwrites the former handle without stopping its sound, so a sound still running must be
  // switched off beforehand.
  if (o_player_beine* p = asPlayer(player)) p->befehlstext_sound = sound;
}

void fB_soundStopQuelm(int sound) {
  if (sound) fB_soundstop(uint32_t(sound));
}

void SLregisterDroneMessages() {
  SL_addfunction<&fC_befehlAnDieDrohne>();
  SL_addfunction<&fC_drohne_meldung>();
  SL_addfunction<&fD_drohne_meldung_t>();
  SL_addfunction<&fB_befehlstext_falls_noch_laufend_ausschalten>();
  SL_addfunction<&fC_befehlstext_sound_im_player_verzeichnen>();
  SL_addfunction<&fB_soundStopQuelm>();
}
