/*
 * Decides from a file's bytes alone whether the dynamic loader may be given it. The checks run
 * from the general to the particular, and each makes the next one's reads valid: the file type,
 * the ELF header, the bounds of the tables, the segments, then the version text in a named
 * section. A failure comes back as a phrase the caller puts after the module's path, so it starts
 * with "is", "has" or "cannot"; an empty optional means the file passed.
 */
#include "host/window_module_check.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/common/quote.h"
#include "host/common/window_module_version.h"

namespace host {

namespace {

class File {
 public:
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, since the file's type is tested
  // after it is open.
  explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int fd() const { return fd_; }
  // Reads exactly `size` bytes at `offset`.
  bool read_at(std::uint64_t offset, void* out, std::size_t size) const {
    auto* p = static_cast<char*>(out);
    // pread may deliver less than asked, so the loop goes on from where it stopped; the end of the
    // file before `size` bytes counts as failure, and a size of 0 succeeds without a read.
    while (size > 0) {
      const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
      offset += static_cast<std::uint64_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

// The end of a table of `count` entries of `entry` bytes from `offset`, or nothing when it
// overflows.
std::optional<std::uint64_t> table_end(std::uint64_t offset, std::uint64_t count, std::uint64_t entry) {
  // Divides instead of multiplying so that the test itself cannot wrap; 13 entries of 56 bytes
  // from offset 64 end at 792.
  if (entry != 0 && count > (UINT64_MAX - offset) / entry) return std::nullopt;
  return offset + count * entry;
}

// The ELF kind of this executable (class, byte order, machine): a module of another cannot be
// loaded into it. Read from the executable's own header.
struct ElfKind {
  unsigned char elf_class = 0, data = 0;
  std::uint16_t machine = 0;
  friend bool operator==(const ElfKind&, const ElfKind&) = default;
};

ElfKind kind_of(const ElfW(Ehdr) & header) {
  return {header.e_ident[EI_CLASS], header.e_ident[EI_DATA], static_cast<std::uint16_t>(header.e_machine)};
}

std::optional<ElfKind> own_kind() {
  const File self("/proc/self/exe");
  ElfW(Ehdr) header{};
  if (self.fd() < 0 || !self.read_at(0, &header, sizeof header)) return std::nullopt;
  return kind_of(header);
}

std::string truncated(std::uint64_t size, std::uint64_t needed) {
  return "is truncated (" + std::to_string(size) + " bytes, its contents need " + std::to_string(needed) +
         ")";
}

}  // namespace

std::optional<std::string> check_window_module(const std::string& path, std::string_view expected_version) {
  const File file(path);
  if (file.fd() < 0) return std::string("cannot be opened: ") + std::strerror(errno);
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) return std::string("cannot be examined: ") + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return std::string("is not a regular file");
  const auto size = static_cast<std::uint64_t>(st.st_size);

  ElfW(Ehdr) header{};
  // A file shorter than the header is read as far as it goes, so the first bytes of a cut ELF
  // file, and an empty file too, are reported as truncated and not as some other format.
  const std::size_t head = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof header));
  if (!file.read_at(0, &header, head)) return std::string("cannot be read: ") + std::strerror(errno);
  if (std::memcmp(header.e_ident, ELFMAG, std::min<std::size_t>(head, SELFMAG)) != 0)
    return std::string("is not an ELF file");
  if (head < sizeof header) return truncated(size, sizeof header);
  // The class first: the fields below are read in this executable's class.
  const auto own = own_kind();
  if (!own) return std::string("cannot be compared with this executable (/proc/self/exe cannot be read)");
  if (kind_of(header) != *own) return std::string("is built for another kind of machine");
  if (header.e_type != ET_DYN) return std::string("is not a shared object");
  // The tables are read below as arrays of these structs, so the entry sizes must match, and the
  // index of the name table must be that of an existing section.
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_shentsize != sizeof(ElfW(Shdr)) ||
      header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
    return std::string("has a damaged ELF header");

  // Every byte the loader maps, and the tables read here, must lie inside the file.
  const auto ph_end = table_end(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)));
  const auto sh_end = table_end(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr)));
  if (!ph_end || !sh_end) return std::string("has a damaged ELF header");
  if (*ph_end > size) return truncated(size, *ph_end);
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!file.read_at(header.e_phoff, segments.data(), segments.size() * sizeof(ElfW(Phdr))))
    return std::string("cannot be read: ") + std::strerror(errno);
  // The largest end of the tables and segments is what the file must hold: with a segment of 512
  // bytes at offset 4096 and tables ending at 1200, a file of 4096 bytes is reported as needing
  // 4608.
  std::uint64_t needed = std::max(*ph_end, *sh_end);
  for (const ElfW(Phdr) & s : segments) {
    const auto end = table_end(s.p_offset, s.p_filesz, 1);
    if (!end) return std::string("has a damaged program header");
    needed = std::max(needed, *end);
  }
  if (needed > size) return truncated(size, needed);

  // The version mark: a section of a known name, found through the section names.
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!file.read_at(header.e_shoff, sections.data(), sections.size() * sizeof(ElfW(Shdr))))
    return std::string("cannot be read: ") + std::strerror(errno);
  const ElfW(Shdr)& names = sections[header.e_shstrndx];
  const auto names_end = table_end(names.sh_offset, names.sh_size, 1);
  if (!names_end || *names_end > size) return truncated(size, names_end.value_or(UINT64_MAX));
  constexpr std::string_view wanted = VELQ_WINDOW_MODULE_SECTION;
  for (const ElfW(Shdr) & s : sections) {
    // The first test keeps the subtraction from wrapping; the second leaves out names too near the
    // end of the table to hold the wanted one and its terminator.
    if (s.sh_name >= names.sh_size || names.sh_size - s.sh_name < wanted.size() + 1) continue;
    char name[wanted.size() + 1];
    if (!file.read_at(names.sh_offset + s.sh_name, name, sizeof name)) continue;
    // The terminator is compared too, so a longer name that starts with the wanted one does not
    // match.
    if (std::string_view(name, sizeof name) != std::string_view(wanted.data(), wanted.size() + 1)) continue;
    const auto end = table_end(s.sh_offset, s.sh_size, 1);
    if (s.sh_type != SHT_PROGBITS || !end || *end > size || s.sh_size > 256)
      return std::string("has a damaged version mark");
    std::string version(static_cast<std::size_t>(s.sh_size), '\0');
    if (!file.read_at(s.sh_offset, version.data(), version.size()))
      return std::string("cannot be read: ") + std::strerror(errno);
    version = version.substr(0, version.find('\0'));
    if (version != expected_version)
      return "is " + quoted(version) + ", but this velquorinth needs " + quoted(expected_version);
    return std::nullopt;
  }
  return std::string("is not a velquorinth window module (it has no version mark)");
}

}  // namespace host
