// The fixed identifiers and names of the QelZIP type library, its interfaces and its class.
#pragma once

#include "platform/automation/guid.h"

namespace quarnix::qelzip {

// Each identifier is parsed from its braced text while compiling, as the constexpr declarations
// require, and unwrapped with value().
inline constexpr automation::Guid kLibidQelZipLib =
    automation::ParseGuid("{09763DAD-6163-436F-8147-123450B9AA62}").value();
inline constexpr automation::Guid kIidIZip =
    automation::ParseGuid("{9DC20097-9CAB-40C0-9CCE-EBA8DAE6F29D}").value();
inline constexpr automation::Guid kIidIUnZip =
    automation::ParseGuid("{511B7DFB-D431-449A-B640-72D1C1230F9B}").value();
inline constexpr automation::Guid kIidIUnZipEntries =
    automation::ParseGuid("{707D1064-BD56-4EDE-97CF-3D5EBD5F7559}").value();
inline constexpr automation::Guid kClsidZip =
    automation::ParseGuid("{74FF819B-986D-40AF-A343-179A73661061}").value();

// The name, help text, version 1.0 and locale that describe the type library.
inline constexpr char kTypeLibraryName[] = "QELZIPLib";
inline constexpr char kTypeLibraryHelp[] = "QelZIP 1.0 Type Library";
inline constexpr int kTypeLibraryMajor = 1;
inline constexpr int kTypeLibraryMinor = 0;
inline constexpr int kTypeLibraryLocale = 1033;

inline constexpr char kClassDescription[] = "ZIP Class";
// The class's program identifier without a version part, beside the description shown for the
// class.
inline constexpr char kVersionIndependentProgId[] = "QelZIP.ZIP";

}  // namespace quarnix::qelzip
