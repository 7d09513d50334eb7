// Authoring aids for setup.inf: turning an author's UTF-8 text into the installer's form, and a listing of
// a parsed script with the mistakes that parsing alone does not catch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/lib/setup_inf.h"

namespace setup {

// UTF-8 with LF (or CR LF) line ends to Windows-1252 with CR LF. error names the first line holding a
// character without a Windows-1252 byte, or a multi-line text that would lose part of itself when read
// (text on the line of its opening degree sign, an unescaped double quote in it); empty on success.
struct EncodedInf {
  std::string bytes;
  std::string error;
};
EncodedInf EncodeSetupInf(std::string_view utf8);

// Puts a comment line first unless the text begins with "~", then scrambles.
std::string ScrambledSetupInf(std::string bytes);

// Lines of a script's listing: the strings (slot, "file" or "default", text with escapes), the program
// (index, label, command, argument) and the findings.
struct InfListing {
  std::vector<std::string> strings;
  std::vector<std::string> program;
  std::vector<std::string> findings;  // targets naming no label, labels used twice, sums mixing texts and numbers
};
InfListing ListSetupInf(const SetupScript& script, const std::string& baseFolder);

}  // namespace setup
