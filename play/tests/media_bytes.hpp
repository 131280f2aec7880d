// Builders of Matroska elements and MP4 boxes for byte fixtures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace zelto_play_test {

inline std::string be_bytes(std::uint64_t v, int n) {
  std::string out;
  for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// The bytes of an EBML id as written (marker bits kept).
inline std::string ebml_id(std::uint64_t id) {
  int n = 1;
  while (n < 8 && (id >> (8 * n)) != 0) ++n;
  return be_bytes(id, n);
}

// An EBML size in 8 bytes, so any value fits; `unknown` writes all value bits as ones.
inline std::string ebml_size(std::uint64_t size, bool unknown = false) {
  return "\x01" + (unknown ? std::string(7, '\xff') : be_bytes(size, 7));
}

inline std::string el(std::uint64_t id, const std::string& payload) {
  return ebml_id(id) + ebml_size(payload.size()) + payload;
}

inline std::string el(std::uint64_t id, std::initializer_list<std::string> children) {
  std::string payload;
  for (const auto& c : children) payload += c;
  return el(id, payload);
}

inline std::string uint_el(std::uint64_t id, std::uint64_t v, int n = 2) {
  return el(id, be_bytes(v, n));
}

// An EBML header with the DocType, a Segment header of unknown size.
inline std::string ebml_start(const std::string& doctype) {
  return el(0x1A45DFA3, {uint_el(0x4286, 1, 1), el(0x4282, doctype)}) + ebml_id(0x18538067) +
         ebml_size(0, true);
}

inline std::string track(std::uint64_t type, const std::string& codec, std::uint64_t width = 0,
                         std::uint64_t height = 0) {
  std::string video;
  if (width != 0) video = el(0xE0, {uint_el(0xB0, width, 4), uint_el(0xBA, height, 4)});
  return el(0xAE, {uint_el(0xD7, 1, 1), uint_el(0x83, type, 1), el(0x86, codec), video});
}

inline std::string tracks(std::initializer_list<std::string> entries) {
  return el(0x1654AE6B, entries);
}

inline std::string box(const std::string& type, const std::string& payload) {
  return be_bytes(8 + payload.size(), 4) + type + payload;
}

inline std::string box(const std::string& type, std::initializer_list<std::string> children) {
  std::string payload;
  for (const auto& c : children) payload += c;
  return box(type, payload);
}

inline std::string ftyp(const std::string& brand) {
  return box("ftyp", brand + be_bytes(0x200, 4) + "isommp41");
}

// One track: handler, first sample entry code and its data.
inline std::string trak(const std::string& handler, const std::string& code,
                        const std::string& entry_data) {
  const std::string stsd = box("stsd", be_bytes(0, 4) + be_bytes(1, 4) + box(code, entry_data));
  return box(
      "trak",
      {box("mdia", {box("hdlr", be_bytes(0, 4) + be_bytes(0, 4) + handler + std::string(12, '\0')),
                    box("minf", {box("stbl", {stsd})})})});
}

// A visual sample entry's data with the frame size at offsets 24 and 26.
inline std::string visual_entry(std::uint16_t width, std::uint16_t height) {
  return std::string(24, '\0') + be_bytes(width, 2) + be_bytes(height, 2) + std::string(50, '\0');
}

// An "mp4a" entry's data whose decoder configuration names `object_type`.
inline std::string mp4a_entry(int object_type, int es_flags = 0) {
  std::string es = be_bytes(1, 2) + static_cast<char>(es_flags);
  if (es_flags & 0x80) es += be_bytes(2, 2);
  if (es_flags & 0x40) es += std::string("\x03url", 4);
  if (es_flags & 0x20) es += be_bytes(3, 2);
  const std::string config = std::string(1, static_cast<char>(object_type)) + std::string(12, '\0');
  es += "\x04" + std::string(1, static_cast<char>(config.size())) + config;
  // A length written in the long four-byte form, as muxers do.
  const std::string esds = "\x03\x80\x80\x80" + std::string(1, static_cast<char>(es.size())) + es;
  return std::string(28, '\0') + box("esds", be_bytes(0, 4) + esds);
}

}  // namespace zelto_play_test
