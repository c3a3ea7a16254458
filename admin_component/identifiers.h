// The fixed identifiers and names of the QelQuarnixBox type library, its interfaces and classes.
#pragma once

#include "platform/automation/guid.h"

namespace quarnix::admin {

// Each Guid is a constexpr value parsed from its braced text, so the parsing happens during
// compilation rather than at startup.
inline constexpr automation::Guid kLibidQelQuarnixBoxLib =
    automation::ParseGuid("{A50904FB-0755-4D80-B204-2D8E8B56BA41}").value();
inline constexpr automation::Guid kIidIQuarnixBox =
    automation::ParseGuid("{D4698B0A-6A12-40DE-B25E-8729D3556E53}").value();
inline constexpr automation::Guid kIidIQBGet =
    automation::ParseGuid("{70F07E06-16D0-4D2A-9BF6-8A698E19AD50}").value();
inline constexpr automation::Guid kIidIQBGetAll =
    automation::ParseGuid("{1468B2BE-D4AA-41AA-AAC2-DD29C06DC436}").value();
inline constexpr automation::Guid kIidIQBGetAllEntries =
    automation::ParseGuid("{BE1A9F80-3A89-4F72-A5C0-FA208DBD6A76}").value();
inline constexpr automation::Guid kClsidQuarnixBox =
    automation::ParseGuid("{599DEDB2-EE4B-4E04-B066-64B630333375}").value();
inline constexpr automation::Guid kClsidQBGet =
    automation::ParseGuid("{285E3BDE-7512-4AAD-9C2D-6A6EE6D248DE}").value();

// The library's internal name and its help string; the help string's "1.0" matches the major and
// minor numbers below.
inline constexpr char kTypeLibraryName[] = "QELQUARNIXBOXLib";
inline constexpr char kTypeLibraryHelp[] = "QelQuarnixBox 1.0 Type Library";
inline constexpr int kTypeLibraryMajor = 1;
inline constexpr int kTypeLibraryMinor = 0;
// The library is registered under this single locale value.
inline constexpr int kTypeLibraryLocale = 0x409;

// Each ProgId is the library prefix followed by the class name and is paired with a display
// description.
inline constexpr char kQuarnixBoxProgId[] = "QelQuarnixBox.QuarnixBox";
inline constexpr char kQuarnixBoxDescription[] = "QuarnixBox Class";
inline constexpr char kQBGetProgId[] = "QelQuarnixBox.QBGet";
inline constexpr char kQBGetDescription[] = "QBGet Class";

}  // namespace quarnix::admin
