// musicmake NOTES OUT: renders a note list to a music track, Ogg Vorbis or WAV by the output's extension.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/lib/sound/music_track.h"
#include "tools/lib/text/command_line.h"

// Turns a note list into an encoded track in memory and writes it to the output file. Usage errors
// return 2, and failures to read, parse or write return 1. The output is opened only after parsing
// has succeeded, so a faulty note list leaves an existing track untouched.
int run(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: %s NOTES.txt OUT.ogg|OUT.wav\n"
                 "  see docs/modding.md\n",
                 argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open\n", argv[1]);
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  tools::MusicTrackSpec desc;
  std::string error;
  if (!tools::parseNoteList(text, desc, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::string out = argv[2];
  // Case matters and a name must precede the extension: "a.wav" gives WAV, while "a.WAV" and a
  // bare ".wav" give Ogg Vorbis.
  const bool wav = out.size() > 4 && out.compare(out.size() - 4, 4, ".wav") == 0;
  const auto bytes = tools::makeMusicTrack(desc, wav ? tools::MusicFileFormat::wav : tools::MusicFileFormat::ogg);
  std::ofstream file(out, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // An empty result counts as a failed write too, as does an output that could not be opened.
  if (bytes.empty() || !file) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  return tools::guardReads("musicmake", {argv + 1, argv + argc}, std::cerr, [&] { return run(argc, argv); });
}
