#include "qdsetup/program_files.h"

#include <array>
#include <cstdint>

#include "platform/base/le_fields.h"
#include "platform/dos/dos.h"
#include "qdsetup/dialogs.h"
#include "qdsetup/setup_state.h"

namespace qdsetup {
namespace {

bool read_at(dos::Handle h, uint64_t position, void* buffer, size_t count) {
  uint64_t at = 0;
  size_t got = 0;
  if (dos::seek(h, int64_t(position), dos::Seek::Begin, at) != dos::kOk || at != position)
    return false;
  return dos::read(h, buffer, count, got) == dos::kOk && got == count;
}

// A short write cannot be mended here, but it is said rather than passing for saved.
bool write_at(dos::Handle h, uint64_t position, const void* buffer, size_t count) {
  uint64_t at = 0;
  size_t written = 0;
  if (dos::seek(h, int64_t(position), dos::Seek::Begin, at) != dos::kOk || at != position)
    return false;
  return dos::write(h, buffer, count, written) == dos::kOk && written == count;
}

void write_failed(const std::string& name) {
  show_notice("error writing file " + name);
  state().write_failed = true;
}

uint64_t file_size(dos::Handle h) {
  uint64_t size = 0;
  if (dos::seek(h, 0, dos::Seek::End, size) != dos::kOk) return 0;
  return size;
}

// Refuses REZOZO.EXE after one of its notices: the file is closed unchanged.
bool refuse_host(const std::string& notice) {
  SetupState& st = state();
  show_notice(notice);
  dos::close(st.rezozo);
  st.rezozo = -1;
  return false;
}

// Reads the last 150 bytes of a program as its trailer (kept in `trailer` once read,
// whatever the signature); false after a notice.
bool read_trailer(const std::string& name, dos::Handle h, uint64_t& position,
                  ProgramSettingsTrailer& trailer) {
  uint64_t size = file_size(h);
  std::array<uint8_t, kTrailerSize> raw{};
  if (size < kTrailerSize || !read_at(h, size - kTrailerSize, raw.data(), raw.size())) {
    show_notice("error reading file " + name);
    return false;
  }
  position = size - kTrailerSize;
  trailer = decode_trailer(raw);
  if (trailer.signature != kSettingsSignature) {
    show_notice(name + " has been corrupted");
    return false;
  }
  return true;
}

}  // namespace

bool load_host_settings() {
  SetupState& st = state();
  if (dos::open(kHostProgram, dos::Access::ReadWrite, st.rezozo) != dos::kOk) {
    st.rezozo = -1;
    show_notice("REZOZO.EXE must be in the current directory");
    return false;
  }
  dos::get_file_time(st.rezozo, st.rezozo_time, st.rezozo_date);

  uint64_t size = file_size(st.rezozo);
  uint8_t pointer[2];
  if (size < 2 || !read_at(st.rezozo, size - 2, pointer, 2))
    return refuse_host("error reading file REZOZO.EXE (2)");
  int64_t distance = int16_t(base::get16(pointer));
  int64_t block = int64_t(size) - 2 - distance;

  // The block lies wholly before the back-pointer, or it is not read at all.
  std::array<uint8_t, kHostBlockSize> raw{};
  if (block < 0 || uint64_t(block) + kHostBlockSize > size - 2 ||
      !read_at(st.rezozo, uint64_t(block), raw.data(), raw.size()))
    return refuse_host("error reading file REZOZO.EXE (3)");
  HostSettingsBlock host = decode_host_block(raw);
  if (host.signature != kSettingsSignature)
    return refuse_host("REZOZO.EXE has been corrupted (no flag)");

  int64_t instruction = block - uint16_t(host.block_offset - host.int_offset);
  uint8_t opcode = 0;
  if (instruction < 0 || !read_at(st.rezozo, uint64_t(instruction), &opcode, 1))
    return refuse_host("error reading file REZOZO.EXE (4)");
  // The operand byte must lie in the file and outside the block, so that writing it
  // can neither grow the file nor change a setting.
  if (opcode != kIntOpcode || instruction + 2 > block)
    return refuse_host("REZOZO.EXE has been corrupted (no INT instruction)");

  st.host = host;
  st.block_position = uint64_t(block);
  st.operand_position = uint64_t(instruction) + 1;

  dos::Handle h = -1;
  if (dos::open(kDialler, dos::Access::ReadWrite, h) != dos::kOk) {
    show_notice(std::string(kDialler) + " is not in current directory");
  } else {
    // The setup goes on whatever the notice: with the dialling string the trailer
    // holds when it could be read, even under a wrong signature.
    uint64_t position = 0;
    read_trailer(kDialler, h, position, st.dialler);
    dos::close(h);
  }

  if (st.modem_file_in_use) {
    st.host.modem_init.fill(0);
    set_field_text(st.host.modem_init, st.modem_file_init);
  }
  return true;
}

void update_program_trailer(const std::string& name, const HostSettingsBlock& host,
                            const std::string* dial_format) {
  dos::Handle h = -1;
  if (dos::open(name, dos::Access::ReadWrite, h) != dos::kOk) {
    show_notice(name + " is not in current directory");
    return;
  }
  uint16_t time = 0, date = 0;
  dos::get_file_time(h, time, date);
  uint64_t position = 0;
  ProgramSettingsTrailer trailer;
  if (!read_trailer(name, h, position, trailer)) {
    dos::close(h);
    return;
  }
  trailer.io_ports = host.io_ports;
  trailer.int_vector = host.int_vector;
  trailer.link_modem = host.link_modem;
  trailer.flow_cts = host.flow_cts;
  trailer.flow_xon = host.flow_xon;
  trailer.divisor = host.divisor;
  if (dial_format) set_field_text(trailer.dial_format, *dial_format);
  auto bytes = encode_trailer(trailer);
  bool written = write_at(h, position, bytes.data(), bytes.size());
  dos::set_file_time(h, time, date);
  if (dos::close(h) != dos::kOk) written = false;
  if (!written) write_failed(name);
}

void save_all_settings() {
  SetupState& st = state();
  auto bytes = encode_host_block(st.host);
  bool written = write_at(st.rezozo, st.block_position, bytes.data(), bytes.size()) &&
                 write_at(st.rezozo, st.operand_position, &st.host.int_vector, 1);
  dos::set_file_time(st.rezozo, st.rezozo_time, st.rezozo_date);
  if (dos::close(st.rezozo) != dos::kOk) written = false;
  st.rezozo = -1;
  if (!written) write_failed(kHostProgram);

  std::string dial = field_text(st.dialler.dial_format);
  for (const char* name : kTrailerPrograms)
    update_program_trailer(name, st.host, std::string(name) == kDialler ? &dial : nullptr);
}

void abandon() {
  SetupState& st = state();
  if (st.rezozo >= 0) dos::close(st.rezozo);
  st.rezozo = -1;
}

}  // namespace qdsetup
