// Natives: incoming network messages handed to script event objects, one per message type, and the readers the
// event method uses. An event object's word 7 is its message type; its slot 6 is `event(from, type)`.
#pragma once

#include <cstdint>
#include <span>

#include "natives/xsl_natives.h"
#include "script/xsl_kit.h"

inline constexpr SLslot<int(int, int)> slot_netevent_event{6};
inline constexpr int kSlNetEventTypes = 256;
inline constexpr int kSlNetEventDefault = 255;  // the type whose object hears every type without one of its own

// Registers the object for the message type in its word 7 (0 .. 255; another type is refused and logged); the
// first registration installs the dispatcher as the transport's default handler.
void fC_netevent_register(TXslObject* self, int unused);
void fB_netevent_unregister(TXslObject* self);
// Readers of the message being handled; past its end they give 0 or "" and the position stays at the end.
void fC_netevent_getfixed(TXslObject* self, int& out);
void fC_netevent_getfloat(TXslObject* self, float& out);
void fC_netevent_getflag(TXslObject* self, int& out);
// A zero-terminated text (an unterminated one ends with the message), cut to out's capacity; its length.
int fC_netevent_getstring(TXslObject* self, TXslString& out);

// Hands one message to the object registered for its type (else for 255) under a guard: the event method's
// result, 0 when no object takes it. The message is copied first (at most kSlNetbufSize bytes), so building a
// reply in the send buffer leaves it alone.
int GLslNetEventDispatch(unsigned from, int type, int length, const void* data);
// The whole received copy of the message being handled (empty outside a handler), for decoders that read a
// message at once.
std::span<const uint8_t> GLslNetEventMessage();
// True while a message is being handled.
bool GLslNetEventActive();
// The live object registered for the type, or null.
TXslObject* GLslNetEventRegistered(int type);
// Forgets every registration (the transport's handler stays).
void GLslNetEventClear();
