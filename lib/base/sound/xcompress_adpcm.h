// ADPCM sample codec: 4-bit IMA ADPCM, mono, one continuous stream without block headers.
// The game decodes samples of format 1 to 16 bits when it loads them; the encoders serve the data tools.
#pragma once

#include <cstdint>

// Encodes n 16-bit samples; returns the bytes written, (n + 1) / 2. An odd count gets one leading zero sample,
// so the stream always holds an even number of codes (earlier sample in the low nibble).
int GLcompressADPCM16to4bitMono(const short* in, int n, unsigned char* out);
// The same from 8-bit signed samples (each taken times 256).
int GLcompressADPCM8to4bitMono(const signed char* in, int n, unsigned char* out);
// Decodes n bytes into 2n 16-bit samples; every buffer starts from predicted value 0, step index 0.
void GLcompressADPCM4to16bitMono(const unsigned char* in, int n, short* out);
// Decodes n bytes into 2n 8-bit samples (the 16-bit value / 256, truncated toward zero).
void GLcompressADPCM4to8bitMono(const unsigned char* in, int n, signed char* out);
// The two 16-bit decoders behind GLcompressADPCM4to16bitMono, each callable by itself (tests hold them to the same
// output): the plain one, clamping every sample, and the one keeping the running sample in a vector register with
// saturating adds (used where the CPU has SSE2; elsewhere it is the plain one).
void GLcompressADPCM4to16bitMonoPlain(const unsigned char* in, int n, short* out);
void GLcompressADPCM4to16bitMonoSaturating(const unsigned char* in, int n, short* out);

// Codec state of one stream, exposed for the tools and tests that step it by hand.
struct TXadpcmState {
  int predicted = 0;
  int index = 0;
};
// One encoder step: the 4-bit code for `sample`, advancing the state as the decoder will.
unsigned GLcompressADPCMEncodeStep(TXadpcmState& state, int sample);
// One decoder step: the sample for a 4-bit code.
int GLcompressADPCMDecodeStep(TXadpcmState& state, unsigned code);
