// Input module: reads keyboard, mouse and joysticks through the input layer and turns them into 1024 logical
// signals, each a float per frame; keeps the keyboard state and the keys pressed since the last update.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kInputSignals = 1024;
inline constexpr int kInputDevices = 32;
inline constexpr unsigned kInputNone = 0xFFFFFFFFu;

// Device type codes.
inline constexpr unsigned kInputTypeKeyboard = 0x1000000, kInputTypeMouse = 0x2000000, kInputTypeJoystick = 0x3000000,
                          kInputTypeGamepad = 0x4000000;

// Signal modes.
enum : int { kInputHeld = 0, kInputPressed = 1, kInputToggle = 2, kInputIntegrated = 3, kInputDirect = 4 };

// Opens the devices of the installed input backend (window: the one whose focus they follow). Calling it
// again releases the devices first.
void GLinputInit(void* instance, void* window);
void GLinputSigClear();
void GLinputSigDef(int sig, const char* name, int mode);
void GLinputSigDef(int sig, unsigned src1, unsigned src2, unsigned src3);
void GLinputSigGet(int sig, unsigned& src1, unsigned& src2, unsigned& src3);
void GLinputSigActive(int sig, bool active);
const char* GLinputSigEnum(int n, int& sig, int& mode, bool& active);
void GLinputUpdate();
void GLinputClear();
float* GLinputGet();
signed char* GLinputKeyboard();
unsigned char* GLinputKeyboardDown();
const char* GLinputDevEnum(int i, unsigned& type);
const char* GLinputObjectEnum(int dev, int i, unsigned& objectClass, unsigned& code);
bool GLinputCheck(int& dev, int& index);
void GLinputDevGetConfig(int dev, float& a, float& b, float& c, float& d);
void GLinputDevSetConfig(int dev, float a, float b, float c, float d);
// Saves the bindings and device settings in the settings store (keys "inputSig" and "inputDev") and loads
// them from there.
void GLinputConfigSave();
void GLinputConfigLoad();
void GLinputConfigSaveBin(const char* path);
// Loads the record stream of BIT entry (id, kind 1, class 11).
void GLinputConfigLoadBit(unsigned id);
// Applies a record stream (the bytes of a GLinputConfigSaveBin file); a damaged one is refused whole with a log
// line naming source. False when refused.
bool GLinputConfigLoadStream(const unsigned char* data, size_t size, const char* source);
