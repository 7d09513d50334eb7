// Desktop backends: installs the real devices into the layers' backend slots.
#include "platform/desktop.h"

#include "platform/audio.h"
#include "platform/audio_openal.h"
#include "platform/cdaudio_decoder.h"
#include "platform/dialog.h"
#include "platform/events_sdl.h"
#include "platform/gpu.h"
#include "platform/input_sdl.h"
#include "platform/net.h"
#include "platform/net_enet.h"
#include "platform/notifier.h"
#include "platform/present.h"
#include "platform/window.h"

namespace platform {

// Puts the real devices into the layers' backend slots, in one set for sound, network and dialogs
// and a larger one for programs with a game window. The Ogg opener is declared here by hand and
// passed on as a function pointer.
std::unique_ptr<TrackDecoder> openOggDecoder(std::unique_ptr<ByteSource> source, std::string& error);

void registerOggDecoder() { setOggDecoderOpener(&openOggDecoder); }

void installDesktopBackends() {
  // Static because the slot is given its address, which must stay valid after this function
  // returns.
  static OpenAlAudio openal;
  audioSeam().install(&openal);
  registerOggDecoder();
  installDesktopNotifier();
  installDesktopDialogs();
  static NetEnet enet;
  netSeam().install(&enet);
  installSdlPresenter();
}

void installPlayerLayers() {
  installSdlWindowSystem();
  installGlGpu();
  installDesktopBackends();
  installSdlInput();
  installSdlEvents();
}

}  // namespace platform
