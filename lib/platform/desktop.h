// Desktop backends: the real devices of a player's program (OpenAL Soft sound, Ogg Vorbis music, the SDL2
// message box, ENet networking). They live in their own library so that tools and tests without them link no outside
// library.
#pragma once

namespace platform {

// Installs OpenAL Soft as the audio device, Ogg Vorbis for music tracks, GTK 3 for dialogs, ENet as the network
// transport, where a display exists the SDL2 message box as the notifier, and the SDL2 presenter of the software
// render drivers (windows of the headless window system still present headless). The window and input backends
// are started by their own calls.
void installDesktopBackends();

// Every real layer of a program with a game window: the SDL2 window system, OpenGL through it, the desktop
// backends above, SDL2 input and SDL2 window events.
void installPlayerLayers();

// Lets the music folder play Ogg Vorbis tracks (for programs that need no other real device).
void registerOggDecoder();

}  // namespace platform
