// Language and localised texts: language choice, the built-in table and the checked text-entry reader.
#include "data/xlanguage.h"

#include <cstdint>
#include <cstring>

#include "core/xmem.h"
#include "data/xbit.h"
#include "debug/lib/libmain.h"
#include "platform/user_language.h"

namespace xlanguage {
namespace {

// Keeps one current interface language and uses it for two kinds of text: a table compiled into
// the program and text entries fetched through GLbitGet. The language is held twice, as an id in
// currentLang for matching text records and as a table column in langIndex; GLlanguageSet is the
// one place that changes both. Lookups pass through ensureLanguage, so no language has to be set
// beforehand. For text entries, textPayload strips the header, GLtextFind checks the payload and
// picks a record, and the callers above it differ in how they treat a missing key.
constexpr unsigned kLangOrder[] = {kLanguageEnglish, kLanguageGerman, kLanguageFrench, kLanguageDutch};
constexpr int kLangCount = 4;
constexpr int kBlocks = 3;
constexpr int kRows = 11;

using Row = const char* [kLangCount];

// English, German, French, Dutch; a null entry falls back to English, an all-null row is empty.
constexpr Row kText[kBlocks][kRows] = {
    {
        {"Error!", "Fehler!", "Erreur!", "Fout!"},
        {"O&k", "O&k", "O&k", "O&k"},
        {"Cancel", "Abbruch", "Cancel", "Cancel"},
    },
    {
        {"hardware renderer with 3d acceleration", "Hardware-Renderer für Grafikkarten mit 3D-Unterstützung",
         "Rendu matériel pour cartes graphiques avec support 3D",
         "Hardware-Renderer voor grafische kaarten met 3D-ondersteuning"},
        {"software renderer without 3d acceleration", "Software-Renderer für Grafikkarten ohne 3D-Unterstützung",
         "Rendu logiciel pour cartes graphiques sans support 3D",
         "Software-Renderer voor grafische kaarten zonder 3D-ondersteuning"},
        {"Please choose 3d render driver", "Bitte 3D-Treiber auswählen", "Veuillez sélectionner un gestionnaire 3D",
         "Gelieve het 3D-stuurprogramma te selecteren:"},
        {"No render driver found", "Kein Render-Treiber gefunden", "Aucun rendu n'a trouvè",
         "Geen Render-stuurprogramma gevonden"},
        {"ZL software mode", "ZL Software-Modus", "ZL rendu logiciel", "ZL Softwaremodus"},
        {"The following drivers are available:", "Die folgenden Treiber sind verfügbar:", nullptr, nullptr},
        {"Available screen resolutions:", "Verfügbare Bildschirmauflösungen:", nullptr, nullptr},
        {"Options:", "Optionen:", "Options:", "Options:"},
        {"Triple buffering", "Triple buffering", "Triple buffering", "Triple buffering"},
        {"Truecolor rendering", "Truecolor rendering", "Truecolor rendering", "Truecolor rendering"},
        {"24/32 bit Z buffer", "24/32-Bit Z-Buffer", "24/32 bit Z buffer", "24/32 bit Z buffer"},
    },
    {
        {"Sorry, but I could not initialize DirectSound. There will be no sound effects during the game.",
         "DirectSound konnte nicht initialisiert werden. Soundeffekte während des Spieles sind abgeschaltet worden.",
         "Impossible d'initialiser DirectSound. Il n'y aura pas d'effets sonores durant le jeu.",
         "DirectSound kon niet geïnitialiseerd worden. Soundeffecten gedurende het spel zullen uitgeschakeld worden."},
        {"Warning!", "Warnung!", "Attention", "Waarschuwing!"},
    },
};

bool initialised = false;
unsigned currentLang = kLanguageEnglish;
int langIndex = 0;

void ensureLanguage() {
  if (!initialised) GLlanguageSet(platform::userDefaultLanguage());
}

uint16_t getU16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Three little-endian 16-bit values: key at 0, language id at 2, text offset at 4, counted from
// the start of the payload.
constexpr size_t kRecordSize = 6;

// Every record inside the payload, every text inside it and terminated there.
bool textEntryIntact(const unsigned char* payload, size_t size) {
  if (!payload || size < 2) return false;
  const size_t count = getU16(payload);
  // The count is 16 bits wide, so the product cannot overflow; three records, for example, need 2
  // + 3 * 6 = 20 bytes. A count of zero passes and simply has no key to find.
  if (2 + count * kRecordSize > size) return false;
  for (size_t i = 0; i < count; ++i) {
    const size_t offset = getU16(payload + 2 + i * kRecordSize + 4);
    // The offset test comes first because size - offset is unsigned and would wrap; memchr then
    // demands a zero byte before the payload ends, so the text can be used as a C string.
    if (offset >= size || !std::memchr(payload + offset, 0, size - offset)) return false;
  }
  return true;
}

}  // namespace
}  // namespace xlanguage

