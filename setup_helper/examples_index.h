// The examples index pages Examples/ASP/index.htm and Examples/CF/index.htm: one row per
// registered component, linking to its examples, inserted before the marker comment. A page
// that does not exist yet starts from the skeleton page; a page without the marker is never
// changed.
#pragma once

#include <string>
#include <string_view>

namespace quarnix::setup {

inline constexpr std::string_view kExampleMarker = "<!--- Insert Text Here --->";

// The index page before any row: HTML in Windows-1252 with CR LF line breaks.
std::string_view SkeletonIndexPage();

// The row for a component: its link to <component>/index.htm and its description, the
// component's name without its first three characters followed by " operations".
std::string ExampleRow(std::string_view component);

// Inserts `row` and two tabs before the first `marker` of `file` unless the text before the
// marker already holds `key` (compared without case); a page that holds it is left as it is.
// A missing file reads as the skeleton page (and is written). "" on success or when the file
// has no marker or nothing to add; otherwise the error text of the read or the write.
std::string InsertBeforeMarker(std::string_view file, std::string_view row,
                               std::string_view marker, std::string_view key);

// Adds the component's row to both index pages below the installation folder; failures are
// ignored, as registration goes on without the row.
void AddExampleRow(std::string_view installation_folder, std::string_view component);

}  // namespace quarnix::setup
