// The drone's tuning file "drohne_options.txt" (working directory): pools, deployment time, search radius, scan
// volume and the guns' and mortar projectiles' values, read once by each drone after its defaults.
#pragma once

#include <string_view>

#include "script/xsl_kit.h"

struct o_drohne_defs;

// Reads "drohne_options.txt" into the drone when it is there (a missing file keeps the defaults); the scan
// volume is reset first. Nothing for a null drone.
void fB_config_werte_fuer_drohne_setzen(TXslObject* drone);

// One line's key and value applied to the drone, as the file reader does; unknown keys and values that fail
// their condition change nothing.
void GLdroneOptionsApply(o_drohne_defs& d, std::string_view key, int value);

// The reader over any open text file handle (the fuzz target's way in).
void GLdroneOptionsRead(o_drohne_defs& d, int file);

void SLregisterDroneOptions();
