// telmor-medium pack / list: builds the installation archive d_tmrD.000 + d_tmrD.dat from a
// manifest, and shows what an archive holds and what is wrong with a damaged one.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/archive_format.h"
#include "platform/log_file.h"
#include "runtime/constants.h"
#include "runtime/text.h"
#include "tools/command.h"
#include "tools/host_files.h"
#include "tools/medium_sums.h"

namespace fs = std::filesystem;

namespace {

struct ManifestLine {
  // Kept beyond parsing so that open_sources and append_chunks can still name the manifest line
  // when a source fails.
  int line = 0;
  std::string target;  // Windows-1252
  fs::path source;
};

// Manifest: UTF-8, one file a line, "TARGET<tab>SOURCE"; SOURCE relative to the manifest's folder.
// Empty lines and lines starting with "#" are comments.
bool parse_manifest(const fs::path& manifest, std::vector<ManifestLine>& out) {
  // A bad line is reported and parsing goes on, so one run shows the faults of the whole manifest.
  // After a false return, out may hold refused lines and must not be used.
  std::string text;
  if (std::string why = read_host_file(manifest, text); !why.empty()) {
    refuse("pack", "cannot read " + manifest.string() + ": " + why);
    return false;
  }
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool ok = true;
  while (std::getline(lines, line)) {
    ++number;
    // A manifest with CRLF line ends leaves the carriage return on the line, where it would become
    // part of the source's name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first tab separates the two names; a later one belongs to the source.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      std::fprintf(stderr, "telmor-medium: %s:%d: expected TARGET<tab>SOURCE\n", manifest.string().c_str(),
                   number);
      ok = false;
      continue;
    }
    const std::string target_utf8 = line.substr(0, tab);
    ManifestLine m{number, cp1252(target_utf8), manifest.parent_path() / line.substr(tab + 1)};
    // Hides the command-wide refuse used above: this one names the manifest line and only clears
    // ok, so the loop continues. The chain below calls it for the first rule a line breaks, so one
    // target gives one message at most.
    auto refuse = [&](const std::string& why) {
      std::fprintf(stderr, "telmor-medium: %s:%d: %s: %s\n", manifest.string().c_str(), number,
                   target_utf8.c_str(), why.c_str());
      ok = false;
    };
    if (m.target.empty())
      refuse("empty target name");
    else if (to_utf8(m.target) != target_utf8)
      refuse("the name holds characters Windows-1252 cannot hold");
    else if (m.target.size() > archive_name_width)
      refuse("name of " + std::to_string(m.target.size()) + " characters, at most " +
             std::to_string(archive_name_width) + " fit");
    else if (!lands_in_install_folder(m.target, "C:\\"))
      refuse("lies outside \\WTELMORD; the setup would refuse it");
    out.push_back(m);
  }
  // The checks on the whole list run only when every line was accepted. The check for an empty
  // list has to come before out[0] is looked at.
  if (!ok) return false;
  if (out.empty()) {
    std::fprintf(stderr, "telmor-medium: pack: the manifest names no files\n");
    return false;
  }
  if (out.size() > archive_max_entries) {
    std::fprintf(stderr, "telmor-medium: pack: %zu files, the archive holds at most %zu\n", out.size(),
                 archive_max_entries);
    return false;
  }
  // Compared in upper case, so the manifest may spell the catalogue's path in any ASCII letter
  // case.
  if (upper_ascii(out[0].target) != upper_ascii(catalogue_path)) {
    std::fprintf(stderr,
                 "telmor-medium: pack: the first file must be \\WTELMORD\\TDB\\text.txt (the setup loads "
                 "the catalogue right after it)\n");
    return false;
  }
  return true;
}

