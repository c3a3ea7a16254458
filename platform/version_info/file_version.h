// The file version of a library, the stand-in for the FileVersion string of a Windows version
// resource: an ELF note in the section ".note.quarnix.version", owner "Quarnix", type 1, whose
// descriptor is the version text up to its first zero byte. The file is read, never loaded:
// only its ELF header, its section headers, their names and that section are looked at, each
// checked against the file's size first.
//
// The build gives a library its note with quarnix_version_note(TARGET VERSION) from
// cmake/QuarnixVersionNote.cmake.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::platform {

inline constexpr std::string_view kVersionNoteSection = ".note.quarnix.version";
inline constexpr std::string_view kVersionNoteOwner = "Quarnix";
inline constexpr unsigned kVersionNoteType = 1;

// True with the version when the file is an ELF file (32 or 64 bits, either byte order) that
// carries the note; false for a missing or unreadable file, another format, a damaged ELF
// file or one without the note.
bool ReadFileVersion(std::string_view path, std::string* version);

}  // namespace quarnix::platform
