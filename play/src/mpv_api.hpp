// The parts of libmpv's client API (major version 2) that the player calls. The library is
// loaded at run time, so only its ABI is declared here, as its client.h fixes it.
#pragma once

#include <cstdint>

namespace zelto_play::mpv_api {

struct Handle;  // mpv_handle

struct Event {  // mpv_event
  std::int32_t event_id;
  std::int32_t error;
  std::uint64_t reply_userdata;
  void* data;
};

struct EndFile {  // the leading members of mpv_event_end_file
  std::int32_t reason;
  std::int32_t error;
};

inline constexpr std::int32_t kEventShutdown = 1;
inline constexpr std::int32_t kEventEndFile = 7;
inline constexpr std::int32_t kEventFileLoaded = 8;
inline constexpr std::int32_t kEventPropertyChange = 22;
inline constexpr std::int32_t kEndFileReasonError = 4;
inline constexpr std::int32_t kFormatNone = 0;

using ClientApiVersion = unsigned long (*)();
using Create = Handle* (*)();
using SetOptionString = int (*)(Handle*, const char*, const char*);
using Initialize = int (*)(Handle*);
using Command = int (*)(Handle*, const char**);
using WaitEvent = Event* (*)(Handle*, double);
using TerminateDestroy = void (*)(Handle*);
using ErrorString = const char* (*)(int);
using GetPropertyString = char* (*)(Handle*, const char*);
using Free = void (*)(void*);
using ObserveProperty = int (*)(Handle*, std::uint64_t, const char*, int);

}  // namespace zelto_play::mpv_api