// Reads up to `want` bytes, fewer only at the file's end; -1 on an error (errno set).
ssize_t read_piece(int fd, char* out, std::size_t want) {
  // A single read may return less than asked. With want at 10 and a first read of 4, the next one
  // asks for 6 bytes at out + 4.
  std::size_t done = 0;
  while (done < want) {
    const ssize_t n = ::read(fd, out + done, want - done);
    // A signal interrupted the call before it transferred anything; the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

// A manifest's source, opened before anything is written.
struct PackSource {
  // -1 means not open; close_sources skips it.
  int fd = -1;
  // The size at opening. Both the directory's chunk count and the number of bytes copied come from
  // it, which keeps the two archive files in step.
  uint64_t size = 0;
};

void close_sources(std::vector<PackSource>& sources) {
  for (PackSource& s : sources)
    if (s.fd >= 0) ::close(s.fd);
  sources.clear();
}

// Opens every source and checks that it fits one entry: a pack that fails here writes nothing.
// Empty string, or why not.
std::string open_sources(const std::vector<ManifestLine>& files, std::vector<PackSource>& sources) {
  for (const ManifestLine& f : files) {
    const std::string line = "line " + std::to_string(f.line) + ": ";
    PackSource s;
    // On failure this source is not in the list yet, so close_sources closes the ones opened
    // before it.
    if (std::string why = open_host_file(f.source, s.fd, s.size); !why.empty()) {
      close_sources(sources);
      return line + "cannot read " + f.source.string() + ": " + why;
    }
    // Added before the size check, so that the refusal below closes this descriptor too.
    sources.push_back(s);
    // pack() stores the count in 16 bits: 65535 chunks still fit, while 65536 would turn into 0.
    if (chunks_for_size(s.size) > 0xFFFF) {
      close_sources(sources);
      return line + f.source.string() + " is too large for one entry";
    }
  }
  return {};
}

// Appends the chunks of one source to the stream being written; memory stays one chunk
// whatever the file's size. Empty string, or why not.
std::string append_chunks(const ManifestLine& f, const PackSource& in, int out_fd,
                          uint64_t& written) {
  std::string piece(archive_chunk_max, '\0');
  // Runs on the size taken at opening: bytes appended to the source since then are left out, and
  // an empty source writes no chunk. A size of two full chunks and 5 bytes gives pieces of
  // archive_chunk_max, archive_chunk_max and 5.
  for (uint64_t left = in.size; left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(left, archive_chunk_max));
    const ssize_t got = read_piece(in.fd, piece.data(), want);
    if (got < 0)
      return "line " + std::to_string(f.line) + ": cannot read " + f.source.string() + ": " +
             std::strerror(errno);
    // read_piece returns less than asked only at the file's end, so the source has shrunk. Going
    // on would leave fewer chunks in the stream than the directory announces.
    if (static_cast<std::size_t>(got) != want)
      return "line " + std::to_string(f.line) + ": " + f.source.string() +
             " became shorter while it was read";
    const std::string chunk = encode_chunks(std::string_view(piece.data(), want));
    if (platform::write_all(out_fd, chunk) != chunk.size())
      return "cannot write the archive: " + std::string(std::strerror(errno));
    left -= want;
    // Counts the encoded bytes that went into the stream, not the bytes read from the source.
    written += chunk.size();
  }
  return {};
}

// The chunk stream of all sources into OUT/d_tmrD.dat, written as it is made (a large file is
// never held in memory) and renamed into place whole. Empty string, or why not.
std::string write_stream(const std::vector<ManifestLine>& files,
                         const std::vector<PackSource>& sources, const fs::path& out_dir,
                         uint64_t& written) {
  HostFileOut stream;
  if (std::string why = begin_host_file(out_dir / std::string(archive_stream_name), stream);
      !why.empty())
    return "cannot write the archive into " + out_dir.string() + ": " + why;
  // sources[k] belongs to files[k], and the stream follows the manifest's order. pack() builds the
  // directory entries in that same order; changing one alone would assign chunks to the wrong
  // names.
  for (std::size_t k = 0; k < files.size(); ++k) {
    if (std::string why = append_chunks(files[k], sources[k], stream.fd, written); !why.empty()) {
      drop_host_file(stream);
      return why;
    }
  }
  if (std::string why = finish_host_file(stream); !why.empty())
    return "cannot write the archive into " + out_dir.string() + ": " + why;
  return {};
}

int pack(Args& args) {
  if (args.size() != 3) return usage_error("pack");
  std::vector<ManifestLine> files;
  if (!parse_manifest(args[1], files)) return 1;
  std::vector<PackSource> sources;
  // Comes before the output folder is made, so an unreadable or oversized source leaves no trace
  // there.
  if (std::string why = open_sources(files, sources); !why.empty()) return refuse("pack", why);

  std::vector<ArchiveEntry> entries;
  // The cast to 16 bits loses nothing, because open_sources has refused larger counts.
  for (std::size_t k = 0; k < files.size(); ++k)
    entries.push_back(
        {files[k].target, static_cast<uint16_t>(chunks_for_size(sources[k].size)), 0});
  const fs::path out_dir = args[2];
  std::error_code ec;
  fs::create_directories(out_dir, ec);
  uint64_t stream_bytes = 0;
  // A failed folder and a failed stream end in the same string, so the sources are closed once on
  // either path before the result is examined.
  std::string why = ec ? "cannot make the folder " + out_dir.string() + ": " + ec.message()
                       : write_stream(files, sources, out_dir, stream_bytes);
  close_sources(sources);
  if (!why.empty()) return refuse("pack", why);
  // The directory is written only after the stream is complete; a source that fails halfway
  // therefore leaves an existing directory file untouched.
  const ArchiveDirectoryRecord record = encode_directory(entries);
  why = write_host_file(out_dir / std::string(archive_directory_name),
                        std::string(record.begin(), record.end()));
  // The sums come last, once both archive files are in place.
  if (why.empty()) why = write_medium_sums(out_dir);
  if (!why.empty())
    return refuse("pack", "cannot write the archive into " + out_dir.string() + ": " + why);
  std::printf("%zu files, %llu bytes of data\n", entries.size(),
              static_cast<unsigned long long>(stream_bytes));
  return 0;
}

int list(Args& args) {
  if (args.size() != 2) return usage_error("list");
  const fs::path dir = args[1];
  // Bytes after the directory record are ignored, and of the stream only the chunk headers are
  // read: memory stays the same whatever the files' sizes.
  const fs::path dir_file = dir / std::string(archive_directory_name);
  std::string directory;
  bool more = false;
  if (std::string why = read_host_file(dir_file, directory, archive_directory_size, &more); !why.empty())
    return refuse("list", "cannot read " + dir_file.string() + ": " + why);
  const fs::path stream_file = dir / std::string(archive_stream_name);
  int fd = -1;
  uint64_t stream_size = 0;
  if (std::string why = open_host_file(stream_file, fd, stream_size); !why.empty())
    return refuse("list", "cannot read " + stream_file.string() + ": " + why);
  const ArchiveReport report =
      check_archive(directory, stream_size, [fd](uint64_t pos, uint8_t* out) {
        // pread takes the position with each call and leaves the descriptor's offset alone, so
        // headers can be fetched in any order. A header cut off by the end of the stream counts as
        // unreadable. The descriptor must stay open until check_archive returns.
        return ::pread(fd, out, archive_chunk_header, static_cast<off_t>(pos)) ==
               static_cast<ssize_t>(archive_chunk_header);
      });
  ::close(fd);
  // The files found are listed even when the archive is damaged; the problems follow below.
  for (const auto& f : report.files)
    std::printf("%3d  %-60s %10llu bytes %6u chunks\n", f.number, to_utf8(f.name).c_str(),
                static_cast<unsigned long long>(f.size), static_cast<unsigned>(f.chunk_count));
  if (report.trailing_bytes != 0)
    std::printf("%llu bytes after the last chunk (ignored by the setup)\n",
                static_cast<unsigned long long>(report.trailing_bytes));
  for (const auto& p : report.problems) std::printf("damaged: %s\n", p.c_str());
  // Trailing bytes alone still give status 0; only reported problems give 1.
  return report.problems.empty() ? 0 : 1;
}

// The nullptr stands where the backup command passes "--force": pack and list take no flag.
const CommandRegistrar pack_command(
    "pack", "MANIFEST OUTDIR",
    "Builds the installation archive d_tmrD.000 + d_tmrD.dat in OUTDIR from MANIFEST (UTF-8, one\n"
    "file a line: TARGET<tab>SOURCE, SOURCE relative to the manifest's folder; the first target\n"
    "is \\WTELMORD\\TDB\\text.txt). Sources must be regular files.",
    "pack manifest.txt medium", nullptr, pack);
const CommandRegistrar list_command(
    "list", "DIR", "Shows what the archive in DIR holds and what is wrong with a damaged one.",
    "list medium", nullptr, list);

}  // namespace