unsigned GLlanguageGet() {
  using namespace xlanguage;
  ensureLanguage();
  return currentLang;
}

bool GLlanguageSet(unsigned langId) {
  using namespace xlanguage;
  // Marked first, so a language set explicitly keeps ensureLanguage from asking for the user's
  // default.
  initialised = true;
  currentLang = langId;
  // An id without a column stays in currentLang but reads the table in English. Records of text
  // entries can still match that id.
  langIndex = 0;
  for (int i = 0; i < kLangCount; ++i)
    if (kLangOrder[i] == langId) {
      langIndex = i;
      return true;
    }
  return false;
}

void GLlanguageReset() {
  using namespace xlanguage;
  initialised = false;
}

const char* GLlanguageString(int code) {
  using namespace xlanguage;
  ensureLanguage();
  // Reverses GLlanguageCode: 0x00050001 is block 1, row 5. The unsigned cast turns a negative code
  // into a large row number, which the range test rejects.
  const unsigned block = unsigned(code) & 0xFFFF;
  const unsigned row = unsigned(code) >> 16;
  const char* text = nullptr;
  if (block < unsigned(kBlocks) && row < unsigned(kRows)) {
    const Row& entry = kText[block][row];
    // Row 5 of block 1 has no French text, so column 2 there yields the English one.
    text = entry[langIndex] ? entry[langIndex] : entry[0];
  }
  if (!text) {
    D_safelog("GLlanguageString: no text %08x\n", unsigned(code));
    return "";
  }
  return text;
}

const char* GLtextFind(const unsigned char* payload, size_t size, unsigned bitId, int key) {
  using namespace xlanguage;
  if (!textEntryIntact(payload, size)) {
    D_crash("text %x damaged", bitId);
    return nullptr;
  }
  ensureLanguage();
  const size_t count = getU16(payload);
  const unsigned char* records = payload + 2;
  const char* wanted = nullptr;
  const char* english = nullptr;
  const char* any = nullptr;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* record = records + i * kRecordSize;
    if (getU16(record) != key) continue;
    const char* text = reinterpret_cast<const char*>(payload + getU16(record + 4));
    const unsigned lang = getU16(record + 2);
    if (!any) any = text;
    if (!english && lang == kLanguageEnglish) english = text;
    // The search stops at the first record in the current language; until then the first English
    // text and the first text of any language are remembered. With language 7 and records in 12,
    // 9, 7, all three are set and the German one wins.
    if (lang == currentLang || currentLang == 0) {
      wanted = text;
      break;
    }
  }
  return wanted ? wanted : english ? english : any;
}

const char* GLtextFindChecked(const unsigned char* payload, size_t size, unsigned bitId, int key) {
  const char* text = GLtextFind(payload, size, bitId, key);
  if (!text) D_crash("text %x/%i", bitId, key);
  return text;
}

namespace xlanguage {
namespace {

// The payload of text entry bitId and its length; an entry shorter than its header is damaged.
const unsigned char* textPayload(unsigned bitId, size_t& size) {
  const auto* entry = static_cast<const unsigned char*>(GLbitGet(bitId, 0, kBitKindData, kBitClassTexts));
  if (!entry) return nullptr;
  const size_t length = GLmemLength(entry);
  // The first byte of an entry is its header length, which may exceed the struct but not the
  // entry. With 12 there and 100 bytes in all, the payload starts at byte 12 and is 88 long.
  if (length < sizeof(TXbitEntryHdr) || entry[0] < sizeof(TXbitEntryHdr) || entry[0] > length) {
    D_crash("text %x damaged", bitId);
    return nullptr;
  }
  size = length - entry[0];
  return entry + entry[0];
}

}  // namespace
}  // namespace xlanguage

const char* GLtextGetUnsafe(unsigned bitId, int key) {
  using namespace xlanguage;
  size_t size = 0;
  const unsigned char* payload = textPayload(bitId, size);
  return payload ? GLtextFind(payload, size, bitId, key) : nullptr;
}

const char* GLtextGet(unsigned bitId, int key) {
  using namespace xlanguage;
  size_t size = 0;
  const unsigned char* payload = textPayload(bitId, size);
  if (!payload) D_crash("text %x/%i", bitId, key);
  return GLtextFindChecked(payload, size, bitId, key);
}
